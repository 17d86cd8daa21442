/*
 * Tests the buddy record layout and the person, group and picker files, each fixture test in a
 * fresh program directory. Each test builds its state on disk through CBuddyList or CBuddyFiles.
 * It then compares the person file and group files, rendered by Texts as name@IP#flag strings,
 * with what the in-memory list reports. Foreign or damaged records are written straight through
 * CWspDB, so reading is checked against lengths and headers the library does not write itself. The
 * picker test also saves an address book, so that book rows and buddy rows can be compared.
 */
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyFiles.h"
#include "contactscore/BuddyList.h"
#include "contactscore/BuddyPickRows.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Row = CBuddyPickRows::Row;

// A program directory of the test's own, which is also the current directory
// (record files compact through a file under the current directory).
class BuddyFilesTest : public ::testing::Test
{
protected:
    // m_dir is declared before m_config and m_cwd, so it is built first and its Path is ready when
    // the initializer list uses it. The environment variable and the current directory point at it
    // for the fixture's whole life.
    BuddyFilesTest() : m_config("TANDEMWISP_CONFIG", m_dir.Path().c_str()), m_cwd(m_dir.Path())
    {
        // Every path the library builds lands in the temporary directory; the destructor clears
        // the setting again before the members, and so the directory, are destroyed.
        SetProgramDirectory(m_dir.Path());
    }
    ~BuddyFilesTest() override { SetProgramDirectory(""); }

    // A buddy list holding these (name, IP) buddies, in order, on disk.
    static CBuddyList GivenBuddies(const std::vector<BUDDYPICK>& buddies)
    {
        CBuddyList list;
        // Load creates the folder and an empty person file when none exists, so the list starts
        // from whatever the fixture directory already holds.
        EXPECT_TRUE(list.Load());
        for (const BUDDYPICK& buddy : buddies)
            EXPECT_GE(list.AddPerson(BUDDYREC::Make(buddy.name, buddy.ip)), 0);
        return list;
    }
    static void GivenGroupFile(const CString& group, const std::vector<BUDDYPICK>& members)
    {
        ASSERT_TRUE(CBuddyFiles::CreateGroup(group));
        for (const BUDDYPICK& member : members)
            ASSERT_GE(CBuddyFiles::Append(CBuddyFiles::GetGroupPath(group),
                                          BUDDYREC::Make(member.name, member.ip, 1)),
                      0);
    }
    static std::vector<std::string> Texts(const std::vector<BUDDYREC>& records)
    {
        std::vector<std::string> texts;
        for (const BUDDYREC& record : records)
            texts.push_back(record.GetName() + "@" + record.GetIP() + "#" + std::to_string(record.inGroup));
        return texts;
    }
    static std::vector<std::string> OnDisk(const CString& group = "")
    {
        std::vector<BUDDYREC> records;
        // An empty group name selects the person file; any other name reads that group's file.
        if (group.IsEmpty())
            EXPECT_TRUE(CBuddyFiles::ReadPersons(records));
        else
            EXPECT_TRUE(CBuddyFiles::ReadGroup(group, records));
        return Texts(records);
    }
    static std::vector<std::string> Texts(const std::vector<Row>& rows)
    {
        std::vector<std::string> texts;
        for (const Row& row : rows)
            texts.push_back(row.name + "@" + row.ip + "#" + std::to_string(row.image));
        return texts;
    }

    TempDir m_dir;
    ScopedEnv m_config;
    ScopedCurrentDir m_cwd;
};

TEST(BuddyRecordTest, FieldsSitWhereTheFilesHoldThem)
{
    // Flag 1 at byte 0, the name from byte 4 and the IP from byte 54 are the offsets the files
    // hold, so a byte copy of the struct must show them there; the four bytes at 72 stay zero in a
    // made record.
    const BUDDYREC record = BUDDYREC::Make("Kim", "10.0.0.7", 1);
    unsigned char bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof record);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 4)), "Kim");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 54)), "10.0.0.7");
    EXPECT_EQ(bytes[72] | bytes[73] | bytes[74] | bytes[75], 0);
}

