// The messenger as the windows see it, without any window: packets and tags
// handed to it as its transports hand them over, the answers that reach real
// sockets of its peers on 127.0.0.171 and 127.0.0.172, and the events it tells.
#include "messenger/Messenger.h"
#include "appcore/BuddyPresence.h"
#include "appcore/PopupPacket.h"
#include "appcore/WspSettings.h"
#include "messenger/MessengerEvents.h"
#include "platform/base/MessageQueue.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/TransferMessages.h"

#include "SmtpServer.h"
#include "tests/support/UdpPeer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kOwnIP = "127.0.0.170";
const char* const kPeer = "127.0.0.171";
const char* const kStranger = "127.0.0.172";

// A peer's datagrams arrive on port 7872 of its address: the messenger's
// answers and tags.
constexpr unsigned short kTagPort = 7872;
// Answers go out before the messenger's call returns, so they are on their way
// already: a short quiet means no more are coming.
constexpr std::chrono::milliseconds kQuiet{150};

// The events, one line each.
class CEventLog : public CMessengerEvents
{
public:
    void OnMessageReceived(bool fromNetwork) override { Add(fromNetwork ? "received network" : "received"); }
    void OnReceivedListFull() override { Add("full"); }
    void OnReceipt(const CString& name) override { Add("receipt " + name); }
    void OnChatRequested(const CString& name, const CString& address) override
    {
        Add("requested " + name + " " + address);
    }
    void OnChatAccepted(const CString& name, const CString& address) override
    {
        Add("accepted " + name + " " + address);
    }
    void OnChatBusy(const CString& name, const CString& address) override
    {
        Add("busy " + name + " " + address);
    }
    void OnChatRejected(const CString& name, const CString& address) override
    {
        Add("rejected " + name + " " + address);
    }
    void OnChatCancelled(const CString& address) override { Add("cancelled " + address); }
    void OnFileReceiverAnswered(const CString& name, const CString& address) override
    {
        Add("takes files " + name + " " + address);
    }
    void OnEmailError(const CString&) override { Add("mail error"); }
    void OnEmailEnd() override { Add("mail end"); }
    void OnFileSendClosed(int row, bool) override { Add(StringFormat("send closed %d", row)); }
    void OnFileSendComplete(int row) override { Add(StringFormat("send complete %d", row)); }
    void OnChatEnded(const CString& name, const CString& address) override
    {
        Add("ended " + name + " " + address);
    }

    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }

private:
    void Add(const CString& line) { m_lines.push_back(line); }
    std::vector<std::string> m_lines;
};

CString Packet(const CString& flags, const CString& title = "Hi")
{
    return "[{<TI:101010 PI:127.0.0.171@101010 " + flags +
           "IP:127.0.0.171 CN:PEER US:Peer TL: " + StringFormat("%d", title.GetLength()) + " MT:" + title +
           " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]body";
}

class MessengerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The messenger takes its transports' messages through Qt's event loop.
        static int argc = 1;
        static char name[] = "messenger_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            s_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() { s_application.reset(); }

    MessengerTest()
    {
        m_settings.m_strFullName = "Kim";
        Open();
    }
    ~MessengerTest() override { m_messenger->RemoveListener(&m_events); }

    // A messenger of its own: fresh limits, an empty list, a free chat.
    void Open()
    {
        if (m_messenger)
            m_messenger->RemoveListener(&m_events);
        m_messenger.reset();
        m_messenger = std::make_unique<CMessenger>();
        m_messenger->Open(m_settings, kOwnIP, "messengertest");
        m_messenger->AddListener(&m_events);
    }

    CWspSettings m_settings;
    CEventLog m_events;
    std::unique_ptr<CMessenger> m_messenger;
    CUdpPeer m_peer{kPeer, kTagPort};
    CUdpPeer m_stranger{kStranger, kTagPort};

private:
    static inline std::unique_ptr<QCoreApplication> s_application;
};

} // namespace

// What a received pop-up draws: always from the address its datagram came
// from, whatever the header names; the auto reply is a packet of its own.
TEST_F(MessengerTest, AnswersFollowTheReceiveModeAndTheHeader)
{
    ASSERT_TRUE(m_peer.Bound() && m_stranger.Bound());
    const std::string receipt = "<{[TAG]}>CF:Kim";
    const std::string fileAnswer = "<{[TAG]}>CA:Kim{@}127.0.0.170";
    const std::string autoReply = "auto reply";
    const struct Case
    {
        int mode;
        const char* flags;
        std::vector<std::string> answers;
        bool shown;
    } cases[] = {
        {PopupPacket::kNormal, "", {}, true},
        {PopupPacket::kNormal, "CF: 0 ", {receipt}, true},
        {PopupPacket::kNormal, "CF: 0 FA: 0 ", {receipt, fileAnswer}, true},
        {PopupPacket::kAutoReply, "CF: 0 ", {receipt, autoReply}, true},
        // An automatic reply is never answered by another.
        {PopupPacket::kAutoReply, "AR: 0 ", {}, true},
        {PopupPacket::kDeny, "CF: 0 FA: 0 ", {}, false},
        // Hidden: shown, but no receipt gives the copy away.
        {PopupPacket::kHide, "CF: 0 ", {}, true},
        {PopupPacket::kHide, "FA: 0 ", {fileAnswer}, true},
    };
    for (const Case& c : cases) {
        Open();
        m_messenger->SetReceiveMode(c.mode);
        m_messenger->OnPopupMessage(Packet(c.flags), kStranger);
        std::vector<std::string> got = m_stranger.Drain(kQuiet);
        for (std::string& text : got)
            if (text.rfind("[{<", 0) == 0 && text.find("AR:") != std::string::npos)
                text = autoReply;
        EXPECT_EQ(got, c.answers) << c.mode << " " << c.flags;
        EXPECT_TRUE(m_peer.Drain(kQuiet).empty()) << "never to the address the header names";
        EXPECT_EQ(m_messenger->GetReceivedList().GetCount(), c.shown ? 1 : 0) << c.mode << " " << c.flags;
        EXPECT_EQ(m_events.Take(),
                  c.shown ? std::vector<std::string>{"received"} : std::vector<std::string>{});
        EXPECT_EQ(m_messenger->GetPopupsReceived(), 1u);
    }
}

