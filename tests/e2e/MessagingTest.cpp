// Two real copies of the program exchange pop-up messages on 127.0.0.2 and
// 127.0.0.3, each with its own settings and program folders, driven through
// their test control FIFOs: composing and sending, receipts, the password of
// a private message, the message boxes on disk, the receive modes, sending by
// computer name and through the address book, where the automatic answers
// go and how many, and which receipts count (a copy on 127.0.0.100 with three
// peers on 127.0.0.101 to 127.0.0.103 and a plain socket on 127.0.0.104).
#include "ControlledCopy.h"

#include "appcore/CannedTexts.h"
#include "appcore/MessageBoxFiles.h"
#include "contactscore/AddressBookFiles.h"
#include "core/ProgramDirectory.h"
#include "platform/base/String.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using e2e::Copy;
using e2e::StartsWith;

namespace {

const char* const kTagMarker = "<{[TAG]}>";

// The messages of a box on disk, as "who|title|body".
std::vector<std::string> ReadBox(const std::string& home, CMessageBoxFiles::Box box)
{
    SetProgramDirectory(home.c_str());
    CMessageBoxFiles files(box);
    std::vector<BOXRECORD> records;
    std::vector<std::string> messages;
    if (!files.ReadIndex(records))
        return messages;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        BOXRECORD record;
        CString body;
        if (files.ReadMessage(i, record, body))
            messages.push_back(std::string(record.GetWho()) + "|" + std::string(record.GetTitle()) + "|" +
                               std::string(body));
    }
    return messages;
}

void AddPerson(const std::string& home, const char* name, std::int32_t kind, const char* address)
{
    SetProgramDirectory(home.c_str());
    ADDRPERSON person;
    person.SetName(name);
    person.sendKind = kind;
    if (kind == kSendByIP)
        person.SetIP(address);
    else
        person.SetComputer(address);
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(person));
}

// A peer's pop-ups and tags go to port 7872, where a plain UDP socket of the
// test also reads the copy's answers.
constexpr unsigned short kTagPort = 7872;

// The user-state menu's commands (CWspDlg::ID_STATE_NORMAL ...), picked by
// number through the program's test control.
constexpr int kStateNormal = 32848;
constexpr int kAutoReply = 32784;
constexpr int kStateDeny = 32846;
constexpr int kStateHide = 32847;

// A pop-up packet as a peer writes it: header flags, the address the header
// names (none when empty) and a title.
std::string PacketText(const std::string& flags, const std::string& ip, const std::string& title,
                       const std::string& body = "body")
{
    return "[{<TI:101010 PI:" + ip + "@101010 " + flags + (ip.empty() ? "" : "IP:" + ip + " ") +
           "CN:PEER US:Peer TL: " + std::to_string(title.size()) + " MT:" + title +
           " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]" + body;
}

// One mailslot datagram holding a whole text: id, packet count 1, index 1,
// then the body {name length, text length (2 bytes, little-endian), name, text}.
std::string MailslotDatagram(unsigned char id, const std::string& name, const std::string& text)
{
    std::string datagram{static_cast<char>(id),
                         1,
                         1,
                         static_cast<char>(name.size()),
                         static_cast<char>(text.size() & 0xFF),
                         static_cast<char>(text.size() >> 8)};
    return datagram + name + text;
}

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class MessagingTest : public ::testing::Test
{
protected:
    TempDir m_dir;
};

} // namespace