TEST(BuddyRecordTest, TextsAreCutOnACharacterBoundaryAndReadNoFurtherThanTheirField)
{
    struct Case
    {
        std::string name;
        std::string expected;
    };
    const std::string hangul = "\xED\x95\x9C"; // three bytes
    // At most 49 name bytes are kept, so byte 49 stays a terminator. 60 a's become 49. 47 a's plus
    // a three-byte character make 50 bytes, so the whole character is dropped. 46 a's plus it make
    // exactly 49 and stay.
    const Case cases[] = {
        {std::string(49, 'a'), std::string(49, 'a')},
        {std::string(60, 'a'), std::string(49, 'a')},
        {std::string(47, 'a') + hangul, std::string(47, 'a')},
        {std::string(46, 'a') + hangul, std::string(46, 'a') + hangul},
    };
    for (const Case& c : cases) {
        const BUDDYREC record = BUDDYREC::Make(c.name, "192.168.100.200");
        EXPECT_EQ(record.GetName(), c.expected) << c.name.size();
        EXPECT_EQ(record.name[49], '\0');
    }
    // Fields without a terminator (a foreign file) stop at their end.
    BUDDYREC full;
    // Every byte is x and there is no terminator anywhere, so the getters must stop at the field
    // sizes: 50 name bytes and 16 IP bytes.
    std::memset(static_cast<void*>(&full), 'x', sizeof full);
    EXPECT_EQ(full.GetName(), std::string(50, 'x'));
    EXPECT_EQ(full.GetIP(), std::string(16, 'x'));
}

TEST_F(BuddyFilesTest, LoadingCreatesTheFolderAndAnEmptyPersonFile)
{
    CBuddyList list;
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(CBuddyFiles::GetPersonPath().c_str()));
    EXPECT_TRUE(CBuddyFiles::ListGroups().empty());
}

TEST_F(BuddyFilesTest, RecordsOfAnotherLengthAreReadWithoutOverrun)
{
    CWspDB file;
    ASSERT_TRUE(file.Open(CBuddyFiles::GetPersonPath(), CWspDB::modeOpenOrCreate, -1));
    // A 7-byte record of four zero bytes and Lee sits beside a 200-byte one. Loading must
    // zero-fill the short one, which leaves an empty IP, and cut the long one to 49 name bytes and
    // 15 IP bytes.
    const std::string shortRecord = std::string("\0\0\0\0Lee", 7);
    const std::string longRecord(200, 'y');
    ASSERT_TRUE(file.AddRecord(shortRecord.data(), shortRecord.size()));
    ASSERT_TRUE(file.AddRecord(longRecord.data(), longRecord.size()));
    file.Close();

    CBuddyList list;
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetPerson(0).GetName(), "Lee");
    EXPECT_EQ(list.GetPerson(0).GetIP(), "");
    EXPECT_EQ(list.GetPerson(1).GetName(), std::string(49, 'y'));
    EXPECT_EQ(list.GetPerson(1).GetIP(), std::string(15, 'y'));
}

TEST_F(BuddyFilesTest, ACapacityWordInThePersonFileNeverDropsABuddy)
{
    // A person file whose header holds a capacity of 1 (damaged, or written
    // by something else): adding must keep every buddy, and the list must
    // stay the file record for record, so a delete removes the buddy asked for.
    CWspDB file;
    // The last argument writes 1 into the header's capacity word.
    ASSERT_TRUE(file.Open(CBuddyFiles::GetPersonPath(), CWspDB::modeOpenOrCreate, 1));
    const BUDDYREC ann = BUDDYREC::Make("Ann", "10.0.0.1");
    ASSERT_TRUE(file.AddRecord(&ann, sizeof ann));
    file.Close();

    CBuddyList list;
    ASSERT_TRUE(list.Load());
    // Bob must land at index 1 after Ann. Deleting index 0 then removes Ann, and a fresh load
    // shows only Bob, so memory and file stayed record for record.
    ASSERT_EQ(list.AddPerson(BUDDYREC::Make("Bob", "10.0.0.2")), 1);
    ASSERT_TRUE(list.DeletePerson(0));
    CBuddyList again;
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetPerson(0).GetName(), "Bob");
}

