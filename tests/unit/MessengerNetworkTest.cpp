// The messenger over real sockets, as another copy meets it: datagrams from
// plain sockets of its peers on 127.0.0.171 and 127.0.0.172 reach its
// endpoints, its answers reach them back, texts by computer name come through
// its mailslot, its e-mails reach an SMTP server, and files go both ways over
// TCP. What it decides is tested over the fake network in MessengerTest.cpp;
// these few cases show that the real endpoints carry it.
#include "appcore/PopupPacket.h"
#include "appcore/WspSettings.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageQueue.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"
#include "transfercore/TransferMessages.h"

#include "MessengerEventLog.h"
#include "SmtpServer.h"
#include "tests/support/UdpPeer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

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
// answers and tags. The messenger takes pop-ups and tags on that port of its own.
constexpr unsigned short kTagPort = 7872;
// After the answer awaited, a short quiet means no more are coming.
constexpr std::chrono::milliseconds kQuiet{150};

class MessengerNetworkTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The messenger takes its transports' messages through Qt's event loop.
        static int argc = 1;
        static char name[] = "messenger_network_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            s_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() { s_application.reset(); }

    MessengerNetworkTest()
    {
        m_settings.m_strFullName = "Kim";
        Open();
    }
    ~MessengerNetworkTest() override { m_messenger->RemoveListener(&m_events); }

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

// A pop-up that asks for a receipt, sent from a real socket: the receipt goes
// back to that socket's address, and the message is kept.
TEST_F(MessengerNetworkTest, APopupFromARealPeerIsConfirmedToItsAddress)
{
    ASSERT_TRUE(m_peer.Bound());
    m_peer.SendTo(kOwnIP, kTagPort, Packet("CF: 0 ").c_str());
    ASSERT_TRUE(Eventually([&] { return m_messenger->GetReceivedList().GetCount() == 1; }));
    EXPECT_EQ(m_peer.Receive(), "<{[TAG]}>CF:Kim");
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"received network"});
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
TEST_F(MessengerNetworkTest, AMailslotMessageCutShortIsShownButNotConfirmed)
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

// One e-mail goes at a time: those given while one is being sent wait their
// turn and then go, in order, each with its own recipients.
TEST_F(MessengerNetworkTest, EmailsGivenWhileOneIsBeingSentWaitTheirTurn)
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
TEST_F(MessengerNetworkTest, AFileOfferGoesToThoseConnectedOnceAnotherSaysItCannotCome)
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
    m_peer.SendTo(kOwnIP, kTagPort, "<{[TAG]}>CT:127.0.0.171");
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
TEST_F(MessengerNetworkTest, TwoOffersOfOneSenderUnderOneIdEachBringTheirOwnFiles)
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

    const auto send = [&](const CString& text) { m_peer.SendTo(kOwnIP, kTagPort, text.c_str()); };
    send(OfferPacket("First", "one"));
    ASSERT_TRUE(Eventually([&] { return received.GetCount() == 1; }));
    ASSERT_TRUE(offer(firstFile));
    send("<{[TAG]}>SC:" + id);
    CWSPMessageData* first = received.GetAt(0);
    ASSERT_TRUE(Eventually([&] {
        return m_messenger->IsReceivingFiles(*first) || first->GetState() == CWSPMessageData::kFilesEnded;
    }));
    // The second message comes while the first one's files do: it waits.
    send(OfferPacket("Second", "two"));
    ASSERT_TRUE(Eventually([&] { return received.GetCount() == 2; }));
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
    send("<{[TAG]}>SC:" + id);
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
