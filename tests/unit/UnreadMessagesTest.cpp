#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include "appcore/ReceivedList.h"
#include "appcore/UnreadMessages.h"
#include "core/ProgramDirectory.h"
#include "core/WSPMessageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every field of a message as one line, and how it came.
std::string Describe(const CReceivedList& list, int i)
{
    const CWSPMessageData& m = *list.GetAt(i);
    std::string files;
    for (const CString& name : m.GetFileNames())
        files += name + ",";
    const CReceivedList::Arrival arrival = list.GetArrival(i);
    return m.GetSourceIP() + "|" + m.GetMessageId() + "|" + m.GetTitle() + "|" + m.GetText() + "|" +
           m.GetUserName() + "|" + m.GetComputerName() + "|" + m.GetSenderIP() + "|" + m.GetTB() + "|" +
           m.GetTF() + "|" + m.GetXB() + "|" + m.GetXF() + "|" + m.GetTime() + "|" + m.GetHeader() + "|" +
           m.GetPassword() + "|" + (m.IsLocked() ? "locked" : "open") + "|" +
           (m.HasFiles() ? "files" : "none") + "|" + std::to_string(m.GetState()) + "|" +
           std::to_string(m.GetIndex()) + "|" + m.GetFileFolder() + "|" + files + "|" +
           (arrival.known ? "known" : "stranger") + "|" + (arrival.confirmed ? "confirmed" : "unconfirmed");
}

// Three messages: plain, locked with a password and with files, and one whose
// texts hold line breaks, spaces and the file's own markers.
void Fill(CReceivedList& list)
{
    auto plain = std::make_unique<CWSPMessageData>();
    plain->SetTitle("plain");
    plain->SetText("hello");
    plain->SetIp("10.0.0.4");
    plain->SetSourceIP("10.0.0.4");
    plain->SetUserName("dave");
    plain->SetTB("1 2 3");
    list.Append(std::move(plain), "10.0.0.4", {.known = true, .confirmed = true});

    auto locked = std::make_unique<CWSPMessageData>();
    locked->SetTitle("locked");
    locked->SetPassword("secret");
    locked->SetSourceIP("10.0.0.5");
    locked->SetHasFiles(TRUE);
    locked->SetIndex(2);
    locked->SetFileFolder("/home/u/Down");
    CStringList names;
    names.AddTail("a.txt");
    names.AddTail("b c.pdf");
    locked->CopyFileNames(names);
    list.Append(std::move(locked), "10.0.0.5", {.known = false, .confirmed = false});

    auto odd = std::make_unique<CWSPMessageData>();
    odd->SetTitle("end 0\n");
    odd->SetText("line one\nline two\n\nsource 3\nabc\n");
    odd->SetHeader("[{<TI:1 CF: 0 >}]");
    odd->SetSourceIP("10.0.0.6");
    odd->SetPassword("");
    odd->ClearLocked();
    list.Append(std::move(odd), "10.0.0.6", {.known = false, .confirmed = true});
}

class UnreadMessagesTest : public ::testing::Test
{
protected:
    UnreadMessagesTest() { SetProgramDirectory(m_dir.Path()); }
    ~UnreadMessagesTest() override { SetProgramDirectory(""); }
    TempDir m_dir;
};

} // namespace

TEST_F(UnreadMessagesTest, KeptMessagesComeBackAsTheyWere)
{
    CReceivedList list;
    Fill(list);
    ASSERT_TRUE(CUnreadMessages::Keep(list));
    CReceivedList restored;
    EXPECT_EQ(CUnreadMessages::Restore(restored), 3);
    // Files still arriving stopped with the program that received them.
    list.GetAt(1)->SetState(CWSPMessageData::kFilesEnded);
    ASSERT_EQ(restored.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        std::string expected = Describe(list, i);
        EXPECT_EQ(Describe(restored, i), expected);
    }
    EXPECT_EQ(restored.GetStrangerCount(), 2);
    EXPECT_EQ(restored.GetCountFrom("10.0.0.5"), 1);

    // Kept again after the start read it; an empty list leaves no file.
    EXPECT_TRUE(std::filesystem::exists(CUnreadMessages::GetPath().c_str()));
    CReceivedList empty;
    ASSERT_TRUE(CUnreadMessages::Keep(empty));
    EXPECT_FALSE(std::filesystem::exists(CUnreadMessages::GetPath().c_str()));
    EXPECT_EQ(CUnreadMessages::Restore(restored), 0);
    EXPECT_TRUE(CUnreadMessages::Keep(empty)) << "nothing to remove is no failure";
}

// A file cut at any byte (a disk that filled, a copy from elsewhere) gives
// the messages whole before the cut and nothing of the one it cut.
TEST_F(UnreadMessagesTest, AFileCutShortGivesOnlyWholeMessages)
{
    CReceivedList list;
    Fill(list);
    list.GetAt(1)->SetState(CWSPMessageData::kFilesEnded);
    // Where each message ends: the length of the file of the messages up to it.
    std::vector<std::size_t> ends;
    for (int count = 1; count <= 3; ++count) {
        CReceivedList first;
        Fill(first);
        while (first.GetCount() > count)
            first.Remove(first.GetAt(count));
        ASSERT_TRUE(CUnreadMessages::Keep(first));
        ends.push_back(ReadBytes(CUnreadMessages::GetPath()).size());
    }
    const std::string whole = ReadBytes(CUnreadMessages::GetPath());
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        WriteBytes(CUnreadMessages::GetPath(), whole.substr(0, cut));
        CReceivedList restored;
        const int expected = static_cast<int>(
            std::count_if(ends.begin(), ends.end(), [cut](std::size_t end) { return end <= cut; }));
        ASSERT_EQ(CUnreadMessages::Restore(restored), expected) << "cut at " << cut;
        for (int i = 0; i < expected; ++i)
            ASSERT_EQ(Describe(restored, i), Describe(list, i)) << "cut at " << cut;
    }
}

// Writing goes to a new file renamed over the kept one: a kept file the new
// one cannot replace stays as it was.
TEST_F(UnreadMessagesTest, AFailedWriteLeavesTheKeptFile)
{
    CReceivedList list;
    Fill(list);
    ASSERT_TRUE(CUnreadMessages::Keep(list));
    const std::string before = ReadBytes(CUnreadMessages::GetPath());
    // The new file's name is taken by a folder.
    std::filesystem::create_directory((CUnreadMessages::GetPath() + ".new").c_str());
    list.Remove(list.GetAt(0));
    EXPECT_FALSE(CUnreadMessages::Keep(list));
    EXPECT_EQ(ReadBytes(CUnreadMessages::GetPath()), before);
}
