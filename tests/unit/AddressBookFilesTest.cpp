/*
 * Tests the address book's files: person records read and written through CWspDB, one .grp file
 * per group in the address book folder, and a save journal that lets a later Load finish or undo a
 * save cut short. The fixture gives each test its own temporary program directory, points the
 * configuration environment variable at it and makes it the current directory, so each path the
 * book computes falls inside it. Tests build a book with GivenBook, Load it into a fresh object,
 * change persons and groups in memory, Save, and read back through another object or the static
 * readers. Failures come from a file-size limit, edited bytes and hand-written journals, and
 * MessageBoxCapture collects the messages the book shows.
 */
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "contactscore/AddressBookFiles.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

ADDRPERSON Person(const CString& name, const CString& ip = "", const CString& computer = "",
                  const CString& email = "", int sendKind = kSendByIP)
{
    // Each check flag is 1 exactly when its field is given, which the writers' rules test compares
    // against.
    ADDRPERSON person;
    person.SetName(name);
    person.SetIP(ip);
    person.SetComputer(computer);
    person.SetEmail(email);
    person.checkIP = ip.IsEmpty() ? 0 : 1;
    person.checkComputer = computer.IsEmpty() ? 0 : 1;
    person.checkEmail = email.IsEmpty() ? 0 : 1;
    person.sendKind = sendKind;
    return person;
}

ADDRMEMBER Member(const CString& name, int personIndex)
{
    // personIndex is the member's position in m_persons, and the name is stored alongside it;
    // tests check that the two agree after renumbering.
    ADDRMEMBER member;
    member.SetName(name);
    member.personIndex = personIndex;
    return member;
}

bool Exists(const CString& path)
{
    return std::filesystem::exists(path.c_str());
}

// A program directory of the test's own, which is also the current directory
// (record files compact through a file under the current directory).
class AddressBookFilesTest : public ::testing::Test
{
protected:
    // Members start in declaration order, so m_dir exists before m_config and m_cwd read its path.
    AddressBookFilesTest() : m_config("TANDEMWISP_CONFIG", m_dir.Path().c_str()), m_cwd(m_dir.Path())
    {
        SetProgramDirectory(m_dir.Path());
    }
    // Clears the program directory so nothing after the test keeps using the removed temporary
    // directory.
    ~AddressBookFilesTest() override { SetProgramDirectory(""); }

    // Saves a book of these persons and groups, as the address book window does.
    static void GivenBook(std::vector<ADDRPERSON> persons, std::vector<CAddressBookFiles::Group> groups)
    {
        // A fatal assertion here only leaves this helper; the calling test goes on and fails at
        // its own checks.
        CAddressBookFiles book;
        book.m_persons = std::move(persons);
        book.m_groups = std::move(groups);
        ASSERT_TRUE(book.Save());
    }
    static std::vector<std::string> Names(const std::vector<ADDRPERSON>& persons)
    {
        std::vector<std::string> names;
        // Keeps std::string names so whole vectors compare in one expectation.
        for (const ADDRPERSON& person : persons)
            names.push_back(person.GetName());
        return names;
    }

    TempDir m_dir;
    ScopedEnv m_config;
    ScopedCurrentDir m_cwd;
};

} // namespace