TEST_F(MessagingTest, PrivateMessageReachesTheOtherCopyWithReceiptColoursAndBoxes)
{
    Copy kim(m_dir.Path().c_str(), "127.0.0.2", "E2E-KIM", "Kim", "127.0.0.3");
    Copy lee(m_dir.Path().c_str(), "127.0.0.3", "E2E-LEE", "Lee", "127.0.0.2");
    ASSERT_TRUE(kim.Start(TW_PROGRAM)) << kim.Process().Transcript();
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();

    kim.Command("private pw7");
    kim.Send("127.0.0.3", "Lunch", "At noon?\\nThe usual place.");
    const auto records = lee.WaitFor("record ", 1);
    ASSERT_EQ(records.size(), 1u) << lee.Process().Transcript();
    const std::string& r = records[0];
    EXPECT_NE(r.find("title=Lunch|text=At noon?\\nThe usual place.|from=Kim|computer=E2E-KIM|ip=127.0.0.2"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("|locked=1|files=0|tf=10 20 30|tb=200 210 220|xf=40 50 60|xb=230 240 250|auto=0"),
              std::string::npos)
        << r;

    // The receipt names the recipient in the sender's confirm window.
    const auto receipts = kim.WaitFor("confirm ", 1);
    ASSERT_EQ(receipts.size(), 1u) << kim.Process().Transcript();
    EXPECT_TRUE(StartsWith(receipts[0], "confirm Lee has got the message. (")) << receipts[0];
    // One id for the send, the one the recipient received.
    const auto id = kim.Lines("messageid ");
    ASSERT_EQ(id.size(), 1u);
    EXPECT_EQ(r.find("|id=" + id[0].substr(10) + "|") != std::string::npos, true) << r << " " << id[0];

    // The sent box holds it; the window was cleared.
    EXPECT_EQ(ReadBox(kim.Home(), CMessageBoxFiles::sentBox),
              std::vector<std::string>{"127.0.0.3|Lunch|At noon?\nThe usual place."});

    // The received window opened with it.
    EXPECT_EQ(lee.Lines("window visible=1").size(), 1u);
    // Locked until the password is typed; then shown in the sender's colours.
    lee.Command("reveal");
    ASSERT_TRUE(lee.WaitForModal("CPasswordDlg")) << lee.Process().Transcript();
    lee.Command("modal pw7");
    lee.Command("modal-ok");
    const auto shown = lee.WaitFor("shown title=Lunch", 1);
    ASSERT_EQ(shown.size(), 1u) << lee.Process().Transcript();
    EXPECT_EQ(shown[0], "shown title=Lunch|text=10 20 30|background=200 210 220");
    const auto body = lee.Lines("shown body=");
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0], "shown body=At noon?\\nThe usual place.|text=40 50 60|background=230 240 250");

    // Stored, the message leaves the received list; the box is read only then,
    // so that this reader never creates the files the copy is about to write.
    lee.Command("store");
    ASSERT_EQ(lee.WaitFor("received 0", 1).size(), 1u) << lee.Process().Transcript();
    const std::vector<std::string> received = ReadBox(lee.Home(), CMessageBoxFiles::receivedBox);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "Kim|Lunch|At noon?\nThe usual place.");

    // To its own address: nothing sent, nothing stored.
    kim.Send("127.0.0.2", "Self", "to me");
    kim.Send("127.0.0.3", "After", "second");
    ASSERT_EQ(lee.WaitFor("record title=After", 1).size(), 1u);
    EXPECT_EQ(lee.Lines("record title=Self").size(), 0u);
    kim.Dump(); // the send that reached Lee has ended, its box written
    EXPECT_EQ(ReadBox(kim.Home(), CMessageBoxFiles::sentBox).size(), 2u);

    EXPECT_EQ(kim.Close(), 0) << kim.Process().Transcript();
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
}

TEST_F(MessagingTest, ReceiveModesAgainstHeaderFlags)
{
    Copy lee(m_dir.Path().c_str(), "127.0.0.3", "E2E-LEE", "Lee", "127.0.0.60");
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();
    CUdpPeer peer("127.0.0.60", kTagPort);
    ASSERT_TRUE(peer.Bound());
    lee.Command("autoreply Away|Back soon");

    const std::string looks = "TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]";
    const auto packet = [&](const std::string& flags, const std::string& ip, const std::string& title) {
        return "[{<TI:101010 PI:127.0.0.60@101010 " + flags + (ip.empty() ? "" : "IP:" + ip + " ") +
               "CN:PEER US:Peer TL: " + std::to_string(title.size()) + " MT:" + title + " " + looks + "body";
    };
    const struct
    {
        int mode;
        const char* flags;
        bool withIP;
        bool shown;
        std::vector<std::string> answers; // tag codes, or "auto" for an automatic reply
    } cases[] = {
        {1, "CF: 0 ", true, true, {"CF"}},
        {1, "FA: 0 ", true, true, {"CA:Lee{@}127.0.0.3"}},
        {1, "AR: 0 ", true, true, {}},
        {1, "CF: 0 FA: 0 ", false, true, {}}, // no address: no answer at all
        {2, "CF: 0 ", true, true, {"CF", "auto"}},
        {2, "CF: 0 AR: 0 ", true, true, {"CF"}},
        {2, "", false, true, {}},
        {3, "CF: 0 FA: 0 ", true, false, {}},
        {4, "CF: 0 FA: 0 ", true, true, {"CA:Lee{@}127.0.0.3"}},
        {4, "AR: 0 ", true, true, {}},
    };
    std::size_t shownCount = 0;
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row);
        const std::string title = "row" + std::to_string(row++);
        ASSERT_TRUE(lee.SetMode(c.mode));
        const long long taken = lee.PopupsTaken();
        peer.SendTo("127.0.0.3", kTagPort, packet(c.flags, c.withIP ? "127.0.0.60" : "", title));
        // The mode may change once the row's message was taken, shown or not.
        ASSERT_TRUE(lee.Until([&] { return lee.PopupsTaken() > taken; })) << lee.Process().Transcript();
        if (c.shown) {
            ASSERT_EQ(lee.WaitFor("record title=" + title + "|", 1).size(), 1u);
        }
        // A receipt asked for in normal mode closes the row: whatever the row
        // answered arrives before it.
        ASSERT_TRUE(lee.SetMode(1));
        peer.SendTo("127.0.0.3", kTagPort, packet("CF: 0 ", "127.0.0.60", "end" + title));
        // Everything up to the closing receipt: as many receipts as the row
        // asked for, and one more.
        const auto expectedReceipts = std::count(c.answers.begin(), c.answers.end(), "CF");
        std::vector<std::string> answers;
        while (std::count(answers.begin(), answers.end(), "CF") <= expectedReceipts) {
            const auto got = peer.Receive();
            ASSERT_TRUE(got) << "no closing receipt";
            if (StartsWith(*got, kTagMarker))
                answers.push_back(*got == std::string(kTagMarker) + "CF:Lee" ? "CF" : got->substr(9));
            else if (got->find("AR: 0") != std::string::npos && got->find("MT:Away") != std::string::npos &&
                     got->find(">}]Back soon") != std::string::npos)
                answers.push_back("auto");
            else
                answers.push_back("?" + *got);
        }
        answers.pop_back();
        EXPECT_EQ(answers, c.answers);
        shownCount += (c.shown ? 1 : 0) + 1;
        EXPECT_EQ(lee.WaitFor("record ", shownCount).size(), shownCount);
        EXPECT_EQ(lee.Lines("record title=" + title + "|").size(), c.shown ? 1u : 0u);
    }
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
}

