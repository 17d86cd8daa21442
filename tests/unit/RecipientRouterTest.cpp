/*
 * Tests CRecipientRouter, which turns the recipient text and the way it was picked into a Plan. A
 * Plan holds ordered deliveries by IP, computer name, e-mail or computer list, a flag for this
 * computer being among the recipients, and an optional history entry. MakeRouter gives each case a
 * fixed identity, a name lookup answering from the case's book, and the case's pick. Describe
 * flattens a plan into lines so a whole plan compares in one assertion. An address book, buddy or
 * network pick serves one Route, while a reply target serves every Route until ClearSelection.
 */
#include "appcore/RecipientRouter.h"
#include "contactscore/AddressBookFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Plan = CRecipientRouter::Plan;
using Delivery = CRecipientRouter::Delivery;

// This computer's identity: a recipient resolving to this IP or name yields no delivery and sets
// sentToSelf.
const char* const kOwnIP = "10.0.0.7";
const char* const kOwnName = "KIMPC";
// Lookup answers for a name the book lacks and for a duplicate name whose choice was cancelled;
// the latter makes Route send nothing.
const CString kNotFound = CAddressBookFiles::kNotFound;
const CString kCancelled = CAddressBookFiles::kCancelled;

// Every address gets a placeholder and only the one matching sendKind is set, so a delivery
// showing a placeholder would mean the router read the wrong field.
ADDRPERSON Person(const CString& name, int sendKind, const CString& address)
{
    ADDRPERSON person;
    person.SetName(name);
    person.sendKind = sendKind;
    person.SetIP("10.9.9.9");
    person.SetComputer("OTHERPC");
    person.SetEmail("other@mail.example");
    if (sendKind == kSendByIP)
        person.SetIP(address);
    else if (sendKind == kSendByComputer)
        person.SetComputer(address);
    else
        person.SetEmail(address);
    return person;
}

CStringList Computers(std::initializer_list<const char*> names)
{
    CStringList list;
    for (const char* name : names)
        list.AddTail(name);
    return list;
}

// A plan as one line per delivery: "ip 10.0.0.8", "name PC", "list A,B", "mail x@y".
std::vector<std::string> Describe(const Plan& plan)
{
    std::vector<std::string> lines;
    for (const Delivery& d : plan.deliveries) {
        switch (d.kind) {
        case Delivery::kByIP:
            lines.push_back("ip " + std::string(d.address));
            break;
        case Delivery::kByName:
            lines.push_back("name " + std::string(d.address));
            break;
        case Delivery::kByEMail:
            lines.push_back("mail " + std::string(d.address));
            break;
        case Delivery::kToComputerList: {
            std::string names;
            for (const CString& c : d.computers)
                names.append(names.empty() ? "" : ",").append(c);
            lines.push_back("list " + names);
            break;
        }
        }
    }
    return lines;
}

// How the recipient was picked before the send.
enum class Pick
{
    kTyped,
    kAddressBook,
    kBuddy,
    kReply,
    kNetwork,
};

// One routing scenario; the fields that its pick does not use stay empty.
struct Case
{
    const char* what;
    Pick pick;
    std::vector<ADDRPERSON> persons;     // kAddressBook
    std::vector<const char*> computers;  // kNetwork
    const char* target;                  // kBuddy and kReply: the address
    const char* text;                    // the recipient text at the send
    std::map<std::string, CString> book; // what the address book answers for a name
    std::vector<std::string> expected;
    // Whether the plan must report that this computer was among the recipients.
    bool self;
    const char* history; // null: no history entry
};

// Builds the router as the send window would before a send: identity, then lookup, then pick. The
// lookup copies the book by value, answers kNotFound for any name not in it and records each asked
// name in looked when given.
CRecipientRouter MakeRouter(const Case& c, std::vector<std::string>* looked = nullptr)
{
    CRecipientRouter router;
    router.SetIdentity(kOwnIP, kOwnName);
    router.SetNameLookup([book = c.book, looked](const CString& name) {
        if (looked)
            looked->push_back(name);
        const auto found = book.find(std::string(name));
        return found == book.end() ? kNotFound : found->second;
    });
    switch (c.pick) {
    case Pick::kTyped:
        break;
    case Pick::kAddressBook:
        router.SelectAddressBook(c.persons);
        break;
    case Pick::kBuddy:
        // A buddy is always picked under the name Mina; only its address comes from the case.
        router.SelectBuddy("Mina", c.target);
        break;
    case Pick::kReply:
        router.SetReplyTarget(c.target);
        break;
    case Pick::kNetwork: {
        CStringList list;
        for (const char* name : c.computers)
            list.AddTail(name);
        router.SelectNetwork(list);
        break;
    }
    }
    return router;
}

} // namespace