TEST_F(MessengerTest, AReceiptOfAnUnnamedUserNamesItsAddress)
{
    ASSERT_TRUE(m_peer.Bound());
    m_settings.m_strFullName.Empty();
    m_messenger->OnPopupMessage(Packet("CF: 0 "), kPeer);
    EXPECT_EQ(m_peer.Receive(), "<{[TAG]}>CF:127.0.0.170");
}

TEST_F(MessengerTest, AMessageTheFullListDropsIsNotAnsweredAndTheUserIsToldOnce)
{
    ASSERT_TRUE(m_peer.Bound());
    m_messenger->GetReceivedList().SetLimits(1, 1 << 20);
    m_messenger->OnPopupMessage(Packet("CF: 0 ", "kept"), kPeer);
    EXPECT_EQ(m_peer.Receive(), "<{[TAG]}>CF:Kim");
    for (const char* title : {"dropped", "dropped too"})
        m_messenger->OnPopupMessage(Packet("CF: 0 ", title), kPeer);
    EXPECT_TRUE(m_peer.Drain(kQuiet).empty()) << "the sender would be told it arrived";
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"received", "full"}));
    EXPECT_TRUE(m_messenger->WasReceivedFullTold());
    EXPECT_EQ(m_messenger->GetReceivedList().GetDroppedCount(), 2U);

    // The user makes room and the list fills anew: the next drop is told again.
    CReceivedList& list = m_messenger->GetReceivedList();
    ASSERT_TRUE(list.Remove(list.GetAt(0)));
    m_messenger->OnPopupMessage(Packet("", "kept again"), kPeer);
    m_messenger->OnPopupMessage(Packet("", "dropped again"), kPeer);
    m_messenger->OnPopupMessage(Packet("", "dropped once more"), kPeer);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"received", "full"}));
    EXPECT_EQ(list.GetDroppedCount(), 4U);
}

TEST_F(MessengerTest, AFullListStillTakesAndConfirmsAnotherSendersMessage)
{
    ASSERT_TRUE(m_peer.Bound() && m_stranger.Bound());
    m_messenger->GetReceivedList().SetLimits(3, 1 << 20);
    for (int i = 0; i < 10; ++i)
        m_messenger->OnPopupMessage(Packet("", StringFormat("junk%d", i)), kStranger);
    EXPECT_EQ(m_events.Take().back(), "full");
    m_messenger->OnPopupMessage(Packet("CF: 0 ", "honest"), kPeer);
    EXPECT_EQ(m_peer.Receive(), "<{[TAG]}>CF:Kim");
    const CReceivedList& list = m_messenger->GetReceivedList();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(2)->GetTitle(), "honest");
    EXPECT_EQ(list.GetCountFrom(kStranger), 2);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"received"}));
}

// A receipt means the message is kept: a host forging a new source address
// for each of 12,000 pop-ups fills the list, but never displaces a message
// already confirmed; a message for which there is no room then is dropped
// before any receipt goes out.
TEST_F(MessengerTest, ForgedSourceAddressesNeverDisplaceAConfirmedMessage)
{
    ASSERT_TRUE(m_peer.Bound());
    // The first message stays as the one shown; the honest one comes after it.
    m_messenger->OnPopupMessage(Packet("", "first"), "127.2.0.1");
    m_messenger->OnPopupMessage(Packet("CF: 0 ", "honest"), kPeer);
    EXPECT_EQ(m_peer.Receive(), "<{[TAG]}>CF:Kim");
    constexpr int kForged = 12000;
    for (int i = 0; i < kForged; ++i)
        m_messenger->OnPopupMessage(Packet("", "forged"), StringFormat("127.1.%d.%d", i / 250, i % 250 + 1));
    const CReceivedList& list = m_messenger->GetReceivedList();
    EXPECT_EQ(list.GetCount(), CReceivedList::kMaxMessages);
    EXPECT_EQ(list.GetCountFrom(kPeer), 1);
    EXPECT_EQ(list.GetAt(1)->GetTitle(), "honest");
    EXPECT_EQ(list.GetDroppedCount(),
              static_cast<std::uint64_t>(kForged - (CReceivedList::kMaxMessages - 2)));

    m_messenger->OnPopupMessage(Packet("CF: 0 ", "no room"), kPeer);
    EXPECT_TRUE(m_peer.Drain(kQuiet).empty()) << "a dropped message is never confirmed";
    EXPECT_EQ(list.GetCountFrom(kPeer), 1);
}