TEST_F(AddressBookFilesTest, PersonRecordKeepsItsByteLayoutAndCutsTexts)
{
    CString korean;
    for (int i = 0; i < 20; ++i)
        korean += "김"; // three bytes each
    // A 60-byte name of twenty three-byte characters, a 60-byte nickname, a 20-byte computer name
    // and a 15-character email, each longer than its field or filling it.
    ADDRPERSON person = Person(korean, "192.168.10.200", CString(20, 'C'), "kim@example.org", kSendByEmail);
    person.SetNickname(CString(60, 'n'));
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(person));

    CWspDB file;
    ASSERT_TRUE(file.Open(CAddressBookFiles::GetPersonPath(), CWspDB::modeOpenExisting, -1));
    std::string data;
    ASSERT_TRUE(file.GetRecord(0, data));
    file.Close();
    // The record is 248 bytes: name at 0, nickname at 50, email at 100, IP at 200, computer at
    // 216, then a fixed 16-byte tail at 232.
    ASSERT_EQ(data.size(), 248u);
    // 49 bytes would split the seventeenth character, so the name is cut back to 48 bytes before
    // its terminator.
    EXPECT_EQ(data.substr(0, 49), korean.Left(48) + '\0'); // sixteen whole characters
    // 60 'n' become 49 plus a terminator, filling the 50-byte field.
    EXPECT_EQ(data.substr(50, 50), std::string(49, 'n') + '\0');
    EXPECT_EQ(data.substr(100, 16), std::string("kim@example.org") + '\0');
    EXPECT_EQ(data.substr(200, 15), std::string("192.168.10.200") + '\0');
    // 20 'C' become 15 plus a terminator in the 16-byte field.
    EXPECT_EQ(data.substr(216, 16), std::string(15, 'C') + '\0');
    // The tail must stay byte for byte, since readers take these fields by fixed offset.
    EXPECT_EQ(data.substr(232, 16), std::string("\1\0\0\0\1\0\0\0\1\0\0\0\x11\0\0\0", 16));

    // Fields without a terminator are read up to their end and no further.
    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    ASSERT_EQ(persons.size(), 1u);
    // Fills the IP array with no terminator; GetIP returns exactly 16 characters instead of
    // running on into the computer field.
    std::memset(persons[0].ip, '9', sizeof persons[0].ip);
    EXPECT_EQ(persons[0].GetIP(), CString(16, '9'));
    EXPECT_EQ(persons[0].GetComputer(), CString(15, 'C'));

    ADDRMEMBER member = Member(CString(60, 'm'), 7);
    // A member's name is kept to at most 51 bytes.
    EXPECT_EQ(member.GetName(), CString(51, 'm'));
}

TEST_F(AddressBookFilesTest, DeletingAPersonRenumbersTheMembersOfEveryGroup)
{
    // Persons P, Q, R are indices 0, 1, 2; G holds P and R, H holds Q and P. Deleting P drops its
    // memberships and moves Q to 0 and R to 1.
    GivenBook({Person("P", "10.0.0.1"), Person("Q", "10.0.0.2"), Person("R", "10.0.0.3")},
              {{"G", {Member("P", 0), Member("R", 2)}}, {"H", {Member("Q", 1), Member("P", 0)}}});

    CAddressBookFiles book;
    ASSERT_TRUE(book.Load());
    book.DeletePerson(0);
    ASSERT_TRUE(book.Save());

    CAddressBookFiles reread;
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(Names(reread.m_persons), (std::vector<std::string>{"Q", "R"}));
    ASSERT_EQ(reread.m_groups.size(), 2u);
    EXPECT_EQ(reread.m_groups[0].name, "G");
    ASSERT_EQ(reread.m_groups[0].members.size(), 1u);
    EXPECT_EQ(reread.m_groups[0].members[0].GetName(), "R");
    EXPECT_EQ(reread.m_groups[0].members[0].personIndex, 1);
    ASSERT_EQ(reread.m_groups[1].members.size(), 1u);
    EXPECT_EQ(reread.m_groups[1].members[0].personIndex, 0);
    EXPECT_EQ(reread.GetMemberPerson(reread.m_groups[1].members[0])->GetName(), "Q");

    // A group that loses every member stays, empty.
    reread.DeletePerson(0);
    // Deleting Q empties H, which is still saved, and moves R to index 0.
    ASSERT_TRUE(reread.Save());
    CAddressBookFiles last;
    ASSERT_TRUE(last.Load());
    ASSERT_EQ(last.m_groups.size(), 2u);
    EXPECT_TRUE(last.m_groups[1].members.empty());
    EXPECT_EQ(last.m_groups[0].members[0].personIndex, 0);
}

TEST_F(AddressBookFilesTest, PersonAppendedWhileTheBookIsClosedComesLast)
{
    GivenBook({Person("A", "10.0.0.1"), Person("B", "10.0.0.2")}, {{"Team", {Member("B", 1)}}});
    // An append to the closed book goes after the existing records, so B keeps index 1 and Team
    // still names B.
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeBuddyPerson("Buddy", "10.0.0.9")));

    CAddressBookFiles book;
    ASSERT_TRUE(book.Load());
    EXPECT_EQ(Names(book.m_persons), (std::vector<std::string>{"A", "B", "Buddy"}));
    ASSERT_EQ(book.m_groups.size(), 1u);
    EXPECT_EQ(book.GetMemberPerson(book.m_groups[0].members[0])->GetName(), "B");
}