TEST(RecipientRouterTest, RecipientTextAndPickGiveTheDeliveriesInOrder)
{
    const ADDRPERSON lee = Person("Lee", kSendByIP, "10.0.0.8");
    const ADDRPERSON park = Person("Park", kSendByComputer, "PARKPC");
    const ADDRPERSON choi = Person("Choi", kSendByEmail, "choi@mail.example");
    const ADDRPERSON me = Person("Me", kSendByIP, kOwnIP);
    const ADDRPERSON myPc = Person("MyPc", kSendByComputer, kOwnName);
    ADDRPERSON none = Person("None", kSendByIP, "10.0.0.9");
    // Left with no usable way of sending, this person adds no delivery in the group case below,
    // while the other three keep list order.
    none.sendKind = kSendByName; // no default way of sending

    // Text with three dots is taken as an IP even with letters, text with @ as e-mail, and any
    // other text is looked up and, unknown, sent by computer name. This computer's own address or
    // name, typed or found by lookup, gives no delivery but sentToSelf. Several persons picked
    // with one name as the text send to the first person only. A group text, -(GROUP)- for persons
    // or -<GROUP>- for network computers, leaves no history entry. This computer held twice in a
    // group is skipped both times.
    const Case cases[] = {
        {"typed address", Pick::kTyped, {}, {}, "", "10.0.0.8", {}, {"ip 10.0.0.8"}, false, "10.0.0.8"},
        {"typed own address", Pick::kTyped, {}, {}, "", kOwnIP, {}, {}, true, kOwnIP},
        {"three dots with letters",
         Pick::kTyped,
         {},
         {},
         "",
         "a.b.c.d",
         {},
         {"ip a.b.c.d"},
         false,
         "a.b.c.d"},
        {"typed e-mail address",
         Pick::kTyped,
         {},
         {},
         "",
         "k.l@mail.ex.kr",
         {},
         {"mail k.l@mail.ex.kr"},
         false,
         "k.l@mail.ex.kr"},
        {"unknown name is a computer",
         Pick::kTyped,
         {},
         {},
         "",
         "NOSUCHPC",
         {},
         {"name NOSUCHPC"},
         false,
         "NOSUCHPC"},
        {"own computer name", Pick::kTyped, {}, {}, "", kOwnName, {}, {}, true, kOwnName},
        {"name found as an address",
         Pick::kTyped,
         {},
         {},
         "",
         "Lee",
         {{"Lee", "10.0.0.8"}},
         {"ip 10.0.0.8"},
         false,
         "Lee"},
        {"name found as own address", Pick::kTyped, {}, {}, "", "Me", {{"Me", kOwnIP}}, {}, true, "Me"},
        {"name found as e-mail",
         Pick::kTyped,
         {},
         {},
         "",
         "Choi",
         {{"Choi", "choi@mail.example"}},
         {"mail choi@mail.example"},
         false,
         "Choi"},
        {"name found as a computer",
         Pick::kTyped,
         {},
         {},
         "",
         "Park",
         {{"Park", "PARKPC"}},
         {"name PARKPC"},
         false,
         "Park"},
        {"name found as own computer", Pick::kTyped, {}, {}, "", "Kim", {{"Kim", kOwnName}}, {}, true, "Kim"},
        {"duplicate name cancelled",
         Pick::kTyped,
         {},
         {},
         "",
         "Lee",
         {{"Lee", kCancelled}},
         {},
         false,
         "Lee"},
        {"one person picked", Pick::kAddressBook, {lee}, {}, "", "Lee", {}, {"ip 10.0.0.8"}, false, "Lee"},
        {"first of several when the text is a name",
         Pick::kAddressBook,
         {park, lee},
         {},
         "",
         "Park",
         {},
         {"name PARKPC"},
         false,
         "Park"},
        {"a group in list order",
         Pick::kAddressBook,
         {lee, park, choi, none},
         {},
         "",
         "-(GROUP)-",
         {},
         {"ip 10.0.0.8", "name PARKPC", "mail choi@mail.example"},
         false,
         nullptr},
        {"a group holding this computer twice",
         Pick::kAddressBook,
         {me, lee, myPc},
         {},
         "",
         "-(GROUP)-",
         {},
         {"ip 10.0.0.8"},
         true,
         nullptr},
        {"buddy", Pick::kBuddy, {}, {}, "10.0.0.5", "Mina", {}, {"ip 10.0.0.5"}, false, "Mina"},
        {"reply", Pick::kReply, {}, {}, "10.0.0.6", "Lee", {}, {"ip 10.0.0.6"}, false, "Lee"},
        {"network group",
         Pick::kNetwork,
         {},
         {"APC", "BPC"},
         "",
         "-<GROUP>-",
         {},
         {"list APC,BPC"},
         false,
         nullptr},
        {"one computer of the network",
         Pick::kNetwork,
         {},
         {"APC"},
         "",
         "APC",
         {},
         {"name APC"},
         false,
         "APC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecipientRouter router = MakeRouter(c);
        const Plan plan = router.Route(c.text);
        EXPECT_EQ(Describe(plan), c.expected);
        EXPECT_EQ(plan.sentToSelf, c.self);
        // A null history means the plan carries no entry at all, which is not the same as an empty
        // one.
        if (c.history)
            EXPECT_EQ(plan.historyEntry, CString(c.history));
        else
            EXPECT_FALSE(plan.historyEntry.has_value());
    }
}

// Each case routes the same text twice, then once more after ClearSelection. The book answers
// nothing here, so a spent pick shows as the text sent by computer name.
TEST(RecipientRouterTest, PicksAreUsedOnceAndAReplyLastsUntilTheRecipientChanges)
{
    const struct
    {
        const char* what;
        Pick pick;
        const char* text;
        std::vector<std::string> first;
        std::vector<std::string> second; // the same text sent again
    } cases[] = {
        {"address book", Pick::kAddressBook, "Lee", {"ip 10.0.0.8"}, {"name Lee"}},
        {"buddy", Pick::kBuddy, "Mina", {"ip 10.0.0.5"}, {"name Mina"}},
        {"network", Pick::kNetwork, "-<GROUP>-", {"list APC,BPC"}, {"name -<GROUP>-"}},
        {"reply", Pick::kReply, "Lee", {"ip 10.0.0.6"}, {"ip 10.0.0.6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One setup serves all four picks; the person and the computers matter only to their own
        // pick.
        Case setup{c.what, c.pick, {Person("Lee", kSendByIP, "10.0.0.8")}, {"APC", "BPC"}, "", c.text, {}, {},
                   false,  nullptr};
        // Buddy and reply get different addresses, so each result shows which one routed.
        setup.target = c.pick == Pick::kBuddy ? "10.0.0.5" : "10.0.0.6";
        CRecipientRouter router = MakeRouter(setup);
        // Before any send the text counts as picked, or as network for a network pick.
        EXPECT_EQ(router.GetTextKind(),
                  c.pick == Pick::kNetwork ? CRecipientRouter::kNetwork : CRecipientRouter::kPicked);
        EXPECT_EQ(Describe(router.Route(c.text)), c.first);
        EXPECT_EQ(Describe(router.Route(c.text)), c.second);
        // ClearSelection drops every pick, the reply included, and the text routes as typed.
        router.ClearSelection();
        EXPECT_EQ(router.GetTextKind(), CRecipientRouter::kTyped);
        EXPECT_EQ(Describe(router.Route(c.text)), (std::vector<std::string>{"name " + std::string(c.text)}));
    }
}

// Each Select call returns the text to show: the lone name, -(GROUP)- for several persons, the
// computer name, -<GROUP>- for several computers, or empty for an empty selection, which also sets
// the text kind back to typed.
TEST(RecipientRouterTest, SelectionsGiveTheTextShownAndTheFirstPickWins)
{
    CRecipientRouter router;
    router.SetIdentity(kOwnIP, kOwnName);
    EXPECT_EQ(router.SelectAddressBook({Person("Lee", kSendByIP, "10.0.0.8")}), "Lee");
    EXPECT_EQ(router.SelectAddressBook(
                  {Person("Lee", kSendByIP, "10.0.0.8"), Person("Park", kSendByComputer, "PARKPC")}),
              "-(GROUP)-");
    EXPECT_EQ(router.SelectNetwork(Computers({"APC"})), "APC");
    EXPECT_EQ(router.SelectNetwork(Computers({"APC", "BPC"})), "-<GROUP>-");
    EXPECT_EQ(router.GetTextKind(), CRecipientRouter::kNetwork);
    EXPECT_EQ(router.SelectNetwork(CStringList()), "");
    EXPECT_EQ(router.GetTextKind(), CRecipientRouter::kTyped);
    EXPECT_EQ(router.SelectAddressBook({}), "");
    EXPECT_EQ(router.GetTextKind(), CRecipientRouter::kTyped);

    // A buddy picked after any other pick replaces it: the next send goes to
    // the buddy, once, and the one after is sent as typed.
    const std::vector<std::pair<const char*, std::function<void()>>> earlier = {
        {"one person", [&] { router.SelectAddressBook({Person("Lee", kSendByIP, "10.0.0.8")}); }},
        {"a group",
         [&] {
             router.SelectAddressBook(
                 {Person("Lee", kSendByIP, "10.0.0.8"), Person("Park", kSendByComputer, "PARKPC")});
         }},
        {"computers on the network",
         [&] {
             router.SelectNetwork(Computers({"APC", "BPC"}));
         }},
        {"a reply", [&] { router.SetReplyTarget("10.0.0.6"); }},
        {"another buddy", [&] { router.SelectBuddy("Kim", "10.0.0.7"); }},
    };
    // The lookup always misses, so a spent buddy pick shows as "name Mina".
    router.SetNameLookup([](const CString&) { return CString(CAddressBookFiles::kNotFound); });
    // The router carries over between rounds, so each earlier pick is made on top of what the
    // previous round left, the spent buddy among it.
    for (const auto& [what, pick] : earlier) {
        SCOPED_TRACE(what);
        pick();
        router.SelectBuddy("Mina", "10.0.0.5");
        EXPECT_TRUE(router.IsBuddySelected());
        EXPECT_EQ(router.GetTextKind(), CRecipientRouter::kPicked);
        EXPECT_EQ(Describe(router.Route("Mina")), (std::vector<std::string>{"ip 10.0.0.5"}));
        // The first Route spends the buddy pick.
        EXPECT_FALSE(router.IsBuddySelected());
        EXPECT_EQ(Describe(router.Route("Mina")), (std::vector<std::string>{"name Mina"}));
    }

    // An empty text sends nothing and keeps the pick.
    router.SetReplyTarget("10.0.0.6");
    const Plan empty = router.Route("");
    EXPECT_TRUE(empty.deliveries.empty());
    EXPECT_EQ(Describe(router.Route("Lee")), (std::vector<std::string>{"ip 10.0.0.6"}));
}

// Texts shaped as an IP or e-mail address skip the lookup. Only Lee and KIMPC are asked for, KIMPC
// even though it is this computer's own name.
TEST(RecipientRouterTest, TypedNamesAreLookedUpOnlyWhenTheyAreNoAddress)
{
    const Case c{"", Pick::kTyped, {}, {}, "", "", {{"Lee", "10.0.0.8"}}, {}, false, nullptr};
    std::vector<std::string> looked;
    CRecipientRouter router = MakeRouter(c, &looked);
    router.Route("10.0.0.8");
    router.Route("a@b.c");
    router.Route("Lee");
    router.Route("KIMPC");
    EXPECT_EQ(looked, (std::vector<std::string>{"Lee", "KIMPC"}));

    // A mail-only plan counts no sends and one mail recipient, kept exactly as typed.
    const Plan plan = router.Route("x.y@mail.example");
    EXPECT_EQ(plan.GetSendCount(), 0);
    EXPECT_EQ(plan.GetMailCount(), 1);
    ASSERT_EQ(plan.GetMailRecipients().GetCount(), 1);
    EXPECT_EQ(plan.GetMailRecipients().GetHead(), "x.y@mail.example");
}