TEST_F(BuddyFilesTest, FindInFileGivesTheLastRecordOfThatNameAndAddress)
{
    GivenGroupFile("g", {{"Kim", "10.0.0.1"}, {"Kim", "10.0.0.2"}, {"kim", "10.0.0.1"}, {"Kim", "10.0.0.1"}});
    struct Case
    {
        const char* name;
        const char* ip;
        int expected;
    };
    const Case cases[] = {
        {"Kim", "10.0.0.1", 3},  {"Kim", "10.0.0.2", 1},  {"kim", "10.0.0.1", 2},
        {"KIM", "10.0.0.1", -1}, {"Kim", "10.0.0.3", -1}, {"", "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBuddyFiles::FindInFile(CBuddyFiles::GetGroupPath("g"), c.name, c.ip), c.expected)
            << c.name << " " << c.ip;
}

TEST_F(BuddyFilesTest, SameNameAndAddressIsRefusedWhileAnotherAddressIsAnotherBuddy)
{
    CBuddyList list = GivenBuddies({{"Kim", "10.0.0.1"}});
    // A buddy is the pair of name and IP: another address adds at index 1, while the same pair
    // again gives kDuplicate and writes nothing.
    EXPECT_EQ(list.AddPerson(BUDDYREC::Make("Kim", "10.0.0.2")), 1);
    EXPECT_EQ(list.AddPerson(BUDDYREC::Make("Kim", "10.0.0.1")), CBuddyList::kDuplicate);
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Kim@10.0.0.1#0", "Kim@10.0.0.2#0"}));

    CBuddyList reread;
    ASSERT_TRUE(reread.Load());
    // A reload must give exactly what the file holds.
    EXPECT_EQ(Texts(reread.GetPersons()), OnDisk());
}

TEST_F(BuddyFilesTest, GroupNamesThatCannotBeFilesInTheFolderAreRefused)
{
    // The empty name, dot names and names with a slash are refused both by the check and by
    // CreateGroup.
    for (const char* bad : {"", ".", "..", "../Person", "a/b"}) {
        EXPECT_FALSE(CBuddyFiles::IsValidGroupName(bad)) << bad;
        EXPECT_FALSE(CBuddyFiles::CreateGroup(bad)) << bad;
    }
    // The length limit falls between 251 and 252 bytes. Dots inside a name, as in Team .. one, are
    // allowed, and ListGroups gives the name back unchanged.
    EXPECT_FALSE(CBuddyFiles::IsValidGroupName(CString(252, 'g')));
    EXPECT_TRUE(CBuddyFiles::IsValidGroupName(CString(251, 'g')));
    EXPECT_TRUE(CBuddyFiles::CreateGroup("Team .. one"));
    EXPECT_TRUE(CBuddyFiles::GroupExists("Team .. one"));
    EXPECT_EQ(CBuddyFiles::ListGroups(), std::vector<CString>{"Team .. one"});
}

TEST_F(BuddyFilesTest, AddingToAGroupFlagsKnownBuddiesAndAppendsNewOnes)
{
    CBuddyList list = GivenBuddies({{"Kim", "10.0.0.1"}, {"Lee", "10.0.0.2"}});
    const std::vector<int> indexes = list.AddToGroup("Team", {{"Lee", "10.0.0.2"}, {"Park", "10.0.0.3"}});
    // Lee is already buddy 1 and only gets its flag set; Park is new and is appended as buddy 2
    // with the flag. The indexes name both in the order given.
    EXPECT_EQ(indexes, (std::vector<int>{1, 2}));
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Kim@10.0.0.1#0", "Lee@10.0.0.2#1", "Park@10.0.0.3#1"}));
    EXPECT_EQ(OnDisk("Team"), (std::vector<std::string>{"Lee@10.0.0.2#1", "Park@10.0.0.3#1"}));
    EXPECT_EQ(Texts(list.GetPersons()), OnDisk());

    // ReadMembers pairs each group record with the index of its buddy, here Park at 2.
    const std::vector<CBuddyList::Member> members = list.ReadMembers("Team");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].name, "Park");
    EXPECT_EQ(members[1].index, 2);
}