// Anyone can send a receipt: only the first from each recipient of the
// latest send counts; the rest are counted as dropped.
TEST_F(MessengerTest, ReceiptsCountOnceFromRecipientsOfTheLatestSend)
{
    m_messenger->BeginSend();
    m_messenger->SendPopupByIP(kPeer, Packet(""));
    const struct
    {
        const char* tag;
        const char* source;
        const char* event; // nullptr: none
    } steps[] = {
        {"<{[TAG]}>CF:Lee", kPeer, "receipt Lee"}, {"<{[TAG]}>cf:Lee", kPeer, nullptr},
        {"<{[TAG]}>ZZ:x", kPeer, nullptr},         {"<{[TAG]}>CF:Lee", kPeer, nullptr},
        {"<{[TAG]}>CF:Spoof", kStranger, nullptr}, {"<{[TAG]}>CF:Unknown", "", nullptr},
    };
    for (const auto& step : steps) {
        m_messenger->DispatchTag(step.tag, step.source);
        EXPECT_EQ(m_events.Take(),
                  step.event ? std::vector<std::string>{step.event} : std::vector<std::string>{})
            << step.tag << " from " << step.source;
    }
    EXPECT_EQ(m_messenger->GetReceiptMatcher().GetDropped(), 3u);

    // A new send: an answer to the one before no longer counts.
    m_messenger->BeginSend();
    m_messenger->SendPopupByIP(kStranger, Packet(""));
    m_messenger->DispatchTag("<{[TAG]}>CF:Lee", kPeer);
    m_messenger->DispatchTag("<{[TAG]}>CF:", kStranger);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"receipt "});
}

// The messenger's mailslot takes texts by computer name on this port.
constexpr unsigned short kMailslotPort = 7885;

// A text as a peer named PEER writes it to a mailslot: its body (name length,
// text length, name, text) cut into packets of 350 bytes behind a header of
// the message id, the packet count and the packet's index.
std::vector<std::string> MailslotPackets(std::uint8_t id, const CString& text)
{
    const std::string name = "PEER";
    std::string body{static_cast<char>(name.size()), static_cast<char>(text.size() & 0xFF),
                     static_cast<char>(text.size() >> 8)};
    body += name + text;
    const std::size_t count = (body.size() + 349) / 350;
    std::vector<std::string> packets;
    for (std::size_t i = 0; i < count; ++i)
        packets.push_back(
            std::string{static_cast<char>(id), static_cast<char>(count), static_cast<char>(i + 1)} +
            body.substr(i * 350, 350));
    return packets;
}

// A mailslot message whose last packet never comes is shown as far as it
// came (its header, which asks for a receipt, included), but no receipt tells
// its sender that it arrived; a whole one is confirmed.
TEST_F(MessengerTest, AMailslotMessageCutShortIsShownButNotConfirmed)
{
    ASSERT_TRUE(m_peer.Bound());
    const CReceivedList& received = m_messenger->GetReceivedList();
    for (const std::string& packet : MailslotPackets(1, Packet("CF: 0 ")))
        m_peer.SendTo(kOwnIP, kMailslotPort, packet);
    ASSERT_TRUE(Eventually([&] { return received.GetCount() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(m_peer.Drain(kQuiet), std::vector<std::string>{"<{[TAG]}>CF:Kim"});

    const std::vector<std::string> cut = MailslotPackets(2, Packet("CF: 0 ") + std::string(800, 'x'));
    ASSERT_EQ(cut.size(), 3u);
    m_peer.SendTo(kOwnIP, kMailslotPort, cut[0]);
    m_peer.SendTo(kOwnIP, kMailslotPort, cut[1]);
    ASSERT_TRUE(Eventually([&] { return received.GetCount() == 2; }, std::chrono::seconds(10)));
    EXPECT_GE(received.GetAt(1)->GetText().Find("[Incomplete message"), 0);
    EXPECT_TRUE(m_peer.Drain(kQuiet).empty());
}

// Only the recipients of the latest send answer its file offer: a file
// answer (CA) from anyone else would add a row to the file-send dialog, and
// the files would go to that stranger once the user confirms the rows.
TEST_F(MessengerTest, FileAnswersCountOnlyFromRecipientsOfTheLatestSend)
{
    m_messenger->BeginSend();
    m_messenger->SendPopupByIP(kPeer, Packet("FA: 0 "));
    const struct
    {
        const char* source;
        const char* event; // nullptr: none
    } steps[] = {
        {kStranger, nullptr},
        {"", nullptr},
        {kPeer, "takes files Lee 127.0.0.171"},
    };
    for (const auto& step : steps) {
        m_messenger->DispatchTag("<{[TAG]}>CA:Lee{@}127.0.0.171", step.source);
        EXPECT_EQ(m_events.Take(),
                  step.event ? std::vector<std::string>{step.event} : std::vector<std::string>{})
            << "from " << step.source;
    }

    // Its receipt taken, the recipient still answers the offer.
    m_messenger->DispatchTag("<{[TAG]}>CF:Lee", kPeer);
    m_messenger->DispatchTag("<{[TAG]}>CA:Lee{@}127.0.0.171", kPeer);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"receipt Lee", "takes files Lee 127.0.0.171"}));

    // A new send: a recipient of the one before is a stranger to it.
    m_messenger->BeginSend();
    m_messenger->SendPopupByIP(kStranger, Packet("FA: 0 "));
    m_messenger->DispatchTag("<{[TAG]}>CA:Lee{@}127.0.0.171", kPeer);
    m_messenger->DispatchTag("<{[TAG]}>CA:Eve{@}127.0.0.172", kStranger);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"takes files Eve 127.0.0.172"});
}

