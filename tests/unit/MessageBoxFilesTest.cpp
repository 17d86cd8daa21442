#include "tests/support/FileBytes.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "appcore/MessageBoxFiles.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <atomic>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// This executable's write stands in for the C library's and does the real
// work. Once armed (in a forked child) it ends the process right after the
// n-th write, as a kill at that moment would: the files are left exactly as
// far as they were written.
namespace {
std::atomic<int> g_writesLeft{0};
} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    const auto written = static_cast<ssize_t>(::syscall(SYS_write, fd, buffer, count));
    if (g_writesLeft.load() > 0 && --g_writesLeft == 0)
        ::_exit(0);
    return written;
}

namespace {

// The file with its header's word at offset replaced.
void PatchWord(const CString& path, std::size_t offset, std::int32_t word)
{
    std::string bytes = ReadBytes(path);
    std::memcpy(bytes.data() + offset, &word, 4);
    WriteBytes(path, bytes);
}

// A program directory of the test's own, which is also the current directory
// (record files compact through a file under the current directory).
class MessageBoxFilesTest : public ::testing::Test
{
protected:
    MessageBoxFilesTest() : m_config("TANDEMWISP_CONFIG", m_dir.Path().c_str()), m_cwd(m_dir.Path())
    {
        SetProgramDirectory(m_dir.Path());
    }
    ~MessageBoxFilesTest() override { SetProgramDirectory(""); }

    // Stores messages first to first + count - 1 as "t<n>" / "b<n>".
    void StoreMessages(CMessageBoxFiles& box, int first, int count, int capacity = 50)
    {
        for (int n = first; n < first + count; ++n)
            ASSERT_TRUE(box.Store(StringFormat("w%d", n), StringFormat("t%d", n), "date",
                                  StringFormat("b%d", n), capacity));
    }
    // Every message as "title:body", oldest first; the two files must agree in length.
    std::vector<std::string> Messages(const CMessageBoxFiles& box)
    {
        std::vector<BOXRECORD> records;
        EXPECT_TRUE(box.ReadIndex(records));
        EXPECT_EQ(CountRecords(box.GetTextPath()), static_cast<int>(records.size()));
        std::vector<std::string> messages;
        for (int i = 0; i < static_cast<int>(records.size()); ++i) {
            BOXRECORD record;
            CString body;
            EXPECT_TRUE(box.ReadMessage(i, record, body));
            EXPECT_EQ(record.GetTitle(), records[i].GetTitle());
            messages.push_back(record.GetTitle() + ":" + body);
        }
        return messages;
    }
    static int CountRecords(const CString& path)
    {
        CWspDB file;
        EXPECT_TRUE(file.Open(path, CWspDB::modeOpenOrCreate, -1));
        const int count = file.GetCount();
        file.Close();
        return count;
    }

    // The files in the program directory whose names start with prefix.
    std::vector<CString> FilesStartingWith(const std::string& prefix) const
    {
        std::vector<CString> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path().c_str())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }

    TempDir m_dir;
    ScopedEnv m_config;
    ScopedCurrentDir m_cwd;
};

} // namespace

TEST_F(MessageBoxFilesTest, BoxesLiveInTheirFilesUnderTheProgramDirectory)
{
    EXPECT_EQ(CMessageBoxFiles(CMessageBoxFiles::sentBox).GetIndexPath(), m_dir / "SendBox.wsd");
    EXPECT_EQ(CMessageBoxFiles(CMessageBoxFiles::sentBox).GetTextPath(), m_dir / "SendText.wsd");
    EXPECT_EQ(CMessageBoxFiles(CMessageBoxFiles::receivedBox).GetIndexPath(), m_dir / "ReceiveBox.wsd");
    EXPECT_EQ(CMessageBoxFiles(CMessageBoxFiles::receivedBox).GetTextPath(), m_dir / "ReceiveText.wsd");
}