TEST_F(MessagingTest, TwoCopiesInAutoReplyAnswerEachOtherOnce)
{
    Copy kim(m_dir.Path().c_str(), "127.0.0.2", "E2E-KIM", "Kim", "127.0.0.3");
    Copy lee(m_dir.Path().c_str(), "127.0.0.3", "E2E-LEE", "Lee", "127.0.0.2");
    ASSERT_TRUE(kim.Start(TW_PROGRAM)) << kim.Process().Transcript();
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();
    kim.Command("autoreply Kim away|later");
    ASSERT_TRUE(kim.SetMode(2));
    lee.Command("autoreply Lee away|tomorrow");
    ASSERT_TRUE(lee.SetMode(2));

    kim.Send("127.0.0.3", "Hello", "anyone?");
    const auto atKim = kim.WaitFor("record ", 1);
    ASSERT_EQ(atKim.size(), 1u) << kim.Process().Transcript();
    EXPECT_NE(atKim[0].find("title=Lee away|text=tomorrow|from=Lee"), std::string::npos) << atKim[0];
    EXPECT_NE(atKim[0].find("|auto=1"), std::string::npos);
    // Kim's auto reply did not overwrite the id of the message Kim sent.
    const auto atLee = lee.Lines("record ");
    ASSERT_EQ(atLee.size(), 1u);
    const auto id = kim.Lines("messageid ");
    ASSERT_EQ(id.size(), 1u);
    EXPECT_NE(atLee[0].find("|id=" + id[0].substr(10) + "|"), std::string::npos) << atLee[0] << id[0];

    // A closing message from Lee: had Kim answered the auto reply, that answer
    // would have reached Lee before it.
    ASSERT_TRUE(lee.SetMode(1));
    ASSERT_TRUE(kim.SetMode(1));
    kim.Send("127.0.0.3", "Closing", "x");
    ASSERT_EQ(lee.WaitFor("record ", 2).size(), 2u);
    EXPECT_EQ(lee.Lines("record ").size(), 2u);
    EXPECT_EQ(kim.Lines("record ").size(), 1u);
    EXPECT_EQ(kim.Close(), 0) << kim.Process().Transcript();
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
}