TEST_F(BuddyFilesTest, DeletingABuddyAsksAboutItsGroupsAndLeavesOthersRecordsAlone)
{
    CBuddyList list = GivenBuddies(
        {{"A", "10.0.0.1"}, {"B", "10.0.0.2"}, {"C", "10.0.0.3"}, {"D", "10.0.0.4"}, {"E", "10.0.0.5"}});
    // C is given twice to One; after C is deleted, no C record is left in One.
    list.AddToGroup("One", {{"C", "10.0.0.3"}, {"D", "10.0.0.4"}, {"C", "10.0.0.3"}});
    list.AddToGroup("Two", {{"E", "10.0.0.5"}, {"C", "10.0.0.3"}});
    list.AddToGroup("Three", {{"A", "10.0.0.1"}});

    // B is in no group; C is in One and Two, listed in that order.
    EXPECT_TRUE(list.GroupsHolding(1).empty());
    EXPECT_EQ(list.GroupsHolding(2), (std::vector<CString>{"One", "Two"}));

    // Deleting C strips its records from One and Two only. D and E move up to indexes 2 and 3, and
    // the members follow them there, while Three and A stay as they were.
    ASSERT_TRUE(list.DeletePerson(2));
    EXPECT_EQ(OnDisk(),
              (std::vector<std::string>{"A@10.0.0.1#1", "B@10.0.0.2#0", "D@10.0.0.4#1", "E@10.0.0.5#1"}));
    EXPECT_EQ(Texts(list.GetPersons()), OnDisk());
    EXPECT_EQ(OnDisk("One"), std::vector<std::string>{"D@10.0.0.4#1"});
    EXPECT_EQ(OnDisk("Two"), std::vector<std::string>{"E@10.0.0.5#1"});
    EXPECT_EQ(OnDisk("Three"), std::vector<std::string>{"A@10.0.0.1#1"});
    // The members now name the buddies' new places.
    EXPECT_EQ(list.ReadMembers("One")[0].index, 2);
    EXPECT_EQ(list.ReadMembers("Two")[0].index, 3);
}

TEST_F(BuddyFilesTest, ABuddyKeepsItsGroupFlagUntilItLeavesItsLastGroup)
{
    CBuddyList list = GivenBuddies({{"Kim", "10.0.0.1"}, {"Lee", "10.0.0.2"}});
    list.AddToGroup("One", {{"Kim", "10.0.0.1"}, {"Lee", "10.0.0.2"}});
    list.AddToGroup("Two", {{"Kim", "10.0.0.1"}});

    // Leaving One keeps Kim's flag at 1 because Two still holds Kim. Leaving Two, its last group,
    // clears the flag in memory and on disk, and a second removal finds nothing.
    ASSERT_TRUE(list.RemoveMember("One", 0, "Kim"));
    EXPECT_EQ(list.GetPerson(0).inGroup, 1);
    EXPECT_EQ(OnDisk("One"), std::vector<std::string>{"Lee@10.0.0.2#1"});
    ASSERT_TRUE(list.RemoveMember("Two", 0, "Kim"));
    EXPECT_EQ(list.GetPerson(0).inGroup, 0);
    EXPECT_EQ(OnDisk()[0], "Kim@10.0.0.1#0");
    EXPECT_FALSE(list.RemoveMember("Two", 0, "Kim"));
}