TEST_F(MessageBoxFilesTest, FiftyFirstMessageDropsTheOldestFromBothFiles)
{
    CMessageBoxFiles box(CMessageBoxFiles::sentBox);
    StoreMessages(box, 0, 50);
    ASSERT_EQ(Messages(box).size(), 50u);

    StoreMessages(box, 50, 1);
    const auto messages = Messages(box);
    ASSERT_EQ(messages.size(), 50u);
    EXPECT_EQ(messages.front(), "t1:b1");
    EXPECT_EQ(messages.back(), "t50:b50");
    EXPECT_EQ(messages[24], "t25:b25");
    // The received box is a pair of its own.
    EXPECT_TRUE(Messages(CMessageBoxFiles(CMessageBoxFiles::receivedBox)).empty());
}

TEST_F(MessageBoxFilesTest, TextsAreCutToTheirFieldsLeavingTheTerminator)
{
    CString korean;
    for (int i = 0; i < 12; ++i)
        korean += "가"; // three bytes each: 36 bytes
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    ASSERT_TRUE(box.Store(CString(40, 'w'), CString(60, 't'), korean, "body", 50));

    BOXRECORD record;
    CString body;
    ASSERT_TRUE(box.ReadMessage(0, record, body));
    EXPECT_EQ(record.GetWho(), CString(29, 'w'));
    EXPECT_EQ(record.GetTitle(), CString(59, 't'));
    EXPECT_EQ(record.GetDate(), korean.Left(27)); // nine whole characters
    EXPECT_EQ(record.who[29], '\0');
    EXPECT_EQ(record.title[59], '\0');

    // The index record on disk is exactly the 120-byte layout.
    CWspDB index;
    ASSERT_TRUE(index.Open(box.GetIndexPath(), CWspDB::modeOpenExisting, -1));
    std::string data;
    ASSERT_TRUE(index.GetRecord(0, data));
    index.Close();
    ASSERT_EQ(data.size(), 120u);
    EXPECT_EQ(data.substr(0, 30), std::string(29, 'w') + '\0');
    EXPECT_EQ(data.substr(30, 60), std::string(59, 't') + '\0');
    EXPECT_EQ(data.substr(90, 27), korean.Left(27));
}

TEST_F(MessageBoxFilesTest, BodyIsStoredWithoutTerminatorAndMayBeEmpty)
{
    CMessageBoxFiles box(CMessageBoxFiles::sentBox);
    ASSERT_TRUE(box.Store("w", "t", "d", "", 50));
    ASSERT_TRUE(box.Store("w", "t", "d", "안녕", 50));

    CWspDB text;
    ASSERT_TRUE(text.Open(box.GetTextPath(), CWspDB::modeOpenExisting, -1));
    EXPECT_EQ(text.GetCount(), 2);
    EXPECT_EQ(text.GetRecordLength(0), 0u);
    EXPECT_EQ(text.GetRecordLength(1), 6u);
    text.Close();

    BOXRECORD record;
    CString body = "stale";
    ASSERT_TRUE(box.ReadMessage(0, record, body));
    EXPECT_EQ(body, "");
    ASSERT_TRUE(box.ReadMessage(1, record, body));
    EXPECT_EQ(body, "안녕");
    EXPECT_FALSE(box.ReadMessage(2, record, body));
}

TEST_F(MessageBoxFilesTest, CapacityBelowOneIsTakenAsTheDefault)
{
    for (const int capacity : {0, -3}) {
        SCOPED_TRACE(capacity);
        std::filesystem::remove((m_dir / "ReceiveBox.wsd").c_str());
        std::filesystem::remove((m_dir / "ReceiveText.wsd").c_str());
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        StoreMessages(box, 0, 3, capacity);
        EXPECT_EQ(Messages(box).size(), 3u);
        ASSERT_TRUE(box.ApplyCapacity(capacity));
        EXPECT_EQ(Messages(box).size(), 3u);

        CWspDB index;
        ASSERT_TRUE(index.Open(box.GetIndexPath(), CWspDB::modeOpenExisting, -1));
        EXPECT_EQ(index.GetCapacity(), 50);
        index.Close();
    }
}

TEST_F(MessageBoxFilesTest, SmallerCapacityDropsTheOldestMessagesOfBothFiles)
{
    CMessageBoxFiles box(CMessageBoxFiles::sentBox);
    StoreMessages(box, 0, 5);
    ASSERT_TRUE(box.ApplyCapacity(2));
    EXPECT_EQ(Messages(box), (std::vector<std::string>{"t3:b3", "t4:b4"}));
    StoreMessages(box, 5, 1, 2);
    EXPECT_EQ(Messages(box), (std::vector<std::string>{"t4:b4", "t5:b5"}));
}

