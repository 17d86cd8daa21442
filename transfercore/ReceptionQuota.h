#pragma once

#include "platform/base/String.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// What the file receptions of this program may take, shared between them:
// the download folder's file system, and the files each sender's address
// may bring in over time.
//
// Space: each reception holds the rest of what its stream announced, its
// bytes and its files, each file also counting kFileCharge bytes (its inode,
// its directory entry and at least one block, which an empty file costs as
// well). The file system keeps a reserve of bytes (kMinReserve, or 1% of it
// when more) and of free inodes (kMinFreeFiles, or 1% of them when more),
// so that the program can still store its records whatever peers send;
// beyond the reserves and what the other receptions hold, one reception may
// hold at most half of what is left, so that a single stream announcing all
// the free space never keeps every other out.
//
// Files: one address may bring in kFilesPerAddress files, given back
// evenly over kFileSpan (a sender that never stops gets one file every
// 1.2 s). A real sender pauses 3.5 s a file, so its folders of any size
// arrive whole; a stream of empty files as fast as the network goes stops
// after kFilesPerAddress.
class CReceptionQuota
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // The free bytes and inodes of a folder's file system and its size in
    // each; -1 where they cannot be told (a file system without inode
    // figures reports 0 files: its inodes are not counted).
    struct DiskSpace
    {
        std::int64_t free = -1;
        std::int64_t size = -1;
        std::int64_t freeFiles = -1;
        std::int64_t files = -1;
    };
    // What one reception holds: the bytes (with the file charges) and the
    // files its stream announced and has not yet brought.
    struct Hold
    {
        std::int64_t bytes = 0;
        std::int64_t files = 0;
    };

    static constexpr std::int64_t kMinReserve = 256LL * 1024 * 1024;
    static constexpr std::int64_t kMinFreeFiles = 4096;
    static constexpr std::int64_t kFileCharge = 4096;
    static constexpr int kFilesPerAddress = 500;
    static constexpr std::chrono::minutes kFileSpan{10};

    // The quota all receptions of this process share.
    static CReceptionQuota& Shared();

    explicit CReceptionQuota(Now now = Clock::now);

    // Makes hold the rest of a stream: bytes still announced and files
    // still to come (the one beginning included), in a file system of space.
    // Empty when it fits, else the sentence for the user (hold unchanged).
    CString Reserve(Hold& hold, std::int64_t bytes, std::int64_t files, const DiskSpace& space);
    // Bytes of the stream that reached the disk: no longer held.
    void Written(Hold& hold, std::int64_t bytes);
    // Gives back all that hold holds.
    void Release(Hold& hold);

    // Takes one file of address's allowance; false when it is spent.
    bool TakeFile(const CString& address);

private:
    struct Allowance
    {
        double files = kFilesPerAddress;
        Clock::time_point at;
    };

    Now m_now;
    std::mutex m_lock;
    Hold m_held; // of every reception
    std::map<CString, Allowance> m_allowances;
};