TEST_F(AddressBookFilesTest, ABookWhoseCapacityWordIsZeroKeepsEveryPerson)
{
    GivenBook({Person("A", "10.0.0.1"), Person("B", "10.0.0.2")}, {});
    {
        std::fstream file(CAddressBookFiles::GetPersonPath().c_str(),
                          std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites the 32-bit word at offset 4 with zero; the append and the load must still
        // keep both old persons and the new one.
        const std::int32_t zero = 0;
        file.seekp(4);
        file.write(reinterpret_cast<const char*>(&zero), 4);
    }
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(Person("C", "10.0.0.3")));
    CAddressBookFiles book;
    ASSERT_TRUE(book.Load());
    EXPECT_EQ(Names(book.m_persons), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(AddressBookFilesTest, AppendedPersonsFollowTheirWritersRules)
{
    struct Case
    {
        const char* what;
        ADDRPERSON person;
        const char* name;
        const char* computer;
        int checkComputer, checkIP, sendKind;
    };
    // The buddy has no computer and sends by IP. The named sender checks both computer and IP. The
    // unnamed sender is called "Unknown": its IP is stored but not checked, and it sends by
    // computer.
    const Case cases[] = {
        {"buddy", CAddressBookFiles::MakeBuddyPerson("Lee", "10.1.1.1"), "Lee", "", 0, 1, kSendByIP},
        {"named sender", CAddressBookFiles::MakeSenderPerson("Kim", "KIMPC", "10.1.1.2"), "Kim", "KIMPC", 1,
         1, kSendByIP},
        {"unnamed sender", CAddressBookFiles::MakeSenderPerson("", "ANONPC", "10.1.1.3"), "Unknown", "ANONPC",
         1, 0, kSendByComputer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.person.GetName(), c.name);
        EXPECT_EQ(c.person.GetComputer(), c.computer);
        EXPECT_EQ(c.person.GetNickname(), "");
        EXPECT_EQ(c.person.GetEmail(), "");
        EXPECT_FALSE(c.person.GetIP().IsEmpty());
        EXPECT_EQ(c.person.checkComputer, c.checkComputer);
        EXPECT_EQ(c.person.checkIP, c.checkIP);
        EXPECT_EQ(c.person.checkEmail, 0);
        EXPECT_EQ(c.person.sendKind, c.sendKind);
    }
}

TEST_F(AddressBookFilesTest, LookupByNameFindsTheAddressOfTheDefaultWay)
{
    // Five persons with different send kinds; two share the name Park, which forces the chooser.
    GivenBook(
        {
            Person("Kim", "10.0.0.1", "KIMPC", "kim@example.org", kSendByIP),
            Person("Lee", "10.0.0.2", "LEEPC", "lee@example.org", kSendByEmail),
            Person("Park", "10.0.0.3", "PARKPC", "", kSendByComputer),
            Person("Choi", "10.0.0.4", "CHOIPC", "", 0), // any other kind means computer name
            Person("Park", "10.0.0.5", "PARK2", "", kSendByIP),
        },
        {});
    int chooserCalls = 0;
    const auto neverAsked = [&](const std::vector<CString>&, const std::vector<CString>&) {
        ++chooserCalls;
        return 0;
    };
    struct Case
    {
        const char* typed;
        const char* result;
    };
    // Matching is exact and case-sensitive. The result is the field that the send kind picks: IP,
    // email, or the computer name for anything else. Empty or unknown names give the not-found
    // marker.
    for (const Case& c : {Case{"Kim", "10.0.0.1"}, Case{"Lee", "lee@example.org"}, Case{"Choi", "CHOIPC"},
                          Case{"kim", "{[<NOT FOUND>]}"}, Case{"KIM", "{[<NOT FOUND>]}"},
                          Case{"Nobody", "{[<NOT FOUND>]}"}, Case{"", "{[<NOT FOUND>]}"}}) {
        EXPECT_EQ(CAddressBookFiles::LookupName(c.typed, neverAsked), c.result) << c.typed;
    }
    // Unique names never reach the chooser.
    EXPECT_EQ(chooserCalls, 0);

    std::vector<CString> shownNames;
    std::vector<CString> shownAddresses;
    // Makes a chooser that records the lists it is shown and answers with a fixed row.
    const auto choose = [&](int row) {
        return [&, row](const std::vector<CString>& names, const std::vector<CString>& addresses) {
            shownNames = names;
            shownAddresses = addresses;
            return row;
        };
    };
    // Both Parks are listed in book order, each with the address of its own send kind; row 1 picks
    // the second.
    EXPECT_EQ(CAddressBookFiles::LookupName("Park", choose(1)), "10.0.0.5");
    EXPECT_EQ(shownNames, (std::vector<CString>{"Park", "Park"}));
    EXPECT_EQ(shownAddresses, (std::vector<CString>{"PARKPC", "10.0.0.5"}));
    EXPECT_EQ(CAddressBookFiles::LookupName("Park", choose(0)), "PARKPC");
    // A chooser answering -1, or no chooser at all, gives the cancel marker.
    EXPECT_EQ(CAddressBookFiles::LookupName("Park", choose(-1)), "{[<CANCLED>]}");
    EXPECT_EQ(CAddressBookFiles::LookupName("Park", nullptr), "{[<CANCLED>]}");
}

TEST_F(AddressBookFilesTest, SavingDeletesRemovedGroupsAndRewritesTheRest)
{
    GivenBook({Person("A", "10.0.0.1"), Person("B", "10.0.0.2")},
              {{"Old", {Member("A", 0)}}, {"Kept", {Member("A", 0)}}, {"Again", {Member("A", 0)}}});
    const CString folder = CAddressBookFiles::GetFolder();
    ASSERT_TRUE(Exists(folder + "/Old.grp"));

    CAddressBookFiles book;
    ASSERT_TRUE(book.Load());
    ASSERT_EQ(book.m_groups.size(), 3u);
    // Loading lists groups in name order: Again, Kept, Old.
    EXPECT_EQ(book.m_groups[0].name, "Again"); // listed in name order
    book.RemoveGroup(2);                       // Old
    book.RemoveGroup(0);                       // Again, given back below with other members
    // "Again" comes back with different members. Save must write these, neither keeping the old
    // file nor deleting it as a removed group.
    book.m_groups.push_back({"Again", {Member("B", 1)}});
    book.m_groups.push_back({"New", {Member("B", 1), Member("A", 0)}});
    ASSERT_TRUE(book.Save());

    EXPECT_FALSE(Exists(folder + "/Old.grp"));
    EXPECT_EQ(CAddressBookFiles::ListGroups(), (std::vector<CString>{"Again", "Kept", "New"}));
    std::vector<ADDRMEMBER> members;
    ASSERT_TRUE(CAddressBookFiles::ReadGroup("Again", members));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].GetName(), "B");
    ASSERT_TRUE(CAddressBookFiles::ReadGroup("New", members));
    EXPECT_EQ(members.size(), 2u);
}

