#include "tests/support/TempDir.h"

#include "core/WspDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// This executable's own fsync and rename stand in for the C library's, so the
// test sees in which order the store's file operations reach the system; each
// still does the real work.
namespace {

std::mutex g_lock;
std::vector<std::string> g_calls; // "fsync <path>", "rename <from> <to>"

std::string PathOf(int fd)
{
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

void Record(std::string call)
{
    std::lock_guard lock(g_lock);
    g_calls.push_back(std::move(call));
}

} // namespace

extern "C" int fsync(int fd)
{
    Record("fsync " + PathOf(fd));
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to)
{
    Record(std::string("rename ") + from + " " + to);
    return static_cast<int>(::syscall(SYS_rename, from, to));
}

namespace {

// Compaction replaces the store with the file it wrote: that file's bytes must
// be on the disk before it takes the store's name, or a crash right after the
// rename could leave the store empty or torn, and every record lost.
TEST(WspDBSyncTest, TheCompactedFileIsOnTheDiskBeforeItReplacesTheStore)
{
    TempDir dir;
    ScopedCurrentDir cd{dir.Path()};
    const CString path = dir / "store.wsd";
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, 2));
    for (const char* record : {"one", "two", "three"})
        ASSERT_TRUE(db.AddRecord(record, 3));
    {
        std::lock_guard lock(g_lock);
        g_calls.clear();
    }
    db.Close(); // the dropped record makes it compact

    // The path as the system names the open file.
    const std::filesystem::path compaction(CWspDB::CompactionPath().c_str());
    const std::string temp = std::filesystem::canonical(compaction.parent_path()) / compaction.filename();
    std::lock_guard lock(g_lock);
    const std::string renamed = "rename " + std::string(CWspDB::CompactionPath()) + " " + std::string(path);
    const auto rename = std::find(g_calls.begin(), g_calls.end(), renamed);
    ASSERT_NE(rename, g_calls.end()) << ::testing::PrintToString(g_calls);
    EXPECT_NE(std::find(g_calls.begin(), rename, "fsync " + temp), rename)
        << ::testing::PrintToString(g_calls);

    ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, 0));
    EXPECT_EQ(db.GetCount(), 2);
}

} // namespace
