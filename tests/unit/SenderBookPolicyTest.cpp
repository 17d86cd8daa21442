/*
 * Tests how CSenderBookPolicy handles the sender of a received message against the address book:
 * already in the book, append, or ask because the name or the address is known with another
 * counterpart. Decide compares against a given list of persons. DecideFromBook and Append work on
 * the book files in a program directory of the test's own. Unnamed senders are stored under the
 * name Unknown, reached by computer name and matched by address alone.
 */
#include "tests/support/TempDir.h"

#include "appcore/SenderBookPolicy.h"
#include "contactscore/AddressBookFiles.h"
#include "core/ProgramDirectory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Policy = CSenderBookPolicy;

// Persons built as the book stores a named buddy and an unnamed sender.
ADDRPERSON Named(const CString& name, const CString& ip)
{
    return CAddressBookFiles::MakeBuddyPerson(name, ip);
}

ADDRPERSON Unnamed(const CString& computer, const CString& ip)
{
    return CAddressBookFiles::MakeSenderPerson("", computer, ip);
}

} // namespace

TEST(SenderBookPolicyTest, DecisionFollowsTheNameAndTheAddressInTheBook)
{
    // dave and erin are named, NONAME is an unnamed sender, and nobody has an empty address.
    const std::vector<ADDRPERSON> book = {Named("dave", "10.0.0.4"), Named("erin", "10.0.0.5"),
                                          Unnamed("NONAME", "10.0.0.3"), Named("nobody", "")};
    // When the name matches one person and the address another, the name decides (kAskSameName).
    // An unnamed sender matches any unnamed entry at its address whatever its computer, but a
    // named person's address gives kAskSameAddress.
    const struct
    {
        const char* what;
        Policy::Sender sender;
        Policy::Decision expected;
    } cases[] = {
        {"same name and address", {"dave", "DAVEPC", "10.0.0.4"}, Policy::kAlreadyInBook},
        {"new name and address", {"gina", "GINAPC", "10.0.0.6"}, Policy::kAppend},
        {"address known under another name", {"frank", "FRANKPC", "10.0.0.5"}, Policy::kAskSameAddress},
        {"name known with another address", {"dave", "DAVEPC", "10.0.0.9"}, Policy::kAskSameName},
        {"name of one, address of another", {"dave", "DAVEPC", "10.0.0.5"}, Policy::kAskSameName},
        {"unnamed sender found again as Unknown", {"", "NONAME", "10.0.0.3"}, Policy::kAlreadyInBook},
        {"unnamed sender from another computer at its address",
         {"", "OTHER", "10.0.0.3"},
         Policy::kAlreadyInBook},
        {"second unnamed sender at another address", {"", "ANOTHER", "10.0.0.8"}, Policy::kAppend},
        {"unnamed sender at a named person's address", {"", "DAVEPC", "10.0.0.4"}, Policy::kAskSameAddress},
        {"a sender named Unknown is a name like any", {"Unknown", "X", "10.0.0.8"}, Policy::kAskSameName},
        {"an empty address is never looked for", {"gina", "GINAPC", ""}, Policy::kAppend},
        {"name and empty address as in the book", {"nobody", "NB", ""}, Policy::kAlreadyInBook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Policy::Decide(c.sender, book), c.expected);
    }
    // With an empty book even dave at his usual address is appended.
    EXPECT_EQ(Policy::Decide({"dave", "DAVEPC", "10.0.0.4"}, {}), Policy::kAppend) << "an empty book";
}

// A program directory of the test's own, also the current directory (record
// files compact through a file there).
class SenderBookPolicyFileTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so m_dir exists before the environment value and the
    // current directory point at it.
    SenderBookPolicyFileTest() : m_config("TANDEMWISP_CONFIG", m_dir.Path().c_str()), m_cwd(m_dir.Path())
    {
        SetProgramDirectory(m_dir.Path());
    }
    // Resets the program directory so later tests do not use this temporary one.
    ~SenderBookPolicyFileTest() override { SetProgramDirectory(""); }

    // What the received window does with a sender when every question is answered OK.
    static void AddSender(const Policy::Sender& sender)
    {
        // Appends only a sender not already in the book, and the append must succeed.
        if (Policy::DecideFromBook(sender) != Policy::kAlreadyInBook) {
            ASSERT_TRUE(Policy::Append(sender));
        }
    }

    TempDir m_dir;
    ScopedEnv m_config;
    ScopedCurrentDir m_cwd;
};

TEST_F(SenderBookPolicyFileTest, UnnamedSendersAreAddedOncePerAddress)
{
    EXPECT_EQ(Policy::DecideFromBook({"", "NONAME", "10.0.0.3"}), Policy::kAppend) << "no book yet";
    // Three adds of the same unnamed sender leave one entry.
    for (int i = 0; i < 3; ++i)
        AddSender({"", "NONAME", "10.0.0.3"});
    // Another unnamed sender at another address is another person.
    EXPECT_EQ(Policy::DecideFromBook({"", "OTHERPC", "10.0.0.8"}), Policy::kAppend);
    AddSender({"", "OTHERPC", "10.0.0.8"});
    AddSender({"", "OTHERPC", "10.0.0.8"});

    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    // Five adds in all leave two entries, one per address.
    ASSERT_EQ(persons.size(), 2u);
    for (const ADDRPERSON& person : persons) {
        EXPECT_EQ(person.GetName(), "Unknown");
        EXPECT_EQ(person.sendKind, kSendByComputer);
        // Unnamed senders are marked to be reached by computer name, not by address.
        EXPECT_EQ(person.checkIP, 0);
        EXPECT_EQ(person.checkComputer, 1);
    }
    EXPECT_EQ(persons[0].GetComputer(), "NONAME");
    EXPECT_EQ(persons[0].GetIP(), "10.0.0.3");
    EXPECT_EQ(persons[1].GetComputer(), "OTHERPC");
    EXPECT_EQ(persons[1].GetIP(), "10.0.0.8");

    // A named sender is reached by its address.
    AddSender({"gina", "GINAPC", "10.0.0.6"});
    // Three persons, not five, show that ReadPersons refills the list rather than adding to it.
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    ASSERT_EQ(persons.size(), 3u);
    EXPECT_EQ(persons[2].GetName(), "gina");
    EXPECT_EQ(persons[2].sendKind, kSendByIP);
    EXPECT_EQ(persons[2].checkIP, 1);
    EXPECT_EQ(Policy::DecideFromBook({"gina", "GINAPC", "10.0.0.6"}), Policy::kAlreadyInBook);
}