TEST_F(AddressBookFilesTest, GroupNamesNeverLeaveTheAddressBookFolder)
{
    // Empty names, dot entries, anything with a slash and absolute paths all give an empty path;
    // so does an embedded NUL below.
    for (const char* name : {"", ".", "..", "../escape", "a/b", "/abs"})
        EXPECT_EQ(CAddressBookFiles::GetGroupPath(name), "") << name;
    EXPECT_EQ(CAddressBookFiles::GetGroupPath(CString("a\0b", 3)), "");
    // Three dots are an ordinary name and give "....grp".
    EXPECT_EQ(CAddressBookFiles::GetGroupPath("..."), CAddressBookFiles::GetFolder() + "/....grp");
    EXPECT_EQ(CAddressBookFiles::GetGroupPath("친구"), CAddressBookFiles::GetFolder() + "/친구.grp");
    // "<name>.grp.new" must still be a file name (at most 255 bytes).
    EXPECT_NE(CAddressBookFiles::GetGroupPath(CString(247, 'g')), "");
    // 248 + ".grp.new" (8) = 256 bytes, one over the limit; 247 + 8 = 255 fits.
    EXPECT_EQ(CAddressBookFiles::GetGroupPath(CString(248, 'g')), "");

    CAddressBookFiles book;
    book.m_persons = {Person("A", "10.0.0.1")};
    book.m_groups = {{"Fine", {Member("A", 0)}}, {"../escape", {Member("A", 0)}}};
    MessageBoxCapture boxes;
    // One bad name fails the whole save with a single message naming it, before any file is
    // written.
    EXPECT_FALSE(book.Save());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].Find("../escape"), -1);
    // Nothing at all was written.
    EXPECT_FALSE(Exists(CAddressBookFiles::GetPersonPath()));
    EXPECT_FALSE(Exists(CAddressBookFiles::GetFolder() + "/Fine.grp"));
    EXPECT_FALSE(Exists(m_dir / "escape.grp"));
    std::vector<ADDRMEMBER> members;
    EXPECT_FALSE(CAddressBookFiles::ReadGroup("..", members));
}

