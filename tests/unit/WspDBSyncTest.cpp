#include "tests/support/FileBytes.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "core/WspDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// This executable's own fsync, rename and write stand in for the C library's,
// so the test sees in which order the store's file operations reach the
// system; each still does the real work. Writes to one chosen file are
// recorded, where they land and what they hold, and one of them can be made
// to fail as on a full disk.
namespace {

std::mutex g_lock;
std::vector<std::string> g_calls; // "fsync <path>", "rename <from> <to>"

struct Written
{
    std::int64_t offset;
    std::string bytes;
};
std::atomic<bool> g_watching{false};
std::string g_watched;          // the file whose writes are recorded, as the system names it
std::vector<Written> g_written; // its writes, in order
int g_failWrite = -1;           // the number of the write that fails, -1 for none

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

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    if (g_watching && PathOf(fd) == g_watched) {
        std::lock_guard lock(g_lock);
        if (static_cast<int>(g_written.size()) == g_failWrite) {
            errno = ENOSPC;
            return -1;
        }
        const auto offset = static_cast<std::int64_t>(::lseek(fd, 0, SEEK_CUR));
        g_written.push_back({offset, std::string(static_cast<const char*>(buffer), count)});
    }
    return ::syscall(SYS_write, fd, buffer, count);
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

namespace {

using Records = std::vector<std::string>;

std::int32_t WordAt(const std::string& bytes, std::int64_t offset)
{
    std::int32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// Reads a file as a reader that forgives nothing does: count records from head
// to tail, each back link naming the record before, the tail's next link -1.
::testing::AssertionResult ReadStrictly(const std::string& bytes, Records& records)
{
    records.clear();
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (size < 20)
        return ::testing::AssertionFailure() << "no header";
    std::int32_t previous = -1;
    std::int32_t offset = WordAt(bytes, 12);
    for (int i = 0; i < WordAt(bytes, 8); ++i) {
        if (offset < 20 || offset + 12 > size)
            return ::testing::AssertionFailure() << "record " << i << " at " << offset << " is outside";
        const std::int32_t length = WordAt(bytes, offset);
        if (length < 0 || offset + 12 + static_cast<std::int64_t>(length) > size)
            return ::testing::AssertionFailure() << "record " << i << " has length " << length;
        if (WordAt(bytes, offset + 4 + length) != previous)
            return ::testing::AssertionFailure() << "record " << i << " has a wrong back link";
        records.push_back(
            bytes.substr(static_cast<std::size_t>(offset) + 4, static_cast<std::size_t>(length)));
        previous = offset;
        offset = WordAt(bytes, offset + 8 + length);
    }
    if (offset != -1)
        return ::testing::AssertionFailure() << "the chain goes on past the count to " << offset;
    if (!records.empty() && WordAt(bytes, 16) != previous)
        return ::testing::AssertionFailure() << "the tail is " << WordAt(bytes, 16) << ", not " << previous;
    return ::testing::AssertionSuccess();
}

Records ReadAll(CWspDB& db)
{
    Records out;
    for (int i = 0; i < db.GetCount(); ++i) {
        std::string data;
        EXPECT_TRUE(db.GetRecord(i, data)) << "record " << i;
        out.push_back(data);
    }
    return out;
}

// One change to a store, and the lists a reader may find after it was cut
// short: the list before, the list after, and any the change passes through.
struct Change
{
    const char* what;
    Records given;
    int capacity;
    std::function<BOOL(CWspDB&)> apply;
    Records after;
    std::vector<Records> between;
};

const Records kFour = {"a", "bb", "ccc", "dddd"};

const std::vector<Change>& Changes()
{
    static const std::vector<Change> changes = {
        {"remove the head",
         kFour,
         -1,
         [](CWspDB& s) { return s.RemoveRecord(0); },
         {"bb", "ccc", "dddd"},
         {}},
        {"remove a middle record",
         kFour,
         -1,
         [](CWspDB& s) { return s.RemoveRecord(1); },
         {"a", "ccc", "dddd"},
         {}},
        {"remove the tail", kFour, -1, [](CWspDB& s) { return s.RemoveRecord(3); }, {"a", "bb", "ccc"}, {}},
        {"remove the only record", {"a"}, -1, [](CWspDB& s) { return s.RemoveRecord(0); }, {}, {}},
        {"replace the head",
         kFour,
         -1,
         [](CWspDB& s) { return s.ReplaceRecord(0, "xyz", 3); },
         {"xyz", "bb", "ccc", "dddd"},
         {}},
        {"replace a middle record",
         kFour,
         -1,
         [](CWspDB& s) { return s.ReplaceRecord(1, "xyz", 3); },
         {"a", "xyz", "ccc", "dddd"},
         {}},
        {"replace the one before the tail",
         kFour,
         -1,
         [](CWspDB& s) { return s.ReplaceRecord(2, "xyz", 3); },
         {"a", "bb", "xyz", "dddd"},
         {}},
        {"replace the tail",
         kFour,
         -1,
         [](CWspDB& s) { return s.ReplaceRecord(3, "xyz", 3); },
         {"a", "bb", "ccc", "xyz"},
         {}},
        {"replace the only record",
         {"a"},
         -1,
         [](CWspDB& s) { return s.ReplaceRecord(0, "xyz", 3); },
         {"xyz"},
         {}},
        {"replace with an empty record",
         kFour,
         -1,
         [](CWspDB& s) { return s.ReplaceRecord(1, "", 0); },
         {"a", "", "ccc", "dddd"},
         {}},
        {"append",
         kFour,
         -1,
         [](CWspDB& s) { return s.AddRecord("ee", 2); },
         {"a", "bb", "ccc", "dddd", "ee"},
         {}},
        {"append beyond the capacity",
         kFour,
         4,
         [](CWspDB& s) { return s.AddRecord("ee", 2); },
         {"bb", "ccc", "dddd", "ee"},
         {{"a", "bb", "ccc", "dddd", "ee"}}},
        // Records removed and replaced before lie dead in the file until it is closed.
        {"replace the tail among dead records",
         kFour,
         -1,
         [](CWspDB& s) {
             return s.RemoveRecord(0) && s.ReplaceRecord(1, "xyz", 3) && s.ReplaceRecord(2, "e", 1);
         },
         {"bb", "xyz", "e"},
         {{"bb", "ccc", "dddd"}, {"bb", "xyz", "dddd"}}},
        {"remove the head among dead records",
         kFour,
         -1,
         [](CWspDB& s) { return s.ReplaceRecord(0, "xyz", 3) && s.RemoveRecord(2) && s.RemoveRecord(0); },
         {"bb", "dddd"},
         {{"xyz", "bb", "ccc", "dddd"}, {"xyz", "bb", "dddd"}}},
    };
    return changes;
}

class WspDBCutTest : public ::testing::Test
{
protected:
    TempDir dir;
    ScopedCurrentDir cd{dir.Path()}; // compaction writes under the current directory
    CString path = dir / "store.wsd";

    // Writes the change's store and returns its bytes.
    std::string Given(const Change& change)
    {
        CWspDB db;
        EXPECT_TRUE(db.Open(path, CWspDB::modeCreateNew, change.capacity));
        for (const std::string& record : change.given)
            EXPECT_TRUE(db.AddRecord(record.data(), static_cast<UINT>(record.size())));
        db.Close();
        return ReadBytes(path);
    }

    // Runs the change on the given store, recording its writes (failing the
    // write numbered failAt); the store is left open.
    std::vector<Written> Watch(CWspDB& db, const Change& change, int failAt, BOOL& done)
    {
        EXPECT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
        {
            std::lock_guard lock(g_lock);
            g_written.clear();
            g_failWrite = failAt;
            const std::filesystem::path file(path.c_str());
            g_watched = std::filesystem::canonical(file.parent_path()) / file.filename();
        }
        g_watching = true;
        done = change.apply(db);
        g_watching = false;
        std::lock_guard lock(g_lock);
        g_failWrite = -1;
        return g_written;
    }

    // True when found is one of the lists the change may leave.
    static bool MayLeave(const Change& change, const Records& found)
    {
        if (found == change.given || found == change.after)
            return true;
        return std::find(change.between.begin(), change.between.end(), found) != change.between.end();
    }
};

// The file after the first `whole` writes and `torn` bytes of the next one.
std::string Cut(std::string bytes, const std::vector<Written>& writes, std::size_t whole, std::size_t torn)
{
    for (std::size_t i = 0; i <= whole && i < writes.size(); ++i) {
        const std::size_t offset = static_cast<std::size_t>(writes[i].offset);
        const std::string part = i < whole ? writes[i].bytes : writes[i].bytes.substr(0, torn);
        if (bytes.size() < offset + part.size())
            bytes.resize(offset + part.size());
        bytes.replace(offset, part.size(), part);
    }
    return bytes;
}

} // namespace

// A copy killed at any moment of a change leaves the file as far as it was
// written: cut at every write boundary (and half-way through every write of a
// whole record), the file opens with no word to the user, holds the list
// before or after the change with every record readable, and is again a file
// that a reader forgiving nothing takes, with the same records and capacity.
TEST_F(WspDBCutTest, AChangeCutAtAnyWriteLeavesEveryWholeRecordReadable)
{
    for (const Change& change : Changes()) {
        const std::string given = Given(change);
        std::vector<Written> writes;
        {
            CWspDB db;
            BOOL done = FALSE;
            writes = Watch(db, change, -1, done);
            ASSERT_TRUE(done) << change.what;
            EXPECT_EQ(ReadAll(db), change.after) << change.what;
            db.Close();
        }
        // Every cut: after each whole write, and half-way through each write
        // of a whole record (the header and the links are single small writes).
        std::vector<std::pair<std::size_t, std::size_t>> cuts;
        for (std::size_t i = 0; i <= writes.size(); ++i) {
            cuts.emplace_back(i, 0);
            if (i < writes.size() && writes[i].offset >= CWspDB::kHeaderSize && writes[i].bytes.size() > 4)
                cuts.emplace_back(i, writes[i].bytes.size() / 2);
        }
        for (const auto& [whole, torn] : cuts) {
            for (const bool asOwnersDo : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << change.what << ", cut after " << whole << " of " << writes.size()
                             << " writes and " << torn << " bytes, " << (asOwnersDo ? "TryOpen" : "Open"));
                WriteBytes(path, Cut(given, writes, whole, torn));
                MessageBoxCapture boxes;
                CWspDB db;
                if (asOwnersDo) {
                    CString problem;
                    ASSERT_EQ(db.TryOpen(path, -1, problem), CWspDB::OpenResult::opened) << problem;
                } else {
                    ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
                }
                const Records found = ReadAll(db);
                EXPECT_TRUE(MayLeave(change, found)) << ::testing::PrintToString(found);
                if (whole == 0 && torn == 0) {
                    EXPECT_EQ(found, change.given);
                }
                if (whole == writes.size()) {
                    EXPECT_EQ(found, change.after);
                }
                EXPECT_EQ(db.GetCapacity(), change.capacity);

                // The store works on; the file it leaves forgives nothing.
                Records expected = found;
                expected.push_back("z");
                while (change.capacity > 0 && static_cast<int>(expected.size()) > change.capacity)
                    expected.erase(expected.begin());
                ASSERT_TRUE(db.AddRecord("z", 1));
                Records strict;
                EXPECT_TRUE(ReadStrictly(ReadBytes(path), strict));
                EXPECT_EQ(strict, expected);
                db.Close();
                EXPECT_TRUE(ReadStrictly(ReadBytes(path), strict));
                EXPECT_EQ(strict, expected);
                EXPECT_EQ(boxes.texts, std::vector<CString>{});
            }
        }
    }
}

// A write that fails half-way through a change (a full disk) is reported; the
// store's records stay readable or are reported unreadable, never crash the
// reader, and the file opens again with the list before or after the change.
TEST_F(WspDBCutTest, AChangeFailingAtAnyWriteKeepsItsRecordsReadable)
{
    for (const Change& change : Changes()) {
        std::vector<Written> writes;
        {
            Given(change);
            CWspDB db;
            BOOL done = FALSE;
            writes = Watch(db, change, -1, done);
        }
        for (int failAt = 0; failAt < static_cast<int>(writes.size()); ++failAt) {
            SCOPED_TRACE(::testing::Message() << change.what << ", write " << failAt << " fails");
            Given(change);
            MessageBoxCapture boxes;
            CWspDB db;
            BOOL done = TRUE;
            Watch(db, change, failAt, done);
            EXPECT_FALSE(done);
            EXPECT_FALSE(boxes.texts.empty()) << "the failure is reported";
            for (int i = 0; i < db.GetCount() + 1; ++i) {
                std::string data;
                if (db.GetRecord(i, data)) {
                    EXPECT_LE(data.size(), 4u);
                }
                EXPECT_LE(db.GetRecordLength(i), 4u);
            }
            db.Close();
            CWspDB again;
            EXPECT_TRUE(again.Open(path, CWspDB::modeOpenExisting, -1));
            const Records found = ReadAll(again);
            EXPECT_TRUE(MayLeave(change, found)) << ::testing::PrintToString(found);
        }
    }
}
