/*
 * Tests for the PopupPacket functions, which build a pop-up packet from a Sender and a
 * CWSPMessageData, parse it back into a Received record, classify address text, decide which
 * answers a receive mode allows, build and split control tags, and produce the time text of
 * message ids. The first tests round-trip a packet through BuildPacket and ParsePacket and compare
 * every field. Decide is fed hand-built Received values. The id tests fix the clock so that
 * NextIdSecond's choice of second can be checked case by case.
 */
#include "appcore/PopupPacket.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

using namespace PopupPacket;

namespace {

Sender Kim()
{
    // The order is IP, computer name, user name, then the four colour triples, matching the IP,
    // CN, US, TF, TB, XF and XB fields of the expected headers.
    return {"10.0.0.7", "KIMPC", "Kim Minsu", "1 2 3", "217 229 252", "0 0 0", "255 255 255"};
}

CWSPMessageData Message(const CString& title, const CString& text)
{
    CWSPMessageData msg;
    msg.SetTitle(title);
    msg.SetText(text);
    return msg;
}

} // namespace

TEST(PopupPacketTest, HeaderBytesFollowTheFieldOrderForEveryOptionCombination)
{
    // The header runs TI, PI, then the optional CF, FA and PW fields in that order, then the
    // identity, then TL and MT only for a non-empty title, then the colours and ">}]"; the body
    // follows unchanged.
    const CString identity = "IP:10.0.0.7 CN:KIMPC US:Kim Minsu ";
    const CString looks = "TF:1 2 3 TB:217 229 252 XF:0 0 0 XB:255 255 255>}]";
    const struct
    {
        bool confirm;
        bool files;
        const char* password; // null: not private
        const char* title;
        CString expected;
    } cases[] = {
        {false, false, nullptr, "Hi", "[{<TI:093015 PI:10.0.0.7@093015 " + identity + "TL: 2 MT:Hi " + looks},
        {true, false, nullptr, "Hi",
         "[{<TI:093015 PI:10.0.0.7@093015 CF: 0 " + identity + "TL: 2 MT:Hi " + looks},
        {false, true, nullptr, "Hi",
         "[{<TI:093015 PI:10.0.0.7@093015 FA: 0 " + identity + "TL: 2 MT:Hi " + looks},
        {false, false, "pw1", "Hi",
         "[{<TI:093015 PI:10.0.0.7@093015 PW:pw1 " + identity + "TL: 2 MT:Hi " + looks},
        {false, false, nullptr, "", "[{<TI:093015 PI:10.0.0.7@093015 " + identity + looks},
        {true, true, "", "A title: with colon and sixteen",
         "[{<TI:093015 PI:10.0.0.7@093015 CF: 0 FA: 0 PW: " + identity +
             "TL:1f MT:A title: with colon and sixteen " + looks},
    };
    // In the last case the title has 31 characters, so TL is "1f" (hex, padded to two with a
    // space, as " 2" for "Hi"), and its colon still parses back whole. An empty password still
    // writes "PW: " and locks the record.
    for (const auto& c : cases) {
        CWSPMessageData msg = Message(c.title, "Body\nline two");
        msg.SetHasFiles(c.files ? TRUE : FALSE);
        if (c.password)
            msg.SetPassword(c.password);
        const CString packet =
            BuildPacket(Kim(), "093015", MakeMessageId("10.0.0.7", "093015"), c.confirm, msg);
        // BuildPacket also stores the header, without the body, and the message id in msg itself.
        EXPECT_EQ(packet, c.expected + "Body\nline two") << c.title;
        EXPECT_EQ(msg.GetHeader(), c.expected);
        EXPECT_EQ(msg.GetMessageId(), "10.0.0.7@093015");

        // What the receiving copy reads back.
        const Received received = ParsePacket(packet);
        EXPECT_EQ(received.confirm, c.confirm);
        EXPECT_EQ(received.files, c.files);
        EXPECT_FALSE(received.autoReply);
        const CWSPMessageData& r = *received.record;
        EXPECT_EQ(r.GetTitle(), c.title);
        EXPECT_EQ(r.GetText(), "Body\nline two");
        EXPECT_EQ(r.GetMessageId(), "10.0.0.7@093015");
        EXPECT_EQ(r.GetTime(), "093015");
        EXPECT_EQ(r.GetSenderIP(), "10.0.0.7");
        EXPECT_EQ(r.GetComputerName(), "KIMPC");
        EXPECT_EQ(r.GetUserName(), "Kim Minsu");
        EXPECT_EQ(r.GetTF(), "1 2 3");
        EXPECT_EQ(r.GetTB(), "217 229 252");
        EXPECT_EQ(r.GetXF(), "0 0 0");
        EXPECT_EQ(r.GetXB(), "255 255 255");
        // A record is locked whenever a password was set, even an empty one.
        EXPECT_EQ(r.IsLocked(), c.password != nullptr);
        EXPECT_EQ(r.GetPassword(), c.password ? c.password : "");
        EXPECT_EQ(r.HasFiles(), c.files);
    }
}