TEST_F(AddressBookFilesTest, ListingTakesOnlyGroupFiles)
{
    const CString folder = CAddressBookFiles::GetFolder();
    // A directory named like a group file, a file with an empty stem, another extension and an
    // uppercase .GRP are all skipped: listing needs a regular file, a nonempty name and the exact
    // lowercase extension.
    std::filesystem::create_directories((folder + "/Folder.grp").c_str());
    for (const char* file : {"/.grp", "/notes.txt", "/Upper.GRP", "/Friends.grp"})
        std::ofstream((folder + file).c_str()) << "";
    EXPECT_EQ(CAddressBookFiles::ListGroups(), (std::vector<CString>{"Friends"}));
}

TEST_F(AddressBookFilesTest, MissingBookIsCreatedEmpty)
{
    CAddressBookFiles book;
    // Loading with no files succeeds, yields an empty book and creates the person file.
    ASSERT_TRUE(book.Load());
    EXPECT_TRUE(book.m_persons.empty());
    EXPECT_TRUE(book.m_groups.empty());
    EXPECT_TRUE(Exists(CAddressBookFiles::GetPersonPath()));
    EXPECT_EQ(CAddressBookFiles::LookupName("Anyone", nullptr), "{[<NOT FOUND>]}");
}

TEST_F(AddressBookFilesTest, ASaveThatFailsMidwayLeavesTheOldBookWhole)
{
    std::vector<ADDRPERSON> old;
    for (int i = 0; i < 3; ++i)
        old.push_back(Person(StringFormat("Old %d", i), "10.0.0.1"));
    GivenBook(old, {});
    const auto oldSize = std::filesystem::file_size(CAddressBookFiles::GetPersonPath().c_str());

    // A file-size limit makes the rewrite fail part of the way through, as a
    // full disk would.
    CAddressBookFiles book;
    // 200 records of 248 bytes come to 49,600 bytes, far past the 8192-byte limit set below, so
    // the rewrite fails partway.
    for (int i = 0; i < 200; ++i)
        book.m_persons.push_back(Person(StringFormat("New %d", i), "10.0.0.2"));
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = 8192;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process; the old limit and handler are put back afterwards.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    BOOL saved = TRUE;
    {
        MessageBoxCapture boxes;
        saved = book.Save();
        EXPECT_FALSE(boxes.texts.empty());
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    // The old three-person file keeps its size, so the failed rewrite never replaced it.
    EXPECT_EQ(std::filesystem::file_size(CAddressBookFiles::GetPersonPath().c_str()), oldSize);
    EXPECT_FALSE(Exists(CAddressBookFiles::GetPersonPath() + ".new")) << "the half-written copy is removed";
    std::vector<ADDRPERSON> read;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].GetName(), "Old 2");
}