// The handshake, step by step: what this copy does or receives, the event it
// tells, the tag each peer gets, and whether private chat is busy after it.
TEST_F(MessengerTest, PrivateChatHandshakeActsOnlyOnItsPeer)
{
    ASSERT_TRUE(m_peer.Bound() && m_stranger.Bound());
    enum Kind
    {
        kTag,
        kRequest,
        kCancel,
        kAccept,
        kReject,
        kEnd
    };
    const struct Step
    {
        Kind kind;
        const char* text; // the tag, or the address of the command
        const char* source;
        std::vector<std::string> events;
        std::vector<std::string> toPeer;
        std::vector<std::string> toStranger;
        bool busy;
    } steps[] = {
        // Called by the peer; a second caller hears busy; only the caller withdraws.
        {kTag, "<{[TAG]}>PR:Bob{@}127.0.0.171", kPeer, {"requested Bob 127.0.0.171"}, {}, {}, true},
        {kTag, "<{[TAG]}>PR:Eve{@}127.0.0.172", kStranger, {}, {}, {"<{[TAG]}>PB:Kim{@}127.0.0.170"}, true},
        {kTag, "<{[TAG]}>PC:Eve", kStranger, {}, {}, {}, true},
        {kTag, "<{[TAG]}>PC:Bob", kPeer, {"cancelled 127.0.0.171"}, {}, {}, false},
        // Called again, and rejected.
        {kTag, "<{[TAG]}>PR:Bob{@}127.0.0.171", kPeer, {"requested Bob 127.0.0.171"}, {}, {}, true},
        {kReject, kPeer, "", {}, {"<{[TAG]}>PJ:Kim"}, {}, false},
        // Calling the peer: no second request; only the peer answers.
        {kRequest, kPeer, "", {}, {"<{[TAG]}>PR:Kim{@}127.0.0.170"}, {}, true},
        {kRequest, kStranger, "", {}, {}, {}, true},
        {kTag, "<{[TAG]}>PA:Eve{@}127.0.0.172", kStranger, {}, {}, {}, true},
        {kTag, "<{[TAG]}>PB:Bob{@}127.0.0.171", kPeer, {"busy Bob 127.0.0.171"}, {}, {}, true},
        {kTag, "<{[TAG]}>PJ:Bob", kPeer, {"rejected Bob 127.0.0.171"}, {}, {}, false},
        // Calling and withdrawing.
        {kRequest, kPeer, "", {}, {"<{[TAG]}>PR:Kim{@}127.0.0.170"}, {}, true},
        {kCancel, kPeer, "", {}, {"<{[TAG]}>PC:Kim"}, {}, false},
        // Calling, accepted, ended by a stranger (nothing) and by the peer.
        {kRequest, kPeer, "", {}, {"<{[TAG]}>PR:Kim{@}127.0.0.170"}, {}, true},
        {kTag, "<{[TAG]}>PA:Bob{@}127.0.0.171", kPeer, {"accepted Bob 127.0.0.171"}, {}, {}, true},
        {kTag, "<{[TAG]}>PE:Eve", kStranger, {}, {}, {}, true},
        {kTag, "<{[TAG]}>PE:Bob", kPeer, {"ended Bob 127.0.0.171"}, {}, {}, false},
        // Accepting a request, and ending the chat from this side.
        {kTag, "<{[TAG]}>PR:Bob{@}127.0.0.171", kPeer, {"requested Bob 127.0.0.171"}, {}, {}, true},
        {kAccept, kPeer, "", {}, {"<{[TAG]}>PA:Kim{@}127.0.0.170"}, {}, true},
        {kEnd, "", "", {}, {"<{[TAG]}>PE:Kim"}, {}, false},
        // A request from this copy's own address is no request.
        {kTag, "<{[TAG]}>PR:Me{@}127.0.0.170", kOwnIP, {}, {}, {}, false},
    };
    int number = 0;
    for (const Step& step : steps) {
        ++number;
        switch (step.kind) {
        case kTag:
            m_messenger->DispatchTag(step.text, step.source);
            break;
        case kRequest:
            m_messenger->RequestPrivateChat(step.text);
            break;
        case kCancel:
            m_messenger->CancelChatRequest(step.text);
            break;
        case kAccept:
            m_messenger->AcceptChatRequest(step.text);
            break;
        case kReject:
            m_messenger->RejectChatRequest(step.text);
            break;
        case kEnd:
            m_messenger->EndPrivateChat();
            break;
        }
        EXPECT_EQ(m_events.Take(), step.events) << "step " << number;
        EXPECT_EQ(m_peer.Drain(kQuiet), step.toPeer) << "step " << number;
        EXPECT_EQ(m_stranger.Drain(kQuiet), step.toStranger) << "step " << number;
        EXPECT_EQ(m_messenger->IsPrivateChatBusy(), step.busy) << "step " << number;
    }
}