TEST_F(MessageBoxFilesTest, DeletingAMessageRemovesItFromBothFiles)
{
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    StoreMessages(box, 0, 3);
    ASSERT_TRUE(box.DeleteMessage(1));
    EXPECT_EQ(Messages(box), (std::vector<std::string>{"t0:b0", "t2:b2"}));
    EXPECT_FALSE(box.DeleteMessage(2));
    EXPECT_FALSE(box.DeleteMessage(-1));
    ASSERT_TRUE(box.DeleteMessage(0));
    ASSERT_TRUE(box.DeleteMessage(0));
    EXPECT_TRUE(Messages(box).empty());
    // The deletes compacted both files; the next message brings the capacity back.
    StoreMessages(box, 7, 1);
    EXPECT_EQ(Messages(box), (std::vector<std::string>{"t7:b7"}));
}

TEST_F(MessageBoxFilesTest, FilesThatDisagreeAreAlignedOnTheirNewestMessages)
{
    CMessageBoxFiles box(CMessageBoxFiles::sentBox);
    StoreMessages(box, 0, 3);
    // The bodies of the two oldest messages went missing.
    {
        CWspDB text;
        ASSERT_TRUE(text.Open(box.GetTextPath(), CWspDB::modeOpenExisting, -1));
        ASSERT_TRUE(text.RemoveRecord(0));
        ASSERT_TRUE(text.RemoveRecord(0));
        text.Close();
    }
    StoreMessages(box, 3, 1);
    EXPECT_EQ(Messages(box), (std::vector<std::string>{"t2:b2", "t3:b3"}));
}