TEST_F(MessagingTest, NamesGoByMailslotOrByTheAddressBooksDefaultWay)
{
    Copy kim(m_dir.Path().c_str(), "127.0.0.2", "E2E-KIM", "Kim", "127.0.0.3");
    Copy lee(m_dir.Path().c_str(), "127.0.0.3", "E2E-LEE", "Lee", "127.0.0.2");
    AddPerson(kim.Home(), "Lee", kSendByIP, "127.0.0.3");
    AddPerson(kim.Home(), "Leeco", kSendByComputer, "E2E-LEE");
    AddPerson(kim.Home(), "Park", kSendByIP, "127.0.0.62");
    AddPerson(kim.Home(), "Park", kSendByIP, "127.0.0.3");
    ASSERT_TRUE(kim.Start(TW_PROGRAM)) << kim.Process().Transcript();
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();

    // Not in the address book: the computer of that name, through its mailslot.
    kim.Send("E2E-LEE", "ByName", "mailslot");
    ASSERT_EQ(lee.WaitFor("record title=ByName|", 1).size(), 1u) << lee.Process().Transcript();
    // In the address book: by its default way, an address or a computer name.
    kim.Send("Lee", "ByBook", "udp");
    ASSERT_EQ(lee.WaitFor("record title=ByBook|", 1).size(), 1u);
    kim.Send("Leeco", "ByBookName", "mailslot");
    ASSERT_EQ(lee.WaitFor("record title=ByBookName|", 1).size(), 1u);

    // Found twice: the chooser asks; Cancel sends nothing, the second row reaches Lee.
    kim.Command("title Twice");
    kim.Command("body cancelled");
    kim.Command("recipient Park");
    kim.Command("return");
    ASSERT_TRUE(kim.WaitForModal("CSelectDuplicatedPerson")) << kim.Process().Transcript();
    kim.Command("modal-cancel");
    EXPECT_TRUE(kim.WaitFor("modal ", 0).empty());
    kim.Command("title Chosen");
    kim.Command("body picked");
    kim.Command("recipient Park");
    kim.Command("send");
    ASSERT_TRUE(kim.WaitForModal("CSelectDuplicatedPerson"));
    kim.Command("modal-row 1");
    kim.Command("modal-ok");
    ASSERT_EQ(lee.WaitFor("record title=Chosen|", 1).size(), 1u);
    EXPECT_EQ(lee.Lines("record title=Twice|").size(), 0u);

    // Computers picked by browsing the network go by mailslot, each of them.
    kim.Command("network E2E-LEE,E2E-NOBODY");
    kim.Command("title ToList");
    kim.Command("body list");
    kim.Command("send");
    ASSERT_EQ(lee.WaitFor("record title=ToList|", 1).size(), 1u);

    // Its own computer name: nothing goes out.
    kim.Send("E2E-KIM", "Self", "me");
    kim.Send("E2E-LEE", "Last", "x");
    ASSERT_EQ(lee.WaitFor("record title=Last|", 1).size(), 1u);
    EXPECT_EQ(lee.Lines("record title=Self|").size(), 0u);
    EXPECT_EQ(kim.Close(), 0) << kim.Process().Transcript();
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
}

// A hostile peer on 127.0.0.187 names a third machine, 127.0.0.188, in its
// packets: the answers go to the machine that sent, the third gets nothing,
// and the received window still shows the address the header names.
TEST_F(MessagingTest, AnswersGoToTheMachineThatSentNotToTheAddressThePacketNames)
{
    Copy lee(m_dir.Path().c_str(), "127.0.0.186", "E2E-LEE", "Lee", "127.0.0.187");
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();
    CUdpPeer sender("127.0.0.187", kTagPort);
    CUdpPeer third("127.0.0.188", kTagPort);
    ASSERT_TRUE(sender.Bound());
    ASSERT_TRUE(third.Bound());
    lee.Command("autoreply Away|Back soon");
    ASSERT_TRUE(lee.SetMode(2));
    const auto isAutoReply = [](const std::optional<std::string>& got) {
        return got && got->find("AR: 0") != std::string::npos &&
               got->find(">}]Back soon") != std::string::npos;
    };

    // By UDP: the receipt and the auto reply come back to the sender.
    sender.SendTo("127.0.0.186", kTagPort, PacketText("CF: 0 ", "127.0.0.188", "spoofed"));
    EXPECT_EQ(sender.Receive(), std::string(kTagMarker) + "CF:Lee");
    EXPECT_TRUE(isAutoReply(sender.Receive()));
    const auto records = lee.WaitFor("record title=spoofed|", 1);
    ASSERT_EQ(records.size(), 1u) << lee.Process().Transcript();
    EXPECT_NE(records[0].find("|ip=127.0.0.188|"), std::string::npos) << records[0];

    // By computer name (a mailslot datagram from the sender): the receipt
    // goes to the sender too; a second auto reply within the minute is held back.
    sender.SendTo("127.0.0.186", 7885,
                  MailslotDatagram(9, "HOSTILE", PacketText("CF: 0 ", "127.0.0.188", "byname")));
    EXPECT_EQ(sender.Receive(), std::string(kTagMarker) + "CF:Lee");
    ASSERT_EQ(lee.WaitFor("record title=byname|", 1).size(), 1u) << lee.Process().Transcript();
    // A closing receipt from a message without a name: had the auto reply
    // gone, it would have come before it.
    ASSERT_TRUE(lee.SetMode(1));
    sender.SendTo("127.0.0.186", kTagPort, PacketText("CF: 0 ", "127.0.0.187", "closing"));
    EXPECT_EQ(sender.Receive(), std::string(kTagMarker) + "CF:Lee");
    EXPECT_EQ(lee.Lines("held back answers=0 autoreplies=1").size(), 1u);

    // Answers on the loopback arrive as they are sent: nothing went to the third.
    EXPECT_FALSE(third.Receive(300ms));
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
    EXPECT_EQ(CountOf(lee.Process().Errors(), "tandemwisp: an auto reply to 127.0.0.187 was held back"), 1u)
        << lee.Process().Errors();
}