// One e-mail goes at a time: those given while one is being sent wait their
// turn and then go, in order, each with its own recipients.
TEST_F(MessengerTest, EmailsGivenWhileOneIsBeingSentWaitTheirTurn)
{
    SmtpServer server;
    ASSERT_TRUE(server.Start());
    TempDir runtime; // the prepared messages go here
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.Path().c_str());
    m_settings.m_strSmtpServer = "127.0.0.170:2525";
    m_settings.m_strEMail = "kim@example.org";
    CStringList first;
    first.AddTail("first@example.org");
    CStringList second;
    second.AddTail("second@example.org");
    const CStringList none;
    ASSERT_TRUE(m_messenger->SendMail("one", "first body", first, none));
    ASSERT_TRUE(m_messenger->IsSendingMail());
    ASSERT_TRUE(m_messenger->SendMail("two", "second body", second, none));
    ASSERT_TRUE(m_messenger->SendMail("three", "third body", first, none));
    std::vector<std::string> events;
    const auto ended = [&] {
        for (std::string& line : m_events.Take())
            events.push_back(std::move(line));
        return std::count(events.begin(), events.end(), "mail end") == 3;
    };
    ASSERT_TRUE(Eventually(ended, std::chrono::seconds(60)));
    EXPECT_FALSE(m_messenger->IsSendingMail());

    const std::vector<std::pair<const char*, const char*>> expected = {
        {"rcpt=first@example.org\n", "body=first body\n"},
        {"rcpt=second@example.org\n", "body=second body\n"},
        {"rcpt=first@example.org\n", "body=third body\n"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string summary = server.Summary(static_cast<int>(i) + 1);
        EXPECT_NE(summary.find(expected[i].first), std::string::npos) << summary;
        EXPECT_NE(summary.find(expected[i].second), std::string::npos) << summary;
    }
    EXPECT_EQ(server.Count(), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "mail error"), 0);
}

// A recipient of a file offer that cannot come says so (CT): the offer stops
// waiting for it, the files go to the recipient that connected, and the row
// of the one that said so closes with nothing sent.
TEST_F(MessengerTest, AFileOfferGoesToThoseConnectedOnceAnotherSaysItCannotCome)
{
    ASSERT_TRUE(m_peer.Bound());
    ASSERT_TRUE(m_messenger->CanOfferFiles());
    TempDir dir;
    std::ofstream((dir.Path() + "/note.txt").c_str()) << "hello";
    std::filesystem::create_directory((dir.Path() + "/down").c_str());
    CStringList addresses;
    addresses.AddTail(kPeer);
    addresses.AddTail(kStranger);
    CStringList paths;
    paths.AddTail(dir.Path() + "/note.txt");
    CStringList names;
    names.AddTail("note.txt");
    ASSERT_TRUE(m_messenger->OfferFiles(addresses, paths, names, "ID-OFFER"));
    EXPECT_EQ(m_peer.Receive(), "<{[TAG]}>SC:ID-OFFER");

    CMessageQueue receiverEvents;
    CFTPClient receiver(&receiverEvents, "ID-OFFER");
    {
        // The address variable names this process's own address: it names
        // the recipient's while the receiver connects.
        ScopedEnv address("TANDEMWISP_ADDRESS", kStranger);
        receiver.Connect(kOwnIP, dir.Path() + "/down", kStranger);
        const std::optional<CUserMessage> connected = receiverEvents.Wait(std::chrono::seconds(10));
        ASSERT_TRUE(connected && connected->message == WM_FILE_RECEIVE_CONNECTED && connected->wParam == 0);
    }
    m_messenger->DispatchTag("<{[TAG]}>CT:127.0.0.171", kPeer);
    std::vector<std::string> events;
    const auto sent = [&] {
        for (std::string& line : m_events.Take())
            events.push_back(std::move(line));
        return receiver.IsDone() && std::count(events.begin(), events.end(), "send complete 1") == 1;
    };
    ASSERT_TRUE(Eventually(sent, std::chrono::seconds(30)));
    EXPECT_EQ(std::count(events.begin(), events.end(), "send closed 0"), 1);
    std::ifstream in((dir.Path() + "/down/note.txt").c_str());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
}

// A file port on address that takes connections (the system completes them
// without an accept) and sends nothing, so every reception from it stays open.
class SilentFilePort
{
public:
    explicit SilentFilePort(const char* address)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(kFileTransferPort);
        ::inet_pton(AF_INET, address, &at.sin_addr);
        m_listening =
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(m_fd, 64) == 0;
    }
    ~SilentFilePort() { ::close(m_fd); }
    SilentFilePort(const SilentFilePort&) = delete;
    SilentFilePort& operator=(const SilentFilePort&) = delete;
    bool Listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// A peer cannot make this copy open file connections without end: at most