// Each case makes one of the new files too large for a file-size limit, as a
// full disk would, after the book deleted a person (renumbering its groups)
// and removed a group. Nothing on disk may change: the groups must still name
// the persons they named.
TEST_F(AddressBookFilesTest, AFailedSaveWithGroupsLeavesMembersNamingTheirPersons)
{
    struct Case
    {
        const char* what;
        int newPersons;      // persons added before saving
        int newGroupMembers; // members added to the group "Team"
    };
    const Case cases[] = {
        {"the person file fails", 200, 0},
        {"a group file fails", 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(CAddressBookFiles::GetFolder().c_str());
        // Ann, Bob and Cy are 0, 1 and 2; Gone names Ann, and Team names Bob and Cy.
        GivenBook({Person("Ann", "10.0.0.1"), Person("Bob", "10.0.0.2"), Person("Cy", "10.0.0.3")},
                  {{"Gone", {Member("Ann", 0)}}, {"Team", {Member("Bob", 1), Member("Cy", 2)}}});
        const CString folder = CAddressBookFiles::GetFolder();

        CAddressBookFiles book;
        ASSERT_TRUE(book.Load());
        // Gone sorts before Team, so after this removal m_groups[0] is Team, which the member loop
        // below fills.
        book.DeletePerson(0); // Bob and Cy become 0 and 1 in memory
        book.RemoveGroup(0);  // Gone
        // The first case overflows the person file; the second overflows Team's group file.
        for (int i = 0; i < c.newPersons; ++i)
            book.m_persons.push_back(Person(StringFormat("New %d", i), "10.0.0.9"));
        for (int i = 0; i < c.newGroupMembers; ++i)
            book.m_groups[0].members.push_back(Member("Bob", 0));

        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limited = before;
        limited.rlim_cur = 8192;
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
        BOOL saved = TRUE;
        {
            MessageBoxCapture boxes;
            saved = book.Save();
        }
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(saved);

        std::vector<ADDRPERSON> persons;
        ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
        EXPECT_EQ(Names(persons), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
        EXPECT_EQ(CAddressBookFiles::ListGroups(), (std::vector<CString>{"Gone", "Team"}));
        std::vector<ADDRMEMBER> team;
        ASSERT_TRUE(CAddressBookFiles::ReadGroup("Team", team));
        ASSERT_EQ(team.size(), 2u);
        // Each member's saved index must lead to a person of the same name, so the person file and
        // group files on disk still match each other.
        for (const ADDRMEMBER& member : team)
            EXPECT_EQ(persons.at(member.personIndex).GetName(), member.GetName());
        // No half-written copy may remain in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder.c_str()))
            EXPECT_FALSE(entry.path().string().ends_with(".new")) << entry.path();
    }
}

TEST_F(AddressBookFilesTest, GroupsAreRenamedWithoutComingBackAndNeverShareAName)
{
    GivenBook({Person("A", "10.0.0.1")}, {{"Friends", {Member("A", 0)}}, {"Work", {}}});
    CAddressBookFiles book;
    ASSERT_TRUE(book.Load());
    // Renaming to another group's name or to a path is refused. A new group (-1) cannot take an
    // existing name, while a group may keep its own.
    EXPECT_FALSE(book.RenameGroup(0, "Work"));
    EXPECT_FALSE(book.RenameGroup(0, "../Work"));
    EXPECT_FALSE(book.CanNameGroup(-1, "Friends"));
    EXPECT_TRUE(book.CanNameGroup(0, "Friends"));
    EXPECT_EQ(book.m_groups[0].name, "Friends");
    ASSERT_TRUE(book.RenameGroup(0, "Pals"));
    ASSERT_TRUE(book.Save());
    EXPECT_EQ(CAddressBookFiles::ListGroups(), (std::vector<CString>{"Pals", "Work"}));

    // Renamed by assignment, then a new group takes the old name.
    CAddressBookFiles again;
    ASSERT_TRUE(again.Load());
    // After a rename by assignment, Save must move Friends' old file to Mates instead of handing
    // it to the new Pals, so Mates keeps one member and Pals is empty.
    again.m_groups[0].name = "Mates";
    again.m_groups.push_back({"Pals", {}});
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(CAddressBookFiles::ListGroups(), (std::vector<CString>{"Mates", "Pals", "Work"}));
    std::vector<ADDRMEMBER> members;
    ASSERT_TRUE(CAddressBookFiles::ReadGroup("Mates", members));
    EXPECT_EQ(members.size(), 1u);
    ASSERT_TRUE(CAddressBookFiles::ReadGroup("Pals", members));
    EXPECT_TRUE(members.empty());

    // Two groups of one name are refused whole.
    again.m_groups.push_back({"Work", {Member("A", 0)}});
    MessageBoxCapture boxes;
    // A save with two groups of one name writes nothing, so Work on disk keeps its earlier, empty
    // membership.
    EXPECT_FALSE(again.Save());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].Find("two groups called \"Work\""), -1) << boxes.texts[0];
    ASSERT_TRUE(CAddressBookFiles::ReadGroup("Work", members));
    EXPECT_TRUE(members.empty());
}