TEST_F(MessageBoxFilesTest, AStoreOrTrimCutShortBetweenTheFilesLeavesEveryMessageWithItsOwnBody)
{
    // The states a crash between the two files can leave, made by hand: the
    // box opens with every listed message paired with its own body.
    struct Case
    {
        const char* what;
        bool extraBody;         // a store cut after its body
        bool oldestBodyTrimmed; // a trim cut after the bodies
        std::vector<std::string> expected;
    } cases[] = {
        {"store cut after the body", true, false, {"t0:b0", "t1:b1", "t2:b2"}},
        {"trim cut after the bodies", false, true, {"t1:b1", "t2:b2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        std::filesystem::remove(box.GetIndexPath().c_str());
        std::filesystem::remove(box.GetTextPath().c_str());
        StoreMessages(box, 0, 3);
        CWspDB text;
        ASSERT_TRUE(text.Open(box.GetTextPath(), CWspDB::modeOpenExisting, -1));
        if (c.extraBody) {
            ASSERT_TRUE(text.AddRecord("b9", 2));
        }
        if (c.oldestBodyTrimmed) {
            ASSERT_TRUE(text.RemoveRecord(0));
        }
        text.Close();
        EXPECT_EQ(Messages(box), c.expected);
        StoreMessages(box, 3, 1);
        std::vector<std::string> after = c.expected;
        after.push_back("t3:b3");
        EXPECT_EQ(Messages(box), after);
    }
}

// A delete replaces the message's index record by an empty one, removes its
// body, then the empty record: cut short after either of the first two steps
// (the states made by hand here), the next open finishes it, and every other
// message keeps its own body.
TEST_F(MessageBoxFilesTest, ADeleteCutShortBetweenTheFilesIsFinishedAndKeepsTheOthersPaired)
{
    for (const bool bodyRemoved : {false, true}) {
        SCOPED_TRACE(bodyRemoved ? "cut after the body went" : "cut after the index record was emptied");
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        std::filesystem::remove(box.GetIndexPath().c_str());
        std::filesystem::remove(box.GetTextPath().c_str());
        StoreMessages(box, 0, 4);
        {
            CWspDB index;
            ASSERT_TRUE(index.Open(box.GetIndexPath(), CWspDB::modeOpenExisting, -1));
            ASSERT_TRUE(index.ReplaceRecord(1, "", 0));
            index.Close();
        }
        if (bodyRemoved) {
            CWspDB text;
            ASSERT_TRUE(text.Open(box.GetTextPath(), CWspDB::modeOpenExisting, -1));
            ASSERT_TRUE(text.RemoveRecord(1));
            text.Close();
        }
        EXPECT_EQ(Messages(box), (std::vector<std::string>{"t0:b0", "t2:b2", "t3:b3"}));
        ASSERT_TRUE(box.DeleteMessage(1));
        StoreMessages(box, 4, 1);
        EXPECT_EQ(Messages(box), (std::vector<std::string>{"t0:b0", "t3:b3", "t4:b4"}));
    }
}

// A delete killed after any one of its writes (a child process ends right
// after its n-th write, for every n until the delete finishes): the box then
// opens with the message either still there or gone, and every message
// beside its own body.
TEST_F(MessageBoxFilesTest, ADeleteKilledAfterAnyWriteLeavesEveryMessageWithItsOwnBody)
{
    const std::vector<std::string> before = {"t0:b0", "t1:b1", "t2:b2", "t3:b3"};
    const std::vector<std::string> after = {"t0:b0", "t2:b2", "t3:b3"};
    bool finished = false;
    for (int writes = 1; !finished && writes < 1000; ++writes) {
        SCOPED_TRACE("killed after write " + std::to_string(writes));
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        std::filesystem::remove(box.GetIndexPath().c_str());
        std::filesystem::remove(box.GetTextPath().c_str());
        StoreMessages(box, 0, 4);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_writesLeft = writes;
            ::_exit(box.DeleteMessage(1) ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << status;
        finished = WEXITSTATUS(status) == 1; // the delete ended before that write
        MessageBoxCapture boxes;
        const std::vector<std::string> found = Messages(box);
        EXPECT_TRUE(found == before || found == after) << ::testing::PrintToString(found);
        if (finished) {
            EXPECT_EQ(found, after);
        }
        EXPECT_EQ(boxes.texts, std::vector<CString>{});
    }
    EXPECT_TRUE(finished);
}

TEST_F(MessageBoxFilesTest, SentDateIsWeekdayDayMonthAndTime)
{
    ScopedEnv tz("TZ", "UTC");
    tzset();
    EXPECT_EQ(CMessageBoxFiles::FormatSentDate(CTime(1449565925)), "Tue,08 Dec 09:12:05");
}

TEST_F(MessageBoxFilesTest, ADamagedBoxIsSetAsideWholeOnceAndANewEmptyOneTakesItsPlace)
{
    struct Case
    {
        const char* what;
        bool index;
        bool text;
    } cases[] = {{"index damaged", true, false}, {"text damaged", false, true}, {"both damaged", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* prefix : {"ReceiveBox.wsd", "ReceiveText.wsd"}) {
            for (const CString& file : FilesStartingWith(prefix))
                std::filesystem::remove(file.c_str());
        }
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        StoreMessages(box, 0, 3);
        // A count the chain does not hold.
        if (c.index)
            PatchWord(box.GetIndexPath(), 8, 7);
        if (c.text)
            PatchWord(box.GetTextPath(), 8, 7);
        const std::string oldIndex = ReadBytes(box.GetIndexPath());
        const std::string oldText = ReadBytes(box.GetTextPath());

        MessageBoxCapture boxes;
        ASSERT_TRUE(box.Store("w", "new", "d", "body", 50));
        ASSERT_EQ(boxes.texts.size(), 1u);

        // Both files went aside together, untouched, under names that say so.
        const std::vector<CString> keptIndex = FilesStartingWith("ReceiveBox.wsd.");
        const std::vector<CString> keptText = FilesStartingWith("ReceiveText.wsd.");
        ASSERT_EQ(keptIndex.size(), 1u);
        ASSERT_EQ(keptText.size(), 1u);
        const std::regex name(".*/Receive(Box|Text)\\.wsd\\.damaged-[0-9]{8}-[0-9]{6}");
        EXPECT_TRUE(std::regex_match(keptIndex[0], name)) << keptIndex[0];
        EXPECT_TRUE(std::regex_match(keptText[0], name)) << keptText[0];
        EXPECT_EQ(ReadBytes(keptIndex[0]), oldIndex);
        EXPECT_EQ(ReadBytes(keptText[0]), oldText);
        // The user is told where they went.
        EXPECT_NE(boxes.texts[0].Find("is damaged"), -1) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].Find(keptIndex[0]), -1) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].Find(keptText[0]), -1) << boxes.texts[0];

        // The new box holds the message stored, and works on without a word.
        StoreMessages(box, 1, 1);
        EXPECT_EQ(Messages(box), (std::vector<std::string>{"new:body", "t1:b1"}));
        ASSERT_TRUE(box.DeleteMessage(0));
        EXPECT_EQ(Messages(box), (std::vector<std::string>{"t1:b1"}));
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
}