// kMaxReceptions receptions run at once, and of them at most
// kMaxReceptionsPerSender from one address, so that one peer cannot take
// every place. A start beyond either is answered as a refused offer (CT) and
// starts nothing, and a place comes free when a reception ends.
TEST_F(MessengerTest, AtMostSoManyReceptionsRunInAllAndFromOneSender)
{
    static_assert(CMessenger::kMaxReceptions == 4 * CMessenger::kMaxReceptionsPerSender);
    const char* const senders[] = {kPeer, "127.0.0.173", "127.0.0.174", "127.0.0.175"};
    std::vector<std::unique_ptr<SilentFilePort>> ports;
    for (const char* address : {kPeer, kStranger, "127.0.0.173", "127.0.0.174", "127.0.0.175"}) {
        ports.push_back(std::make_unique<SilentFilePort>(address));
        ASSERT_TRUE(ports.back()->Listening()) << address;
    }
    ASSERT_TRUE(m_peer.Bound() && m_stranger.Bound());
    TempDir down;
    m_settings.m_strDownFolder = down.Path();

    // Messages with files: kMaxReceptionsPerSender + 1 from each sender, one
    // from the stranger.
    const auto id = [](const CString& sender, int i) {
        return StringFormat("%s@%d", sender.c_str(), 200000 + i);
    };
    const auto offer = [&](const CString& sender, int i) {
        m_messenger->OnPopupMessage("[{<TI:101010 PI:" + id(sender, i) + " FA: 0 IP:" + sender +
                                        " CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 TB:1 1 1 XF:2 2 2 "
                                        "XB:3 3 3>}]for you",
                                    sender);
    };
    for (const char* sender : senders)
        for (int i = 0; i <= CMessenger::kMaxReceptionsPerSender; ++i)
            offer(sender, i);
    offer(kStranger, 0);
    m_peer.Drain(kQuiet); // the file answers
    m_stranger.Drain(kQuiet);
    const auto start = [&](const CString& sender, int i) {
        m_messenger->DispatchTag("<{[TAG]}>SC:" + id(sender, i), sender);
        return m_messenger->IsReceivingFiles(id(sender, i));
    };

    // One sender: its share, then a refusal.
    for (int i = 0; i < CMessenger::kMaxReceptionsPerSender; ++i)
        EXPECT_TRUE(start(kPeer, i)) << i;
    EXPECT_TRUE(m_peer.Drain(kQuiet).empty());
    EXPECT_FALSE(start(kPeer, CMessenger::kMaxReceptionsPerSender));
    EXPECT_EQ(m_peer.Drain(kQuiet), (std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}));

    // Every place taken: another sender is refused, until one comes free.
    for (const char* sender : {"127.0.0.173", "127.0.0.174", "127.0.0.175"})
        for (int i = 0; i < CMessenger::kMaxReceptionsPerSender; ++i)
            EXPECT_TRUE(start(sender, i)) << sender << " " << i;
    EXPECT_FALSE(start(kStranger, 0));
    EXPECT_EQ(m_stranger.Drain(kQuiet), (std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}));
    const CReceivedList& received = m_messenger->GetReceivedList();
    for (int i = 0; i < received.GetCount(); ++i)
        if (received.GetAt(i)->GetMessageId() == id("127.0.0.173", 0))
            m_messenger->StopFileReception(*received.GetAt(i));
    EXPECT_FALSE(m_messenger->IsReceivingFiles(id("127.0.0.173", 0)));
    EXPECT_TRUE(start(kStranger, 0));
}

// A message id is what its sender wrote, and a stranger can write another
// peer's: the stranger's message with the same id, received first, neither
// keeps the peer from starting its files nor lets the stranger end them, and
// the files end up with the peer's message.
TEST_F(MessengerTest, AMessageIdAStrangerWroteTooLeavesTheFilesWithTheirSender)
{
    SilentFilePort port(kPeer);
    ASSERT_TRUE(port.Listening() && m_peer.Bound() && m_stranger.Bound());
    TempDir down;
    m_settings.m_strDownFolder = down.Path();
    const CString id = "127.0.0.171@300000";
    for (const char* sender : {kStranger, kPeer})
        m_messenger->OnPopupMessage("[{<TI:101010 PI:" + id +
                                        " FA: 0 IP:127.0.0.171 CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 "
                                        "TB:1 1 1 XF:2 2 2 XB:3 3 3>}]for you",
                                    sender);
    const CReceivedList& received = m_messenger->GetReceivedList();
    ASSERT_EQ(received.GetCount(), 2);

    m_messenger->DispatchTag("<{[TAG]}>SC:" + id, kPeer);
    EXPECT_TRUE(m_messenger->IsReceivingFiles(id));
    for (const char* code : {"SF", "EF"}) {
        m_messenger->DispatchTag(CString("<{[TAG]}>") + code + ":127.0.0.171", kStranger);
        EXPECT_TRUE(m_messenger->IsReceivingFiles(id)) << code;
    }
    m_messenger->DispatchTag("<{[TAG]}>SF:127.0.0.171", kPeer);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(id));
    EXPECT_NE(received.GetAt(0)->GetState(), CWSPMessageData::kFilesEnded) << "the stranger's message";
    EXPECT_EQ(received.GetAt(1)->GetState(), CWSPMessageData::kFilesEnded) << "the peer's message";
}