// A burst of pop-ups that all ask for a receipt, from one sender: at most
// twenty receipts a second go back, the rest are counted and said once.
TEST_F(MessagingTest, BurstOfReceiptRequestsFromOneSenderGetsAtMostTheLimitBack)
{
    constexpr int kBurst = 1000;
    Copy lee(m_dir.Path().c_str(), "127.0.0.186", "E2E-LEE", "Lee", "127.0.0.187");
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();
    CUdpPeer sender("127.0.0.187", kTagPort);
    CUdpPeer closer("127.0.0.189", kTagPort);
    ASSERT_TRUE(sender.Bound());
    ASSERT_TRUE(closer.Bound());

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBurst; ++i)
        sender.SendTo("127.0.0.186", kTagPort, PacketText("CF: 0 ", "127.0.0.187", StringFormat("b%d", i)));
    // The copy reads its port in order: once the closing sender has its
    // receipt, every message of the burst has been handled (or was lost on
    // the way), and its receipts are with the sender.
    // A burst may overflow the copy's receive buffer, the closing message
    // with it: it is sent again until it is answered.
    std::optional<std::string> closed;
    for (int tries = 0; tries < 180 && !closed; ++tries) {
        closer.SendTo("127.0.0.186", kTagPort, PacketText("CF: 0 ", "127.0.0.189", "closing"));
        closed = closer.Receive(1s);
    }
    ASSERT_EQ(closed, std::string(kTagMarker) + "CF:Lee") << lee.Process().Transcript();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::size_t receipts = 0;
    for (auto got = sender.Receive(0ms); got; got = sender.Receive(0ms)) {
        EXPECT_EQ(*got, std::string(kTagMarker) + "CF:Lee");
        ++receipts;
    }
    const auto heldBack = lee.Lines("held back answers=");
    ASSERT_EQ(heldBack.size(), 1u);
    const std::size_t held = std::stoul(heldBack[0].substr(std::string("held back answers=").size()));
    const std::size_t handled = lee.Lines("record title=b").size();

    // Every message of the burst that arrived was answered or held back.
    EXPECT_EQ(receipts + held, handled);
    EXPECT_GT(held, 0u);
    // At most twenty in any second of the time the burst took (the time is
    // only the bound's measure: a slower copy gets a looser bound, never a
    // failure).
    EXPECT_LE(receipts, 20 * (static_cast<std::size_t>(seconds) + 1)) << seconds << " s";
    EXPECT_GE(receipts, 20u);

    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
    EXPECT_EQ(CountOf(lee.Process().Errors(), "tandemwisp: automatic answers to 127.0.0.187 were held back"),
              1u)
        << lee.Process().Errors();
}