TEST(PopupPacketTest, AutoReplyCarriesArAndNoReceiptFilesOrPassword)
{
    CWSPMessageData reply = Message("Away", "Back at three");
    const CString packet = BuildAutoReplyPacket(Kim(), "10.0.0.7@101010", reply);
    // An auto reply has no TI field, takes the given id as PI, and puts "AR: 0" right after it.
    EXPECT_EQ(packet, "[{<PI:10.0.0.7@101010 AR: 0 IP:10.0.0.7 CN:KIMPC US:Kim Minsu TL: 4 MT:Away "
                      "TF:1 2 3 TB:217 229 252 XF:0 0 0 XB:255 255 255>}]Back at three");
    const Received received = ParsePacket(packet);
    EXPECT_TRUE(received.autoReply);
    EXPECT_FALSE(received.confirm);
    EXPECT_EQ(received.record->GetText(), "Back at three");

    CWSPMessageData untitled = Message("", "");
    // With an empty title and text, TL and MT are left out and nothing follows ">}]".
    EXPECT_EQ(BuildAutoReplyPacket(Kim(), "x@1", untitled),
              "[{<PI:x@1 AR: 0 IP:10.0.0.7 CN:KIMPC US:Kim Minsu TF:1 2 3 TB:217 229 252 XF:0 0 0 XB:255 255 "
              "255>}]");
}

TEST(PopupPacketTest, TextWithoutHeaderIsShownWhole)
{
    // Text without the "[{<" header becomes the body as it stands, with every header field empty.
    const Received received = ParsePacket("hello there");
    EXPECT_EQ(received.record->GetText(), "hello there");
    EXPECT_EQ(received.record->GetHeader(), "");
    EXPECT_EQ(received.record->GetSenderIP(), "");
    EXPECT_FALSE(received.confirm);
}