TEST_F(MessageBoxFilesTest, EmptyFilesLeftByACrashAreTakenAsAnEmptyBox)
{
    CMessageBoxFiles box(CMessageBoxFiles::sentBox);
    struct Case
    {
        const char* what;
        bool emptyText; // else the text file is missing
    } cases[] = {{"both files empty", true}, {"index empty, text missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(box.GetTextPath().c_str());
        WriteBytes(box.GetIndexPath(), "");
        if (c.emptyText)
            WriteBytes(box.GetTextPath(), "");
        std::vector<BOXRECORD> records;
        ASSERT_TRUE(box.ReadIndex(records)); // an unexpected message box fails the test
        EXPECT_TRUE(records.empty());
        StoreMessages(box, 0, 1);
        EXPECT_EQ(Messages(box), (std::vector<std::string>{"t0:b0"}));
        EXPECT_TRUE(FilesStartingWith("SendBox.wsd.").empty());
        EXPECT_TRUE(FilesStartingWith("SendText.wsd.").empty());
    }
}

// One file of a box emptied or removed while the other holds ten messages:
// the records of the other are never trimmed to match. Both files go aside
// with what they held, the user is told where, and the box starts empty;
// storing into it, as the received window does, keeps the message stored.
TEST_F(MessageBoxFilesTest, AnEmptyOrMissingFileBesideRecordsSetsTheBoxAsideAndNeverTrimsTheOther)
{
    struct Case
    {
        const char* what;
        bool index;   // else the text file
        bool missing; // else empty
        bool store;   // else the box is read
    } cases[] = {
        {"index empty, read", true, false, false}, {"index missing, read", true, true, false},
        {"text empty, read", false, false, false}, {"text missing, read", false, true, false},
        {"index empty, store", true, false, true}, {"text missing, store", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* prefix : {"ReceiveBox.wsd", "ReceiveText.wsd"}) {
            for (const CString& file : FilesStartingWith(prefix))
                std::filesystem::remove(file.c_str());
        }
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        StoreMessages(box, 0, 10);
        const CString lost = c.index ? box.GetIndexPath() : box.GetTextPath();
        const CString kept = c.index ? box.GetTextPath() : box.GetIndexPath();
        const std::string keptBytes = ReadBytes(kept);
        if (c.missing)
            std::filesystem::remove(lost.c_str());
        else
            WriteBytes(lost, "");

        MessageBoxCapture boxes;
        if (c.store) {
            ASSERT_TRUE(box.Store("w", "new", "d", "body", 50));
            EXPECT_EQ(Messages(box), (std::vector<std::string>{"new:body"}));
        } else {
            std::vector<BOXRECORD> records;
            ASSERT_TRUE(box.ReadIndex(records));
            EXPECT_TRUE(records.empty());
        }
        ASSERT_EQ(boxes.texts.size(), 1u);
        const std::vector<CString> aside =
            FilesStartingWith(c.index ? "ReceiveText.wsd.damaged-" : "ReceiveBox.wsd.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), keptBytes) << "the other file kept whole";
        EXPECT_NE(boxes.texts[0].Find(lost), -1) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].Find(c.missing ? "is missing" : "is empty"), -1) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].Find(aside[0]), -1) << boxes.texts[0];
        EXPECT_TRUE(FilesStartingWith(c.index ? "ReceiveBox.wsd." : "ReceiveText.wsd.").empty())
            << "nothing of the file that held nothing";
    }
}