TEST_F(MessagingTest, ReceiptsCountOnlyFromTheRecipientsOfTheLatestSend)
{
    Copy kim(m_dir.Path().c_str(), "127.0.0.100", "E2E-KIM", "Kim", "127.0.0.101,127.0.0.102,127.0.0.103");
    Copy ann(m_dir.Path().c_str(), "127.0.0.101", "E2E-ANN", "Ann", "127.0.0.100");
    Copy bo(m_dir.Path().c_str(), "127.0.0.102", "E2E-BO", "Bo", "127.0.0.100");
    Copy cy(m_dir.Path().c_str(), "127.0.0.103", "E2E-CY", "Cy", "127.0.0.100");
    for (Copy* copy : {&kim, &ann, &bo, &cy})
        ASSERT_TRUE(copy->Start(TW_PROGRAM)) << copy->Process().Transcript();
    CUdpPeer stranger("127.0.0.104", kTagPort);
    ASSERT_TRUE(stranger.Bound());
    const std::string spoof = std::string(kTagMarker) + "CF:Mallory";

    // Three computers by name: the addresses they resolve to are the
    // recipients, and each receipt adds its line once.
    kim.Command("network E2E-ANN,E2E-BO,E2E-CY");
    kim.Command("title Three");
    kim.Command("body each");
    kim.Command("send");
    auto lines = kim.WaitFor("confirm ", 3);
    ASSERT_EQ(lines.size(), 3u) << kim.Process().Transcript();
    EXPECT_TRUE(StartsWith(lines[0], "confirm Ann has got the message. (")) << lines[0];
    EXPECT_TRUE(StartsWith(lines[1], "confirm Bo has got the message. (")) << lines[1];
    EXPECT_TRUE(StartsWith(lines[2], "confirm Cy has got the message. (")) << lines[2];

    // From an address the send did not go to: counted, no line.
    for (int i = 0; i < 3; ++i)
        stranger.SendTo("127.0.0.100", kTagPort, spoof);
    ASSERT_EQ(kim.WaitFor("receipts dropped 3", 1).size(), 1u) << kim.Process().Transcript();
    EXPECT_EQ(kim.Lines("confirm ").size(), 3u);

    // The next send, by address to one of them: only its receipt counts.
    kim.Send("127.0.0.101", "One", "only Ann");
    lines = kim.WaitFor("confirm ", 1);
    ASSERT_EQ(lines.size(), 1u) << kim.Process().Transcript();
    EXPECT_TRUE(StartsWith(lines[0], "confirm Ann has got the message. (")) << lines[0];
    stranger.SendTo("127.0.0.100", kTagPort, spoof);
    ASSERT_EQ(kim.WaitFor("receipts dropped 4", 1).size(), 1u);
    EXPECT_EQ(kim.Lines("confirm ").size(), 1u);
    // Bo and Cy got only the first message; Ann both.
    EXPECT_EQ(ann.WaitFor("record ", 2).size(), 2u);
    EXPECT_EQ(bo.Lines("record ").size(), 1u);

    for (Copy* copy : {&kim, &ann, &bo, &cy})
        EXPECT_EQ(copy->Close(), 0) << copy->Process().Transcript();
}

TEST_F(MessagingTest, TerminationSignalsEndTheProgramWhileADialogIsOpen)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Copy kim(m_dir.Path().c_str(), "127.0.0.2", signal == SIGTERM ? "E2E-KIM" : "E2E-KIM2", "Kim",
                 "127.0.0.3");
        AddPerson(kim.Home(), "Park", kSendByIP, "127.0.0.62");
        AddPerson(kim.Home(), "Park", kSendByIP, "127.0.0.63");
        ASSERT_TRUE(kim.Start(TW_PROGRAM)) << kim.Process().Transcript();
        const fs::path settings = fs::path(kim.Home()).parent_path() / "config" / "Tandemwisp.ini";

        // A name found twice in the address book: the chooser runs modally.
        kim.Command("title Twice");
        kim.Command("body waiting");
        kim.Command("recipient Park");
        kim.Command("return");
        ASSERT_TRUE(kim.WaitForModal("CSelectDuplicatedPerson")) << kim.Process().Transcript();

        kim.Process().Signal(signal);
        EXPECT_EQ(kim.Process().WaitForExit(2s), 0) << kim.Process().Transcript();
        // It ended as "&Close" does: the window's place was written.
        std::ifstream in(settings);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("[SendPos]"), std::string::npos) << text;
        EXPECT_EQ(kim.Process().CountLines("tandemwisp: box"), 0) << kim.Process().Transcript();
    }
}