// A message sent to two names of this computer arrives twice with one id from
// one sender, and its files come once: both copies end with that reception,
// neither is left waiting for files.
TEST_F(MessengerTest, AMessageReceivedTwiceEndsBothCopiesWithItsOneReception)
{
    SilentFilePort port(kPeer);
    ASSERT_TRUE(port.Listening() && m_peer.Bound());
    TempDir down;
    m_settings.m_strDownFolder = down.Path();
    const CString id = "127.0.0.171@310000";
    const CString packet = "[{<TI:101010 PI:" + id +
                           " FA: 0 IP:127.0.0.171 CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 "
                           "TB:1 1 1 XF:2 2 2 XB:3 3 3>}]for you";
    m_messenger->OnPopupMessage(packet, kPeer);
    m_messenger->OnPopupMessage(packet, kPeer);
    // A message of another sender with the same id is not this one.
    m_messenger->OnPopupMessage(packet, kStranger);
    const CReceivedList& received = m_messenger->GetReceivedList();
    ASSERT_EQ(received.GetCount(), 3);

    m_messenger->DispatchTag("<{[TAG]}>SC:" + id, kPeer);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(id));
    m_messenger->DispatchTag("<{[TAG]}>SC:" + id, kPeer); // the second copy's start changes nothing
    m_messenger->DispatchTag("<{[TAG]}>SF:127.0.0.171", kPeer);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(id));
    EXPECT_EQ(received.GetAt(0)->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_EQ(received.GetAt(1)->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_NE(received.GetAt(2)->GetState(), CWSPMessageData::kFilesEnded) << "the stranger's message";
}

namespace {

// The messages a sender's file server posts here: not looked at.
class CIgnoredMessages : public CMessageTarget
{
public:
    void PostUserMessage(CUserMessage) override {}
};

// A message with files from kPeer under the id every test below shares (its
// sender's address and a time of day), told apart by its title and text.
CString OfferPacket(const CString& title, const CString& text)
{
    return "[{<TI:101010 PI:127.0.0.171@101010 FA: 0 IP:127.0.0.171 CN:PEER US:Peer TL: " +
           StringFormat("%d", title.GetLength()) + " MT:" + title +
           " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]" + text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// One sender's two messages with files under one id (sent within one second,
// or at the same time of day on two days): each message gets its own
// reception and its own files from a real file server on 127.0.0.171. The
// sender's second start is for its newer message, whose files come again.
TEST_F(MessengerTest, TwoOffersOfOneSenderUnderOneIdEachBringTheirOwnFiles)
{
    ASSERT_TRUE(m_peer.Bound());
    CIgnoredMessages ignored;
    std::unique_ptr<CFTPServer> server;
    {
        ScopedEnv address("TANDEMWISP_ADDRESS", kPeer);
        server = std::make_unique<CFTPServer>(&ignored, kPeer);
    }
    ASSERT_EQ(server->GetListenResult(), 0);
    server->SetPauses({std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                       std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    TempDir dir;
    m_settings.m_strDownFolder = dir.Path() + "/down";
    std::filesystem::create_directory(m_settings.m_strDownFolder.c_str());
    const std::string firstFile = dir.Path() + "/first.txt";
    const std::string secondFile = dir.Path() + "/second.txt";
    std::ofstream(firstFile) << "for the first";
    std::ofstream(secondFile) << "for the second";
    const auto offer = [&](const std::string& path) {
        CStringList to;
        to.AddTail(kOwnIP);
        CStringList paths;
        paths.AddTail(path.c_str());
        CStringList names;
        names.AddTail("note.txt");
        return server->Offer(to, paths, names);
    };
    const CString id = "127.0.0.171@101010";
    const CReceivedList& received = m_messenger->GetReceivedList();

    m_messenger->OnPopupMessage(OfferPacket("First", "one"), kPeer);
    ASSERT_TRUE(offer(firstFile));
    m_messenger->DispatchTag("<{[TAG]}>SC:" + id, kPeer);
    CWSPMessageData* first = received.GetAt(0);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*first));
    // The second message comes while the first one's files do: it waits.
    m_messenger->OnPopupMessage(OfferPacket("Second", "two"), kPeer);
    CWSPMessageData* second = received.GetAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*second));

    ASSERT_TRUE(Eventually([&] { return first->GetState() == CWSPMessageData::kFilesEnded; },
                           std::chrono::seconds(20)));
    ASSERT_EQ(first->GetFileNames().GetCount(), 1);
    EXPECT_EQ(first->GetFileNames().GetAt(0), "note.txt");
    EXPECT_EQ(second->GetState(), CWSPMessageData::kFilesPending)
        << "the first message's files ended the second";
    EXPECT_TRUE(second->GetFileNames().IsEmpty());

    // The sender's next offer under the same id is the second message's.
    ASSERT_TRUE(offer(secondFile));
    m_messenger->DispatchTag("<{[TAG]}>SC:" + id, kPeer);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*second));
    ASSERT_TRUE(Eventually([&] { return second->GetState() == CWSPMessageData::kFilesEnded; },
                           std::chrono::seconds(20)));
    ASSERT_EQ(second->GetFileNames().GetCount(), 1);
    const CString secondName = second->GetFileNames().GetAt(0);
    EXPECT_EQ(secondName, "note (2).txt");
    EXPECT_EQ(ReadFile(m_settings.m_strDownFolder.c_str() + std::string("/note.txt")), "for the first");
    EXPECT_EQ(ReadFile(m_settings.m_strDownFolder.c_str() + std::string("/") + secondName.c_str()),
              "for the second");
    // Each message keeps its own list, so removing one's files leaves the other's.
    EXPECT_EQ(first->GetFileNames().GetCount(), 1);
    EXPECT_EQ(first->GetIndex(), 1);
    EXPECT_EQ(second->GetIndex(), 1);
}