TEST_F(BuddyFilesTest, AMemberWithoutABuddyRecordIsRemovedByItself)
{
    CBuddyList list = GivenBuddies({{"Kim", "10.0.0.1"}});
    GivenGroupFile("Team", {{"Kim", "10.0.0.1"}, {"Kim", "10.0.0.9"}, {"Ghost", "10.0.0.8"}});
    const std::vector<CBuddyList::Member> members = list.ReadMembers("Team");
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].index, 0);
    EXPECT_EQ(members[1].index, -1);
    EXPECT_EQ(members[2].index, -1);

    // Only the record that names no buddy goes, never buddy Kim's own one.
    ASSERT_TRUE(list.RemoveMember("Team", -1, "Kim"));
    EXPECT_EQ(OnDisk("Team"), (std::vector<std::string>{"Kim@10.0.0.1#1", "Ghost@10.0.0.8#1"}));
    ASSERT_TRUE(list.RemoveMember("Team", -1, "Ghost"));
    // Ghost's record is already gone, so the second removal fails.
    EXPECT_FALSE(list.RemoveMember("Team", -1, "Ghost"));
    EXPECT_EQ(OnDisk("Team"), std::vector<std::string>{"Kim@10.0.0.1#1"});
    EXPECT_EQ(OnDisk(), std::vector<std::string>{"Kim@10.0.0.1#0"});
}

TEST_F(BuddyFilesTest, DeletingAGroupClearsOnlyTheFlagsOfMembersInNoOtherGroup)
{
    CBuddyList list = GivenBuddies({{"Kim", "10.0.0.1"}, {"Lee", "10.0.0.2"}});
    list.AddToGroup("One", {{"Kim", "10.0.0.1"}, {"Lee", "10.0.0.2"}});
    list.AddToGroup("Two", {{"Kim", "10.0.0.1"}});

    // Kim keeps its flag while Two holds it, and Lee, in One only, loses its flag. Deleting Two
    // then clears Kim and leaves no group.
    ASSERT_TRUE(list.DeleteGroup("One"));
    EXPECT_FALSE(CBuddyFiles::GroupExists("One"));
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Kim@10.0.0.1#1", "Lee@10.0.0.2#0"}));
    ASSERT_TRUE(list.DeleteGroup("Two"));
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"Kim@10.0.0.1#0", "Lee@10.0.0.2#0"}));
    EXPECT_TRUE(CBuddyFiles::ListGroups().empty());
}

TEST_F(BuddyFilesTest, PickersOfferBookPersonsByAddressThenBuddiesNotListedAlready)
{
    CAddressBookFiles book;
    // Book rows keep book order: Kim@.1, Lee@.2, then Kim@.5. The sender entry PC7 shows in no
    // picker.
    book.m_persons = {CAddressBookFiles::MakeBuddyPerson("Kim", "10.0.0.1"),
                      CAddressBookFiles::MakeBuddyPerson("Lee", "10.0.0.2"),
                      CAddressBookFiles::MakeSenderPerson("", "PC7", "10.0.0.7"),
                      CAddressBookFiles::MakeBuddyPerson("Kim", "10.0.0.5")};
    ASSERT_TRUE(book.Save());
    CBuddyList list = GivenBuddies({{"Kim", "10.0.0.5"}, {"Lee", "10.0.0.9"}, {"Park", "10.0.0.3"}});
    list.AddToGroup("Team", {{"Lee", "10.0.0.2"}, {"Park", "10.0.0.3"}});

    struct Case
    {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::string> expected;
    };
    // Book rows carry image 0 and buddy rows image 1. The new-group picker adds each buddy not
    // already listed, which drops only Lee@.2. Import keeps only Kim@.1. The group picker also
    // leaves out Team's members, Lee@.2 and Park@.3.
    const Case cases[] = {
        // Kim@10.0.0.5 is a buddy, but the first "Kim" row has another address.
        {"new group",
         CBuddyPickRows::ForNewGroup(),
         {"Kim@10.0.0.1#0", "Lee@10.0.0.2#0", "Kim@10.0.0.5#0", "Kim@10.0.0.5#1", "Lee@10.0.0.9#1",
          "Park@10.0.0.3#1"}},
        // Lee@10.0.0.2 became a buddy when it joined the group.
        {"import", CBuddyPickRows::ForImport(), {"Kim@10.0.0.1#0"}},
        {"group",
         CBuddyPickRows::ForGroup("Team"),
         {"Kim@10.0.0.1#0", "Kim@10.0.0.5#0", "Kim@10.0.0.5#1", "Lee@10.0.0.9#1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(c.rows), c.expected) << c.what;
}

} // namespace