TEST_F(MessagingTest, TheUserStateMenuChangesWhatTheCopyAnswers)
{
    Copy kim(m_dir.Path().c_str(), "127.0.0.2", "E2E-KIM", "Kim", "127.0.0.3");
    Copy lee(m_dir.Path().c_str(), "127.0.0.3", "E2E-LEE", "Lee", "127.0.0.2");
    // Lee's one auto-reply text, which the auto-reply chooser offers.
    SetProgramDirectory(lee.Home().c_str());
    AUTOTEXTREC away;
    away.SetSubject("Away");
    away.SetText("Back soon");
    int record = 0;
    ASSERT_TRUE(CCannedTexts(CCannedTexts::autoReply).Append(away, record));
    ASSERT_TRUE(kim.Start(TW_PROGRAM)) << kim.Process().Transcript();
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();

    // The user-state button, then an item of its menu, as the user picks them.
    const auto choose = [&](int command, int mode) {
        lee.Command("click 195");
        ASSERT_EQ(lee.WaitFor("menu open 4", 1).size(), 1u) << lee.Process().Transcript();
        lee.Command("pick " + std::to_string(command));
        ASSERT_EQ(lee.WaitFor("mode " + std::to_string(mode), 1).size(), 1u) << lee.Process().Transcript();
    };
    const auto receipts = [&] { return kim.Lines("confirm Lee has got the message.").size(); };

    choose(kStateNormal, 1);
    kim.Send("127.0.0.3", "Normal", "one");
    ASSERT_EQ(lee.WaitFor("record title=Normal|", 1).size(), 1u);
    EXPECT_EQ(kim.WaitFor("confirm Lee has got the message.", 1).size(), 1u);
    EXPECT_EQ(lee.Lines("autoreply |").size(), 1u) << "the menu's Normal empties the auto reply";

    // Auto reply: the chooser opens; its text is picked and taken with Ok.
    lee.Command("click 195");
    ASSERT_EQ(lee.WaitFor("menu open 4", 1).size(), 1u) << lee.Process().Transcript();
    lee.Command("pick " + std::to_string(kAutoReply));
    lee.Command("modal-row 0");
    lee.Command("modal-ok");
    ASSERT_EQ(lee.WaitFor("mode 2", 1).size(), 1u) << lee.Process().Transcript();
    kim.Send("127.0.0.3", "Asking", "two");
    const auto answer = kim.WaitFor("record title=Away|", 1);
    ASSERT_EQ(answer.size(), 1u) << kim.Process().Transcript();
    EXPECT_NE(answer[0].find("|text=Back soon|from=Lee|"), std::string::npos) << answer[0];
    EXPECT_NE(answer[0].find("|auto=1"), std::string::npos) << answer[0];
    EXPECT_EQ(lee.Lines("record title=Asking|").size(), 1u);
    EXPECT_EQ(kim.WaitFor("confirm Lee has got the message.", 1).size(), 1u);

    choose(kStateDeny, 3);
    const long long taken = lee.PopupsTaken();
    kim.Send("127.0.0.3", "Denied", "three");
    // Lee takes it while still denying.
    ASSERT_TRUE(lee.Until([&] { return lee.PopupsTaken() > taken; })) << lee.Process().Transcript();
    choose(kStateHide, 4);
    kim.Send("127.0.0.3", "Hidden", "four");
    ASSERT_EQ(lee.WaitFor("record title=Hidden|", 1).size(), 1u) << lee.Process().Transcript();
    EXPECT_EQ(lee.Lines("record title=Denied|").size(), 0u) << "a denied message leaves nothing";
    // A receipt goes out before the message shows, and Lee's own message to
    // Kim after it on the same way: by the time that one is in, a receipt for
    // the hidden one would be too.
    lee.Send("127.0.0.2", "Marker", "after the hidden one");
    ASSERT_EQ(kim.WaitFor("record title=Marker|", 1).size(), 1u) << kim.Process().Transcript();
    EXPECT_EQ(receipts(), 0u);
    choose(kStateNormal, 1);
    kim.Send("127.0.0.3", "Again", "five");
    ASSERT_EQ(lee.WaitFor("record title=Again|", 1).size(), 1u);
    EXPECT_EQ(kim.WaitFor("confirm Lee has got the message.", 1).size(), 1u);
    EXPECT_EQ(kim.Lines("record ").size(), 2u) << "only the auto reply and Lee's marker came to Kim";

    // The mode is not kept: the next start receives normally again.
    choose(kStateDeny, 3);
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();
    EXPECT_EQ(lee.Lines("mode 1").size(), 1u);
    kim.Send("127.0.0.3", "Restarted", "six");
    ASSERT_EQ(lee.WaitFor("record title=Restarted|", 1).size(), 1u) << lee.Process().Transcript();
    EXPECT_EQ(kim.Close(), 0) << kim.Process().Transcript();
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
}

TEST_F(MessagingTest, FailingFileOffersOpenNoModalBoxAndLeaveTheCopyAnswering)
{
    // Each offer names files and is started (SC) by its sender, but nothing
    // listens on that peer's file port: every reception fails at once.
    constexpr int kOffers = 400;
    Copy lee(m_dir.Path().c_str(), "127.0.0.3", "E2E-LEE", "Lee", "127.0.0.60");
    ASSERT_TRUE(lee.Start(TW_PROGRAM)) << lee.Process().Transcript();
    CUdpPeer mallory("127.0.0.63", kTagPort);
    CUdpPeer probe("127.0.0.60", kTagPort);
    ASSERT_TRUE(mallory.Bound());
    ASSERT_TRUE(probe.Bound());
    // The copy reads its port in order: once the probe has its receipt, what
    // was sent before it has been handled (or was lost on the way). It is
    // sent again until answered, as a burst may overflow the receive buffer.
    const auto probeAnswered = [&](const std::string& title) {
        std::optional<std::string> receipt;
        for (int tries = 0; tries < 60 && !receipt; ++tries) {
            probe.SendTo("127.0.0.3", kTagPort, PacketText("CF: 0 ", "127.0.0.60", title));
            receipt = probe.Receive(1s);
        }
        return receipt == std::string(kTagMarker) + "CF:Lee";
    };

    for (int k = 0; k < kOffers; ++k)
        mallory.SendTo("127.0.0.3", kTagPort,
                       "[{<PI:b" + std::to_string(k) + " FA: 0 IP:127.0.0.63 US:mallory MT:f" +
                           std::to_string(k) + ">}]x");
    ASSERT_TRUE(probeAnswered("offered")) << lee.Process().Transcript();
    const std::size_t offers = lee.Lines("record title=|text=x|from=mallory").size();
    ASSERT_GT(offers, 100u);
    for (int k = 0; k < kOffers; ++k)
        mallory.SendTo("127.0.0.3", kTagPort, std::string(kTagMarker) + "SC:b" + std::to_string(k));
    ASSERT_TRUE(probeAnswered("started")) << lee.Process().Transcript();

    // The failures are told in one notice that counts them, and no box waits
    // for a click.
    ASSERT_FALSE(lee.WaitFor("notice Connecting Error (", 1).empty()) << lee.Process().Transcript();
    EXPECT_TRUE(lee.Lines("modal ").empty());
    EXPECT_EQ(lee.Lines("notice ").size(), 1u);
    EXPECT_EQ(lee.Close(), 0) << lee.Process().Transcript();
}

