#pragma once

#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/net/NetTcpClient.h"
#include "platform/net/NetTcpClientEvents.h"
#include "transfercore/FileStreamReader.h"
#include "transfercore/ReceptionQuota.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// The receiving end of one accepted file offer: connects to the sender's
// port 7751, reads the stream and writes each file under its bare name into
// the download folder, never over a file that is there: a taken name is
// stored as "name (2).ext", "name (3).ext" and so on (the number after the
// copies there, found in a few look-ups however many there are; with gaps
// between them, a free number just after a taken one; a name too long for
// the folder with its number is shortened). A name beginning with "." is
// stored beginning with "_", so that no received file is hidden. A file is
// written under a temporary name in the folder (kPartPrefix, the process id
// and a count), locked (flock) for as long as it has that name, and takes its
// own name only when it ends, so a crash never leaves a file cut short under
// the name of the whole one; RemoveLeftovers removes what a crash left behind,
// the temporary files nobody holds. A name that is not a bare file name, or a stream
// announced larger than the folder can take, ends the reception without
// anything being written: the free space less a reserve (kMinReserve, or
// 1% of the file system when more) and less the bytes other receptions of
// this program announced and have not yet received. The first header
// announces the stream (the number of files and their total size, which
// every header of a transfer repeats): a file beyond that count, or bytes
// beyond that total, end the reception before they are written.
//
// The owner gets the messages of TransferMessages.h, posted from the network
// thread, each with the offer's message id: WM_FILE_RECEIVE_CONNECTED once,
// then WM_FILE_RECEIVE_PROGRESS, and at the end either
// WM_FILE_RECEIVE_COMPLETE or WM_FILE_RECEIVE_FAILED (never after
// StopReceiving). A reception that fails, or is destroyed unfinished,
// removes the file it was writing unless every announced byte of it
// arrived; StopReceiving keeps what arrived, a file cut short under a name
// that says so ("report.pdf.partial"): a file that did not arrive whole never
// takes the name the sender announced.
//
// What a sender may take is bounded (CReceptionQuota): the stream as
// announced must fit in the folder's free space and free inodes beside their
// reserves, each file counting a fixed charge, and one reception holds at
// most half of what is left; one address brings in a bounded number of
// files over time. And in time: once connected, a reception keeps its
// place only while it keeps up with a schedule, of the idle time-out, one
// second for every kMinRate bytes that arrived and kFilePause for every file
// after the first (a real sender pauses 3.5 s a file), so a stream can take
// no longer than its announced size and count allow; and a window of the
// idle time-out with no byte at all ends it as well. Beginning a file earns
// no bytes, and a sender trickling a few bytes now and then falls behind.
class CFTPClient : private CNetTcpClientEvents, private CFileStreamReader::Handler
{
public:
    CFTPClient(CMessageTarget* owner, const CString& messageId);
    ~CFTPClient() override;
    CFTPClient(const CFTPClient&) = delete;
    CFTPClient& operator=(const CFTPClient&) = delete;

    // Connects to the sender in the background, at most the time-out long,
    // from localHost when given (else $TANDEMWISP_ADDRESS, else the system's
    // choice), and receives into downloadFolder. Call once.
    void Connect(const CString& senderAddress, const CString& downloadFolder, const CString& localHost = {});
    // Before Connect: how long connecting may take (10 seconds unless set).
    void SetConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    // Before Connect: the window in which the connected reception must get
    // a byte, and the grace of its schedule (kIdleTimeout unless set).
    void SetIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    // Before Connect, for tests and benchmarks: the schedule's rate and
    // pause a file (kMinRate and kFilePause unless set).
    void SetMinRate(std::int64_t bytesPerSecond) { m_minRate = bytesPerSecond; }
    void SetFilePause(std::chrono::milliseconds pause) { m_filePause = pause; }

    // The free bytes and inodes of the file system of a folder, and its size.
    using DiskSpace = CReceptionQuota::DiskSpace;
    using DiskSpaceProbe = std::function<DiskSpace(const CString& folder)>;
    // Before Connect: where the free space comes from (the file system's own
    // figures unless set).
    void SetDiskSpaceProbe(DiskSpaceProbe probe) { m_diskSpace = std::move(probe); }

    static constexpr std::chrono::seconds kIdleTimeout{60};
    static constexpr std::int64_t kMinRate = std::int64_t{64} * 1024;
    static constexpr std::chrono::seconds kFilePause{4};
    // The space left free in the download folder's file system, so that the
    // program can still save its settings and records: this, or 1% of the
    // file system when more.
    static constexpr std::int64_t kMinReserve = CReceptionQuota::kMinReserve;
    // The most files one reception takes: each is a file in the download
    // folder and a row of the received message's list, and an empty one
    // costs its sender a few bytes, so a stream announcing more is refused
    // before anything is written. A real sender needs about an hour for this
    // many (3.5 s of pauses a file).
    static constexpr int kMaxFiles = 1000;
    // How the temporary names of files being received begin; a peer's file
    // of such a name is refused.
    static constexpr const char* kPartPrefix = ".tandemwisp-receiving-";