// A start for a message whose files already came (or stopped) is answered as
// a refused offer, so that its sender does not hold the files back from its
// other recipients until its grace period is over. A start for one that is
// still receiving changes nothing.
TEST_F(MessengerTest, AStartForAMessageWhoseFilesEndedIsRefused)
{
    SilentFilePort port(kPeer);
    ASSERT_TRUE(port.Listening() && m_peer.Bound());
    TempDir down;
    m_settings.m_strDownFolder = down.Path();
    const CString start = "<{[TAG]}>SC:127.0.0.171@101010";
    m_messenger->OnPopupMessage(OfferPacket("Files", "for you"), kPeer);
    m_peer.Drain(kQuiet); // the file answer
    CWSPMessageData* record = m_messenger->GetReceivedList().GetAt(0);

    m_messenger->DispatchTag(start, kPeer);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*record));
    m_messenger->DispatchTag(start, kPeer);
    EXPECT_TRUE(m_peer.Drain(kQuiet).empty());
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*record));

    m_messenger->StopFileReception(*record);
    ASSERT_EQ(record->GetState(), CWSPMessageData::kFilesEnded);
    m_messenger->DispatchTag(start, kPeer);
    EXPECT_EQ(m_peer.Drain(kQuiet), (std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}));
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*record));
    // A start for a message this copy does not hold is still ignored.
    m_messenger->DispatchTag("<{[TAG]}>SC:127.0.0.171@121212", kPeer);
    EXPECT_TRUE(m_peer.Drain(kQuiet).empty());
}

// Two receptions of one sender under one id: stopping one, by the user or
// by the sender, leaves the other running; a message received twice still
// shares its one reception.
TEST_F(MessengerTest, StoppingOneOfTwoMessagesOfOneIdLeavesTheOtherReceiving)
{
    SilentFilePort port(kPeer);
    ASSERT_TRUE(port.Listening() && m_peer.Bound());
    TempDir down;
    m_settings.m_strDownFolder = down.Path();
    const CString start = "<{[TAG]}>SC:127.0.0.171@101010";
    m_messenger->OnPopupMessage(OfferPacket("First", "one"), kPeer);
    m_messenger->OnPopupMessage(OfferPacket("Second", "two"), kPeer);
    m_messenger->OnPopupMessage(OfferPacket("Second", "two"), kPeer); // the second, received twice
    m_peer.Drain(kQuiet);
    const CReceivedList& received = m_messenger->GetReceivedList();
    ASSERT_EQ(received.GetCount(), 3);
    CWSPMessageData* first = received.GetAt(0);
    CWSPMessageData* second = received.GetAt(1);
    CWSPMessageData* again = received.GetAt(2);

    // The newest message waiting is started first, with its other copy.
    m_messenger->DispatchTag(start, kPeer);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*first));
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*second));
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*again));
    m_messenger->DispatchTag(start, kPeer);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*first));

    m_messenger->StopFileReception(*first);
    EXPECT_EQ(first->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*second));
    EXPECT_EQ(second->GetState(), CWSPMessageData::kFilesPending);

    m_messenger->DispatchTag("<{[TAG]}>SF:127.0.0.171", kPeer);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*second));
    EXPECT_EQ(second->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_EQ(again->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_FALSE(m_messenger->IsReceivingFiles("127.0.0.171@101010"));
}

// Every answer a datagram draws shares the per-address limit of the receipts:
// a busy answer to a chat request and a presence answer to a buddy poll.
TEST_F(MessengerTest, BusyAndPresenceAnswersToABurstGoThroughTheLimit)
{
    constexpr int kBurst = 200;
    CUdpPeer peerBuddy(kPeer, 7892);
    ASSERT_TRUE(m_peer.Bound() && m_stranger.Bound() && peerBuddy.Bound());
    m_messenger->DispatchTag("<{[TAG]}>PR:Bob{@}127.0.0.171", kPeer);
    ASSERT_TRUE(m_messenger->IsPrivateChatBusy());
    m_events.Take();

    const struct
    {
        const char* name;
        std::function<void()> ask;
        CUdpPeer* answers;
    } kinds[] = {
        {"busy", [&] { m_messenger->DispatchTag("<{[TAG]}>PR:Eve{@}127.0.0.172", kStranger); }, &m_stranger},
        {"presence", [&] { m_messenger->OnBuddyDatagram(CBuddyPresence::MakeQuery(kPeer), kPeer); },
         &peerBuddy},
    };
    std::uint64_t heldBefore = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (int i = 0; i < kBurst; ++i)
            kind.ask();
        const std::size_t answered = kind.answers->Drain(kQuiet).size();
        const std::uint64_t held =
            m_messenger->GetAnswerLimiter().GetHeldBack(CAnswerLimiter::kAnswer) - heldBefore;
        heldBefore += held;
        EXPECT_GT(held, 0u);
        EXPECT_GE(answered, 1u);
        EXPECT_EQ(answered + held, static_cast<std::size_t>(kBurst));
    }
    EXPECT_TRUE(m_events.Take().empty());
}