// Messages the user has not read when the copy ends (a termination signal
// ends it as the tray's Close does) are there again at the next start, every
// field as it was. They stay kept until the next end, so a copy killed after
// that start still finds them.
TEST_F(MessagingTest, UnreadMessagesAreKeptForTheNextStart)
{
    Copy ida(m_dir.Path().c_str(), "127.0.0.190", "E2E-IDA", "Ida", "127.0.0.191");
    ASSERT_TRUE(ida.Start(TW_PROGRAM)) << ida.Process().Transcript();
    CUdpPeer sender("127.0.0.191", kTagPort);
    ASSERT_TRUE(sender.Bound());
    for (const std::string title : {"first", "second", "third"})
        sender.SendTo("127.0.0.190", kTagPort,
                      PacketText("CF: 0 ", "127.0.0.191", title, "body of " + title));
    const std::vector<std::string> before = ida.WaitFor("record ", 3);
    ASSERT_EQ(before.size(), 3u) << ida.Process().Transcript();
    EXPECT_EQ(ida.Close(), 0) << ida.Process().Transcript();

    ASSERT_TRUE(ida.Start(TW_PROGRAM)) << ida.Process().Transcript();
    EXPECT_EQ(ida.WaitFor("record ", 3), before);
    ida.Process().Signal(SIGKILL);
    ida.Process().WaitForExit();

    ASSERT_TRUE(ida.Start(TW_PROGRAM)) << ida.Process().Transcript();
    EXPECT_EQ(ida.WaitFor("record ", 3), before);
    EXPECT_EQ(ida.Close(), 0) << ida.Process().Transcript();
}

// The program's own road to the box: eight stored messages, their index file
// emptied, then a message stored from the received window. The eight bodies
// are kept aside whole and the user is told, rather than trimmed away.
TEST_F(MessagingTest, StoringBesideAnEmptiedIndexKeepsTheStoredBodies)
{
    Copy ida(m_dir.Path().c_str(), "127.0.0.192", "E2E-IDA2", "Ida", "127.0.0.193");
    SetProgramDirectory(ida.Home().c_str());
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(box.Store("who", "stored " + std::to_string(i), "date", "body " + std::to_string(i), 50));
    const std::string bodies = [&] {
        std::ifstream in(box.GetTextPath().c_str(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    std::ofstream(box.GetIndexPath().c_str(), std::ios::trunc);

    ASSERT_TRUE(ida.Start(TW_PROGRAM)) << ida.Process().Transcript();
    CUdpPeer sender("127.0.0.193", kTagPort);
    ASSERT_TRUE(sender.Bound());
    sender.SendTo("127.0.0.192", kTagPort, PacketText("", "127.0.0.193", "new"));
    ASSERT_EQ(ida.WaitFor("record title=new|", 1).size(), 1u) << ida.Process().Transcript();
    ida.Command("store");
    ASSERT_TRUE(ida.Process().WaitForLine("tandemwisp: stored new")) << ida.Process().Transcript();
    EXPECT_EQ(ida.Close(), 0) << ida.Process().Transcript();

    EXPECT_EQ(ida.Process().CountLines("tandemwisp: box The record file " + std::string(box.GetIndexPath()) +
                                       " is empty"),
              1)
        << ida.Process().Transcript();
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(ida.Home()))
        if (StartsWith(entry.path().filename().string(), "ReceiveText.wsd.damaged-"))
            aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bodies);
    EXPECT_EQ(ReadBox(ida.Home(), CMessageBoxFiles::receivedBox).size(), 1u);
}