    // Removes from folder the files that receptions of copies of this
    // program no longer running left under temporary names (a crash, a
    // power cut): those no process holds locked; called at start.
    static void RemoveLeftovers(const CString& folder);

    // Ends the reception: the file being written is closed (what has arrived
    // stays on disk, under PartialFileName of its name when cut short) and
    // nothing more is counted, written or reported.
    void StopReceiving();

    const CString& GetMessageId() const { return m_messageId; }
    CString GetFileName() const;       // the file being received, or the last one, as stored
    int GetFilesBegun() const;         // files whose header arrived
    int GetFileCount() const;          // files the sender announced
    std::int64_t GetTotalSize() const; // bytes of all files, as announced
    std::int64_t GetBytesReceived() const;
    std::int64_t GetCurrentFileSize() const;
    std::int64_t GetCurrentFileReceived() const; // bytes of the current file so far
    CStringList GetNameList() const;             // names of the files begun, as stored
    CString GetFolder() const;                   // the folder they are stored in
    bool IsDone() const;                         // "<{[TT]}>" arrived

private:
    int OnData(const char* data, std::size_t length) override;
    int OnDisconnected(int statusCode, const char* description) override;
    int OnError(int code, const char* description) override;

    bool OnFileBegin(const CFileHeader& header) override;
    bool OnFileData(const char* data, std::size_t length) override;
    bool OnFileEnd() override;
    void OnTransferEnd() override;

    // Under m_lock: ends the reception with the sentence for the user, once,
    // and drops the connection.
    void Fail(const CString& text);
    // Under m_lock: the same without dropping the connection; true when it
    // ended the reception.
    bool EndWithFailure(const CString& text);
    // On the connector thread once connected: fails the reception when a
    // window of the idle time-out brings no byte or the stream falls behind
    // its schedule, until it ends or is stopped.
    void WatchForIdle();
    // Under m_lock: when the stream, as it stands, falls behind its schedule.
    std::chrono::steady_clock::time_point ScheduleEnd() const;
    // Under m_lock: the sender's address may bring in one more file; false,
    // with m_failure set, when its allowance is spent.
    bool AdmitFile();
    // Under m_lock: the free-space check of a header, and the reservation of
    // the bytes and files still announced; false, with m_failure set, when
    // they do not fit.
    bool ReserveSpace();
    void ReleaseSpace(); // under m_lock
    // Under m_lock: creates the temporary file for the next file and picks
    // its name; false, with m_failure set, when it cannot.
    bool BeginFile(const CString& name);
    // Under m_lock: gives the file being written its name (when not whole,
    // PartialFileName of it) and closes it; false, with m_failure set, when
    // it cannot.
    bool FinishFile(bool whole);
    // Under m_lock: removes the file being written and leaves it off the
    // name list.
    void DiscardFile();
    // Under m_lock: discards the file being written when fewer bytes than
    // announced reached it, else finishes it: a file cut short by a failure
    // must never pass for the whole file.
    void DropUnfinishedFile();
    void CloseFile();    // under m_lock
    void PostProgress(); // under m_lock

    CMessageTarget* const m_owner;
    const CString m_messageId;
    int m_connectTimeout = 10;
    std::chrono::milliseconds m_idleTimeout = kIdleTimeout;
    std::int64_t m_minRate = kMinRate;
    std::chrono::milliseconds m_filePause = kFilePause;
    DiskSpaceProbe m_diskSpace;
    CString m_sender;
    CNetTcpClient m_net;
    std::thread m_connector;

    mutable std::mutex m_lock;
    std::condition_variable m_wake; // the idle watch: the reception ended or the receiver goes
    bool m_closing = false;         // the destructor runs
    bool m_windowEmpty = true;      // no byte in the current window
    std::chrono::steady_clock::time_point m_connected;
    CReceptionQuota::Hold m_hold; // what this reception holds of the folder's file system
    CFileStreamReader m_reader{*this};
    CString m_folder;
    CString m_fileName;
    CString m_partPath; // the temporary file being written; empty when none
    CStringList m_names;
    int m_fd = -1;
    bool m_stopped = false;
    bool m_ended = false; // completed or failed: nothing more is reported
    int m_filesBegun = 0;
    int m_fileCount = 0;
    std::int64_t m_totalSize = 0;
    std::int64_t m_received = 0;
    std::int64_t m_fileSize = 0;
    std::int64_t m_fileReceived = 0;
    std::chrono::steady_clock::time_point m_lastProgress;
    CString m_failure;
};