TEST_F(MessageBoxFilesTest, ACapacityBelowOneInTheFilesNeverEmptiesTheBox)
{
    for (const int stored : {0, -7}) {
        SCOPED_TRACE(stored);
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        std::filesystem::remove(box.GetIndexPath().c_str());
        std::filesystem::remove(box.GetTextPath().c_str());
        StoreMessages(box, 0, 3);
        PatchWord(box.GetIndexPath(), 4, stored);
        PatchWord(box.GetTextPath(), 4, stored);

        std::vector<BOXRECORD> records;
        ASSERT_TRUE(box.ReadIndex(records));
        EXPECT_EQ(records.size(), 3u) << "reading keeps every message";
        StoreMessages(box, 3, 1);
        EXPECT_EQ(Messages(box), (std::vector<std::string>{"t0:b0", "t1:b1", "t2:b2", "t3:b3"}));
        // The store put the box's own capacity back into both files.
        for (const CString& path : {box.GetIndexPath(), box.GetTextPath()}) {
            CWspDB file;
            ASSERT_TRUE(file.Open(path, CWspDB::modeOpenExisting, -1));
            EXPECT_EQ(file.GetCapacity(), 50);
            file.Close();
        }
    }
}

TEST_F(MessageBoxFilesTest, AnySequenceOfDeletesKeepsIndexAndTextPaired)
{
    // Each step deletes a set of message numbers (as rows selected in the
    // list) and says which message is selected afterwards.
    struct Step
    {
        std::vector<int> numbers;
        int selected;
    };
    struct Case
    {
        const char* what;
        int messages;
        std::vector<Step> steps;
    } cases[] = {
        {"the oldest, one by one, down to empty", 3, {{{0}, 0}, {{0}, 0}, {{0}, -1}}},
        {"the newest, one by one", 4, {{{3}, 2}, {{2}, 1}, {{1}, 0}, {{0}, -1}}},
        {"a middle one, then the new middle one", 5, {{{2}, 2}, {{2}, 2}, {{1}, 1}}},
        {"several at once, in any order", 6, {{{4, 1, 2}, 1}, {{0, 2}, 0}}},
        {"the newest few at once", 5, {{{3, 4}, 2}, {{1, 2}, 0}}},
        {"all at once", 4, {{{0, 1, 2, 3}, -1}}},
        {"the only one", 1, {{{0}, -1}}},
        {"repeats are taken once", 4, {{{1, 1, 1}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
        std::filesystem::remove(box.GetIndexPath().c_str());
        std::filesystem::remove(box.GetTextPath().c_str());
        StoreMessages(box, 0, c.messages);

        std::vector<std::string> expected;
        for (int n = 0; n < c.messages; ++n)
            expected.push_back(StringFormat("t%d:b%d", n, n));
        for (const Step& step : c.steps) {
            ASSERT_TRUE(box.DeleteMessages(step.numbers));
            std::vector<int> sorted = step.numbers;
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            for (auto n = sorted.rbegin(); n != sorted.rend(); ++n)
                expected.erase(expected.begin() + *n);
            // Read back from disk: both files hold the same messages, paired.
            EXPECT_EQ(Messages(box), expected);
            EXPECT_EQ(CountRecords(box.GetIndexPath()), static_cast<int>(expected.size()));
            EXPECT_EQ(
                CMessageBoxFiles::SelectionAfterDelete(sorted.front(), static_cast<int>(expected.size())),
                step.selected);
        }
    }
}

TEST_F(MessageBoxFilesTest, DeletingNumbersOutsideTheBoxChangesNothingElse)
{
    CMessageBoxFiles box(CMessageBoxFiles::sentBox);
    StoreMessages(box, 0, 3);
    EXPECT_FALSE(box.DeleteMessages({-1, 5}));
    EXPECT_EQ(Messages(box), (std::vector<std::string>{"t0:b0", "t1:b1", "t2:b2"}));
    // The numbers inside the box still go.
    EXPECT_FALSE(box.DeleteMessages({1, 3}));
    EXPECT_EQ(Messages(box), (std::vector<std::string>{"t0:b0", "t2:b2"}));
    EXPECT_TRUE(box.DeleteMessages({}));
    EXPECT_EQ(CMessageBoxFiles::SelectionAfterDelete(-1, 2), -1);
}