TEST_F(AddressBookFilesTest, APersonAppendedWhileTheBookIsOpenIsKeptBySave)
{
    GivenBook({Person("A", "10.0.0.1"), Person("B", "10.0.0.2")}, {{"Team", {Member("B", 1)}}});
    CAddressBookFiles book;
    ASSERT_TRUE(book.Load());
    // The received window adds a sender while the book is open.
    ASSERT_TRUE(
        CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeSenderPerson("Sender", "PC", "10.0.0.8")));
    // The in-memory book never saw Sender. Save must keep the record appended on disk after the
    // book's own persons, giving B, C, Sender, and must not add it twice.
    book.DeletePerson(0);
    book.m_persons.push_back(Person("C", "10.0.0.3"));
    ASSERT_TRUE(book.Save());
    ASSERT_TRUE(book.Save()); // a second save adds nothing twice

    CAddressBookFiles reread;
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(Names(reread.m_persons), (std::vector<std::string>{"B", "C", "Sender"}));
    ASSERT_EQ(reread.m_groups.at(0).members.size(), 1u);
    EXPECT_EQ(reread.GetMemberPerson(reread.m_groups[0].members[0])->GetName(), "B");
}

TEST_F(AddressBookFilesTest, ADamagedBookIsReportedAndLeftAsItIs)
{
    GivenBook({Person("Kim", "10.0.0.1"), Person("Lee", "10.0.0.2")}, {});
    const CString path = CAddressBookFiles::GetPersonPath();
    std::string whole;
    {
        std::ifstream in(path.c_str(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string countTooLarge = whole;
    // The first case alters byte 8 of the file; the second is an empty file.
    countTooLarge[8] = 9;
    for (const std::string& bytes : {countTooLarge, std::string()}) {
        SCOPED_TRACE(bytes.size());
        std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;
        MessageBoxCapture boxes;
        CAddressBookFiles book;
        EXPECT_FALSE(book.Load());
        // An append to a damaged book is refused as well, so nothing is added to it.
        EXPECT_FALSE(CAddressBookFiles::AppendPerson(Person("Park", "10.0.0.3")));
        CAddressBookFiles again;
        EXPECT_FALSE(again.Load());
        // Every use finds the book damaged; the user is told once.
        ASSERT_EQ(boxes.texts.size(), 1u);
        // The one message must say the book is damaged.
        for (const CString& text : boxes.texts)
            EXPECT_NE(text.Find("is damaged"), -1) << text;
        std::ifstream in(path.c_str(), std::ios::binary);
        // The damaged bytes stay exactly as they were written.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(CAddressBookFiles::GetFolder().c_str()))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"Address.psn"}) << "nothing is set aside or added";
    }
}

// A save killed part of the way: its new files are written and, in the first
// case, its journal is in place and one rename done; in the second the
// journal never landed. The next read finishes the first save and undoes the
// second, so groups always name the persons they were saved with.
TEST_F(AddressBookFilesTest, ASaveCutShortIsFinishedOrUndoneByTheNextRead)
{
    struct Case
    {
        bool journalInPlace;
        std::vector<std::string> persons;
        std::vector<CString> groups;
    };
    const Case cases[] = {
        {true, {"B", "C"}, {"Team"}},
        {false, {"A", "B"}, {"Old", "Team"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journalInPlace ? "journal in place" : "no journal");
        const CString folder = CAddressBookFiles::GetFolder();
        std::filesystem::remove_all(folder.c_str());
        // The book the save started from, then the one it was writing,
        // which deleted A (so Team's member moved down) and removed Old.
        GivenBook({Person("A"), Person("B")}, {{"Old", {Member("A", 0)}}, {"Team", {Member("B", 1)}}});
        // Copies the old folder aside so its files can be put back to stage the half-done save.
        const std::filesystem::path saved = std::filesystem::path(m_dir.Path().c_str()) / "saved";
        std::filesystem::remove_all(saved);
        std::filesystem::copy(folder.c_str(), saved);
        // Writes the new book, then moves its person and group files to their .new names, as a
        // save stages them before renaming.
        GivenBook({Person("B"), Person("C")}, {{"Team", {Member("B", 0)}}});
        for (const char* name : {"Address.psn", "Team.grp"})
            std::filesystem::rename(folder + "/" + name, folder + "/" + name + ".new");
        const auto over = std::filesystem::copy_options::overwrite_existing;
        // Puts back the old person file and Old.grp, so the folder holds the old files plus the
        // new ones under .new.
        std::filesystem::copy(saved / "Address.psn", (folder + "/Address.psn").c_str(), over);
        std::filesystem::copy(saved / "Old.grp", (folder + "/Old.grp").c_str(), over);
        // The journal lists renames of Team and of the person file and the delete of Old, as
        // NUL-separated entries with a one-letter action. Load must finish the rest and give B, C
        // and only Team.
        if (c.journalInPlace) {
            // The person file's rename was done, not the group's.
            std::filesystem::rename(folder + "/Address.psn.new", folder + "/Address.psn");
            std::ofstream(folder + "/Save.journal", std::ios::binary)
                << std::string("RTeam.grp\0RAddress.psn\0DOld.grp\0", 33);
        } else {
            // Without a journal the old Team.grp returns; Load must drop the .new files and keep
            // the old book of A, B, Old and Team.
            std::filesystem::copy(saved / "Team.grp", (folder + "/Team.grp").c_str(), over);
        }

        CAddressBookFiles book;
        ASSERT_TRUE(book.Load());
        EXPECT_EQ(Names(book.m_persons), c.persons);
        EXPECT_EQ(CAddressBookFiles::ListGroups(), c.groups);
        const int team = book.FindGroup("Team");
        ASSERT_GE(team, 0);
        ASSERT_EQ(book.m_groups[team].members.size(), 1u);
        const ADDRPERSON* member = book.GetMemberPerson(book.m_groups[team].members[0]);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->GetName(), "B");
        for (const auto& entry : std::filesystem::directory_iterator(folder.c_str())) {
            const std::string name = entry.path().filename().string();
            // Only group files and the person file may remain: no .new files and no journal.
            EXPECT_TRUE(name.ends_with(".grp") || name == "Address.psn") << "left behind: " << name;
        }
    }
}

// A journal that no save wrote: only the entries a save writes (renames of a
// group's or the person file's new file, deletes of group files) are obeyed.
TEST_F(AddressBookFilesTest, AJournalIsObeyedOnlyForWhatASaveJournals)
{
    // Each journal holds entries that no save writes, followed after a NUL by the one valid delete
    // of Old.grp, so the valid entry is still obeyed after ignored ones.
    const struct
    {
        const char* what;
        std::string journal;
    } cases[] = {
        {"deleting the person file", std::string("DAddress.psn", 12)},
        {"deleting other files of the folder", std::string("Dnotes.txt\0DSave.journal\0D.grp\0D..\0", 35)},
        {"deleting outside the folder", std::string("D../outside.txt\0D/tmp\0", 22)},
        {"renaming other files", std::string("Rnotes.txt\0R.grp\0", 17)},
        {"unknown actions", std::string("XTeam.grp\0xAddress.psn\0", 23)},
    };
    const CString folder = CAddressBookFiles::GetFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.c_str());
        GivenBook({Person("A"), Person("B")}, {{"Team", {Member("B", 1)}}, {"Old", {Member("A", 0)}}});
        // Decoys in and beside the folder that only the ignored entries name.
        std::ofstream(folder + "/notes.txt") << "notes";
        std::ofstream(folder + "/notes.txt.new") << "new notes";
        std::ofstream(folder + "/.grp.new") << "x";
        std::ofstream(m_dir / "outside.txt") << "outside";
        // What a save journals still goes: here, removing Old.
        std::ofstream(folder + "/Save.journal", std::ios::binary) << c.journal + '\0' + "DOld.grp";

        CAddressBookFiles book;
        ASSERT_TRUE(book.Load());
        EXPECT_EQ(Names(book.m_persons), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(CAddressBookFiles::ListGroups(), std::vector<CString>{"Team"});
        EXPECT_TRUE(Exists(folder + "/notes.txt"));
        EXPECT_TRUE(Exists(folder + "/notes.txt.new"));
        EXPECT_TRUE(Exists(m_dir / "outside.txt"));
        // The journal is removed once Load has handled it.
        EXPECT_FALSE(Exists(folder + "/Save.journal"));
    }
}