// Four dot-separated parts count as an IP address even when they are not digits. An "@" needs a
// dot after it to be an e-mail address, and a leading dot makes plain text a name.
TEST(PopupPacketTest, AddressKinds)
{
    const struct
    {
        const char* text;
        int kind;
    } cases[] = {
        {"192.168.0.1", kIPAddress},
        {"a.b.c.d", kIPAddress},
        {"kim@mail.example.org", kEMailAddress},
        {"kim.lee@mail.example.org", kEMailAddress}, // three dots, still an e-mail address
        {"kim@example.org", kEMailAddress},
        {"kim@localhost", kName},
        {"server.local", kName},
        {"KIMPC", kName},
        {".1.2.3", kName},
        {"", kName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetAddressKind(c.text), c.kind) << c.text;
}

TEST(PopupPacketTest, ReceiveModesAgainstHeaderFlags)
{
    // Builds a Received with only the sender IP and the three header flags set, which is all
    // Decide is given here.
    const auto message = [](bool cf, bool fa, bool ar, const char* ip = "10.0.0.9") {
        Received r;
        r.record = std::make_unique<CWSPMessageData>();
        r.record->SetIp(ip);
        r.confirm = cf;
        r.files = fa;
        r.autoReply = ar;
        return r;
    };
    // kNormal grants a receipt for CF and a file receiver for FA. kAutoReply also answers, unless
    // the message is itself an auto reply. kDeny shows nothing, and kHide shows the message and
    // receives files but sends no receipt.
    const struct
    {
        int mode;
        bool cf, fa, ar;
        bool show, receipt, fileReceiver, autoReply;
    } cases[] = {
        {kNormal, true, true, false, true, true, true, false},
        {kNormal, false, false, false, true, false, false, false},
        {kAutoReply, true, false, false, true, true, false, true},
        {kAutoReply, false, false, true, true, false, false, false}, // an auto reply is never answered
        {kDeny, true, true, false, false, false, false, false},
        {kHide, true, true, false, true, false, true, false},
        {kHide, false, false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        const Answers a = Decide(c.mode, message(c.cf, c.fa, c.ar));
        EXPECT_EQ(a.show, c.show) << c.mode << c.cf << c.fa << c.ar;
        EXPECT_EQ(a.receipt, c.receipt) << c.mode << c.cf << c.fa << c.ar;
        EXPECT_EQ(a.fileReceiver, c.fileReceiver) << c.mode << c.cf << c.fa << c.ar;
        EXPECT_EQ(a.autoReply, c.autoReply) << c.mode << c.cf << c.fa << c.ar;
    }
    // Without the sender's address nothing goes back, whatever the header asks.
    const Answers none = Decide(kAutoReply, message(true, true, false, ""));
    EXPECT_TRUE(none.show);
    EXPECT_FALSE(none.receipt || none.fileReceiver || none.autoReply);
}

TEST(PopupPacketTest, ControlTagsSplitAtTheFirstSeparator)
{
    // A tag is "<{[TAG]}>" plus the code, ":" and the arguments, with a second argument joined by
    // "{@}".
    EXPECT_EQ(MakeTag("CF", "Kim"), "<{[TAG]}>CF:Kim");
    EXPECT_EQ(MakeTag("CA", "Kim", "10.0.0.7"), "<{[TAG]}>CA:Kim{@}10.0.0.7");

    // Text after the marker with no ":" is taken whole as the code, and text without the
    // "<{[TAG]}>" marker gives an empty code.
    Tag tag = ParseTag("<{[TAG]}>CF:");
    EXPECT_EQ(tag.code, "CF");
    EXPECT_EQ(tag.arguments, "");
    EXPECT_EQ(ParseTag("<{[TAG]}>C").code, "C");
    EXPECT_EQ(ParseTag("<{[NONE]}>").code, "");

    CString first, second;
    // Only the first "{@}" splits, so the rest of the arguments stays in second. With no
    // separator, first comes back empty.
    SplitArguments(ParseTag("<{[TAG]}>PR:Kim{@}10.0.0.7{@}x").arguments, first, second);
    EXPECT_EQ(first, "Kim");
    EXPECT_EQ(second, "10.0.0.7{@}x");
    SplitArguments(ParseTag("<{[TAG]}>CA:Kim").arguments, first, second);
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, ":Kim");
}

// A peer tells this copy's messages apart by their id alone: the time text of
// an id never repeats the one built before it, however fast messages follow
// each other, and it takes no wait for the clock.
TEST(PopupPacketTest, AMessageIdNeverRepeatsTheOneBuiltBeforeIt)
{
    // Five calls in a row, with no sleep between them, must each give six characters (HHMMSS)
    // differing from the call before.
    CString previous = MakeTimeText();
    for (int i = 0; i < 5; ++i) {
        const CString next = MakeTimeText();
        EXPECT_EQ(next.GetLength(), 6);
        EXPECT_NE(next, previous);
        previous = next;
    }
}

// NextIdSecond returns now unless that would repeat previousText or fall behind an id at most
// kMaxIdLead seconds ahead; then it returns one past the later of now and previous. For example,
// previous = now + 5 gives now + 6. Once the lead exceeds kMaxIdLead, the clock is taken as set
// back and now is used. An id from a day or a week before has the same HHMMSS text, so it gives
// now + 1.
TEST(PopupPacketTest, TheSecondOfANewIdFollowsTheClockUnlessThatRepeatsTheIdBefore)
{
    const std::time_t now = 1'800'000'000;
    // Formats a second as the six-digit time text that message ids carry.
    const auto text = [](std::time_t second) { return CTime(second).Format("%H%M%S"); };
    const struct
    {
        const char* what;
        std::time_t previous;
        CString previousText;
        std::time_t expected;
    } cases[] = {
        {"the first id", 0, "", now},
        {"the clock has moved on", now - 1, text(now - 1), now},
        {"within the same second", now, text(now), now + 1},
        {"ids ran ahead of the clock", now + 5, text(now + 5), now + 6},
        {"as far ahead as they may run", now + kMaxIdLead, text(now + kMaxIdLead), now + kMaxIdLead + 1},
        {"the clock was set back", now + kMaxIdLead + 1, text(now + kMaxIdLead + 1), now},
        {"the same time on the day before", now - 86400, text(now - 86400), now + 1},
        {"a week before", now - 7 * 86400, text(now - 7 * 86400), now + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NextIdSecond(now, c.previous, c.previousText), c.expected);
    }
}
