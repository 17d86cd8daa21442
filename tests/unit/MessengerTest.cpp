// The messenger as the windows see it, without any window and without a
// socket: packets and tags handed to it through a fake network as its
// endpoints hand them over, the answers it sends (recorded as they go), and
// the events it tells. Its real endpoints are exercised in
// MessengerNetworkTest.cpp.
#include "messenger/Messenger.h"
#include "appcore/BuddyPresence.h"
#include "appcore/PopupPacket.h"
#include "appcore/RecipientRouter.h"
#include "appcore/WspSettings.h"
#include "core/WSPChatTag.h"
#include "messenger/MessengerEvents.h"
#include "messenger/PrivateChatLines.h"
#include "transfercore/TransferMessages.h"

#include "MessengerEventLog.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeMessengerNetwork.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Road = CMessengerNetwork::Road;

const char* const kOwnIP = "127.0.0.170";
const char* const kPeer = "127.0.0.171";
const char* const kStranger = "127.0.0.172";

class MessengerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The messenger is a user-message target, which lives beside Qt's event loop.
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

    // A messenger of its own on a network of its own: fresh limits, an empty
    // list, a free chat, nothing sent yet.
    void Open()
    {
        if (m_messenger)
            m_messenger->RemoveListener(&m_events);
        m_messenger.reset();
        m_network = std::make_unique<CFakeMessengerNetwork>();
        m_messenger = std::make_unique<CMessenger>(*m_network);
        m_messenger->Open(m_settings, kOwnIP, "messengertest");
        m_messenger->AddListener(&m_events);
        // The application's address book and buddies: the peer is known.
        m_messenger->SetKnownSenders([](const CString& address) { return address == kPeer; });
    }

    // A datagram from source on the pop-up road: a packet or a control tag.
    void Receive(const CString& text, const CString& source)
    {
        m_network->Deliver(Road::kPopup, text, source);
    }
    // What the messenger sent to host on road since it was last looked at.
    std::vector<std::string> Sent(const CString& host, Road road = Road::kPopup)
    {
        return m_network->TakeSentTo(host, road);
    }

    CWspSettings m_settings;
    CEventLog m_events;
    std::unique_ptr<CFakeMessengerNetwork> m_network;
    std::unique_ptr<CMessenger> m_messenger;

private:
    static inline std::unique_ptr<QCoreApplication> s_application;
};

using Delivery = CRecipientRouter::Delivery;

// A send plan of these deliveries, in order.
CRecipientRouter::Plan PlanOf(std::vector<Delivery> deliveries)
{
    CRecipientRouter::Plan plan;
    plan.deliveries = std::move(deliveries);
    return plan;
}

// A delivery to one recipient, or to every computer of a list.
Delivery To(Delivery::Kind kind, const CString& address)
{
    Delivery delivery;
    delivery.kind = kind;
    delivery.address = address;
    return delivery;
}
Delivery ToList(const CStringList& computers)
{
    Delivery delivery;
    delivery.kind = Delivery::kToComputerList;
    delivery.computers = computers;
    return delivery;
}

COutgoingMessage::Draft DraftOf(const CString& title, const CString& text)
{
    COutgoingMessage::Draft draft;
    draft.title = title;
    draft.text = text;
    return draft;
}

// A message whose files are offered once it went.
COutgoingMessage::Draft WithFiles()
{
    COutgoingMessage::Draft draft = DraftOf("Files", "for you");
    draft.hasFiles = true;
    return draft;
}

} // namespace

// What a received pop-up draws: always from the address its datagram came
// from, whatever the header names; the auto reply is a packet of its own.
TEST_F(MessengerTest, AnswersFollowTheReceiveModeAndTheHeader)
{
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
        Receive(Packet(c.flags), kStranger);
        std::vector<std::string> got = Sent(kStranger);
        for (std::string& text : got)
            if (text.rfind("[{<", 0) == 0 && text.find("AR:") != std::string::npos)
                text = autoReply;
        EXPECT_EQ(got, c.answers) << c.mode << " " << c.flags;
        EXPECT_TRUE(Sent(kPeer).empty()) << "never to the address the header names";
        EXPECT_EQ(m_messenger->GetReceivedList().GetCount(), c.shown ? 1 : 0) << c.mode << " " << c.flags;
        EXPECT_EQ(m_events.Take(),
                  c.shown ? std::vector<std::string>{"received network"} : std::vector<std::string>{});
        EXPECT_EQ(m_messenger->GetPopupsReceived(), 1u);
    }
}

TEST_F(MessengerTest, AReceiptOfAnUnnamedUserNamesItsAddress)
{
    m_settings.m_strFullName.Empty();
    Receive(Packet("CF: 0 "), kPeer);
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>CF:127.0.0.170"});
}

TEST_F(MessengerTest, AMessageTheFullListDropsIsNotAnsweredAndTheUserIsToldOnce)
{
    m_messenger->GetReceivedList().SetLimits(1, 1 << 20);
    Receive(Packet("CF: 0 ", "kept"), kPeer);
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>CF:Kim"});
    for (const char* title : {"dropped", "dropped too"})
        Receive(Packet("CF: 0 ", title), kPeer);
    EXPECT_TRUE(Sent(kPeer).empty()) << "the sender would be told it arrived";
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"received network", "full"}));
    EXPECT_TRUE(m_messenger->WasReceivedFullTold());
    EXPECT_EQ(m_messenger->GetReceivedList().GetDroppedCount(), 2U);

    // The user makes room and the list fills anew: the next drop is told again.
    CReceivedList& list = m_messenger->GetReceivedList();
    ASSERT_TRUE(list.Remove(list.GetAt(0)));
    Receive(Packet("", "kept again"), kPeer);
    Receive(Packet("", "dropped again"), kPeer);
    Receive(Packet("", "dropped once more"), kPeer);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"received network", "full"}));
    EXPECT_EQ(list.GetDroppedCount(), 4U);
}

TEST_F(MessengerTest, AFullListStillTakesAndConfirmsAnotherSendersMessage)
{
    // Room for three; a sender not known fills what those may hold.
    m_messenger->GetReceivedList().SetLimits(3, 1 << 20, 3, 1 << 20);
    for (int i = 0; i < 10; ++i)
        Receive(Packet("", StringFormat("junk%d", i)), kStranger);
    EXPECT_EQ(m_events.Take().back(), "full");
    Receive(Packet("CF: 0 ", "honest"), kPeer);
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>CF:Kim"});
    const CReceivedList& list = m_messenger->GetReceivedList();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(2)->GetTitle(), "honest");
    EXPECT_EQ(list.GetCountFrom(kStranger), 2);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"received network"}));
}

// A receipt means the message is kept: an honest sender's five confirmed
// messages all stay through a flood from forged addresses, whatever it asks
// for; a newcomer finding no room is refused without a receipt, and the user
// is told once.
TEST_F(MessengerTest, AConfirmedMessageIsNeverDisplaced)
{
    const CString honest = "127.0.0.180"; // a sender not known, like the flood
    for (int i = 1; i <= 5; ++i)
        Receive(Packet("CF: 0 ", StringFormat("honest%d", i)), honest);
    EXPECT_EQ(Sent(honest).size(), 5u);
    m_events.Take();
    for (const char* flags : {"", "CF: 0 "}) {
        SCOPED_TRACE(flags);
        for (int i = 0; i < 12000; ++i)
            Receive(Packet(flags, "forged"), StringFormat("127.1.%d.%d", i / 250, i % 250 + 1));
        const CReceivedList& list = m_messenger->GetReceivedList();
        EXPECT_EQ(list.GetCountFrom(honest), 5);
        EXPECT_EQ(list.GetAt(0)->GetTitle(), "honest1");
        EXPECT_EQ(list.GetAt(4)->GetTitle(), "honest5");
        Receive(Packet("CF: 0 ", "no room"), honest);
        EXPECT_TRUE(Sent(honest).empty()) << "a refused message is never confirmed";
        EXPECT_EQ(list.GetCountFrom(honest), 5);
    }
    const std::vector<std::string> events = m_events.Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "full"), 1) << "told once";
}

// Senders not known hold together a quarter of the list: a flood from made-up
// addresses leaves the rest to senders the copy knows, whose messages are
// still kept and confirmed. A sender not known that comes after the flood is
// refused without a receipt.
TEST_F(MessengerTest, SendersNotKnownShareAQuarterOfTheList)
{
    for (int i = 0; i < 12000; ++i)
        Receive(Packet("CF: 0 ", "forged"), StringFormat("127.1.%d.%d", i / 250, i % 250 + 1));
    const CReceivedList& list = m_messenger->GetReceivedList();
    EXPECT_EQ(list.GetCount(), CReceivedList::kMaxMessages / 4);
    EXPECT_EQ(m_events.Take().back(), "full");

    Receive(Packet("CF: 0 ", "late stranger"), kStranger);
    EXPECT_TRUE(Sent(kStranger).empty());
    // Within the answers one address may have a second.
    for (int i = 0; i < 15; ++i)
        Receive(Packet("CF: 0 ", StringFormat("peer%d", i)), kPeer);
    EXPECT_EQ(Sent(kPeer).size(), 15u);
    EXPECT_EQ(list.GetCountFrom(kPeer), 15);
    EXPECT_EQ(list.GetAt(list.GetCount() - 1)->GetTitle(), "peer14");
    EXPECT_EQ(list.GetStrangerCount(), CReceivedList::kMaxMessages / 4);
    EXPECT_EQ(m_events.Take().size(), 15u) << "one per kept message, the list full was told before";
}

// A receipt means the message is kept: a host forging a new source address
// for each of 12,000 pop-ups fills the list, but never displaces a message
// already confirmed; a message for which there is no room then is dropped
// before any receipt goes out.
TEST_F(MessengerTest, ForgedSourceAddressesNeverDisplaceAConfirmedMessage)
{
    // The first message stays as the one shown; the honest one comes after it.
    Receive(Packet("", "first"), "127.2.0.1");
    Receive(Packet("CF: 0 ", "honest"), kPeer);
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>CF:Kim"});
    constexpr int kForged = 12000;
    for (int i = 0; i < kForged; ++i)
        Receive(Packet("", "forged"), StringFormat("127.1.%d.%d", i / 250, i % 250 + 1));
    // The forged addresses are not known: they fill the quarter of the list
    // that senders not known share.
    const CReceivedList& list = m_messenger->GetReceivedList();
    EXPECT_EQ(list.GetCount(), CReceivedList::kMaxMessages / 4 + 1);
    EXPECT_EQ(list.GetCountFrom(kPeer), 1);
    EXPECT_EQ(list.GetAt(1)->GetTitle(), "honest");
    EXPECT_EQ(list.GetDroppedCount(),
              static_cast<std::uint64_t>(kForged - (CReceivedList::kMaxMessages / 4 - 1)));

    Receive(Packet("CF: 0 ", "no room"), kStranger);
    EXPECT_TRUE(Sent(kStranger).empty()) << "a dropped message is never confirmed";
    EXPECT_EQ(list.GetCountFrom(kStranger), 0);
}

// Anyone can send a receipt: only the first from each recipient of the
// latest send counts; the rest are counted as dropped.
TEST_F(MessengerTest, ReceiptsCountOnceFromRecipientsOfTheLatestSend)
{
    m_messenger->Send(DraftOf("Hi", "x"), PlanOf({To(Delivery::kByIP, kPeer)}));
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
        Receive(step.tag, step.source);
        EXPECT_EQ(m_events.Take(),
                  step.event ? std::vector<std::string>{step.event} : std::vector<std::string>{})
            << step.tag << " from " << step.source;
    }
    EXPECT_EQ(m_messenger->GetReceiptMatcher().GetDropped(), 3u);

    // A new send: an answer to the one before no longer counts.
    m_messenger->Send(DraftOf("Hi", "x"), PlanOf({To(Delivery::kByIP, kStranger)}));
    Receive("<{[TAG]}>CF:Lee", kPeer);
    Receive("<{[TAG]}>CF:", kStranger);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"receipt "});
}

// the files would go to that stranger once the user confirms the rows.
TEST_F(MessengerTest, FileAnswersCountOnlyFromRecipientsOfTheLatestSend)
{
    m_messenger->Send(WithFiles(), PlanOf({To(Delivery::kByIP, kPeer)}));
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
        Receive("<{[TAG]}>CA:Lee{@}127.0.0.171", step.source);
        EXPECT_EQ(m_events.Take(),
                  step.event ? std::vector<std::string>{step.event} : std::vector<std::string>{})
            << "from " << step.source;
    }

    // Its receipt taken, the recipient still answers the offer.
    Receive("<{[TAG]}>CF:Lee", kPeer);
    Receive("<{[TAG]}>CA:Lee{@}127.0.0.171", kPeer);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"receipt Lee", "takes files Lee 127.0.0.171"}));

    // A new send: a recipient of the one before is a stranger to it.
    m_messenger->Send(WithFiles(), PlanOf({To(Delivery::kByIP, kStranger)}));
    Receive("<{[TAG]}>CA:Lee{@}127.0.0.171", kPeer);
    Receive("<{[TAG]}>CA:Eve{@}127.0.0.172", kStranger);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"takes files Eve 127.0.0.172"});
}

// The handshake, step by step: what this copy does or receives, the event it
// tells, the tag each peer gets, and whether private chat is busy after it.
TEST_F(MessengerTest, PrivateChatHandshakeActsOnlyOnItsPeer)
{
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
            Receive(step.text, step.source);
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
        EXPECT_EQ(Sent(kPeer), step.toPeer) << "step " << number;
        EXPECT_EQ(Sent(kStranger), step.toStranger) << "step " << number;
        EXPECT_EQ(m_messenger->IsPrivateChatBusy(), step.busy) << "step " << number;
    }
}

// A peer cannot make this copy open file connections without end: at most
// kMaxReceptions receptions run at once, and of them at most
// kMaxReceptionsPerSender from one address, so that one peer cannot take
// every place. A start beyond either is answered as a refused offer (CT) and
// starts nothing, and a place comes free when a reception ends.
TEST_F(MessengerTest, AtMostSoManyReceptionsRunInAllAndFromOneSender)
{
    static_assert(CMessenger::kMaxReceptions == 4 * CMessenger::kMaxReceptionsPerSender);
    const char* const senders[] = {kPeer, "127.0.0.173", "127.0.0.174", "127.0.0.175"};

    // Messages with files: kMaxReceptionsPerSender + 1 from each sender, one
    // from the stranger.
    const auto id = [](const CString& sender, int i) {
        return StringFormat("%s@%d", sender.c_str(), 200000 + i);
    };
    const auto offer = [&](const CString& sender, int i) {
        Receive("[{<TI:101010 PI:" + id(sender, i) + " FA: 0 IP:" + sender +
                    " CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 TB:1 1 1 XF:2 2 2 "
                    "XB:3 3 3>}]for you",
                sender);
    };
    for (const char* sender : senders)
        for (int i = 0; i <= CMessenger::kMaxReceptionsPerSender; ++i)
            offer(sender, i);
    offer(kStranger, 0);
    Sent(kPeer); // the file answers
    Sent(kStranger);
    const auto start = [&](const CString& sender, int i) {
        Receive("<{[TAG]}>SC:" + id(sender, i), sender);
        return m_messenger->IsReceivingFiles(id(sender, i));
    };

    // One sender: its share, then a refusal.
    for (int i = 0; i < CMessenger::kMaxReceptionsPerSender; ++i)
        EXPECT_TRUE(start(kPeer, i)) << i;
    EXPECT_TRUE(Sent(kPeer).empty());
    EXPECT_FALSE(start(kPeer, CMessenger::kMaxReceptionsPerSender));
    EXPECT_EQ(Sent(kPeer), (std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}));

    // Every place taken: another sender is refused, until one comes free.
    for (const char* sender : {"127.0.0.173", "127.0.0.174", "127.0.0.175"})
        for (int i = 0; i < CMessenger::kMaxReceptionsPerSender; ++i)
            EXPECT_TRUE(start(sender, i)) << sender << " " << i;
    EXPECT_FALSE(start(kStranger, 0));
    EXPECT_EQ(Sent(kStranger), (std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}));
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
    const CString id = "127.0.0.171@300000";
    for (const char* sender : {kStranger, kPeer})
        Receive("[{<TI:101010 PI:" + id +
                    " FA: 0 IP:127.0.0.171 CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 "
                    "TB:1 1 1 XF:2 2 2 XB:3 3 3>}]for you",
                sender);
    const CReceivedList& received = m_messenger->GetReceivedList();
    ASSERT_EQ(received.GetCount(), 2);

    Receive("<{[TAG]}>SC:" + id, kPeer);
    EXPECT_TRUE(m_messenger->IsReceivingFiles(id));
    for (const char* code : {"SF", "EF"}) {
        Receive(CString("<{[TAG]}>") + code + ":127.0.0.171", kStranger);
        EXPECT_TRUE(m_messenger->IsReceivingFiles(id)) << code;
    }
    Receive("<{[TAG]}>SF:127.0.0.171", kPeer);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(id));
    EXPECT_NE(received.GetAt(0)->GetState(), CWSPMessageData::kFilesEnded) << "the stranger's message";
    EXPECT_EQ(received.GetAt(1)->GetState(), CWSPMessageData::kFilesEnded) << "the peer's message";
}

// A message sent to two names of this computer arrives twice with one id from
// one sender, and its files come once: both copies end with that reception,
// neither is left waiting for files.
TEST_F(MessengerTest, AMessageReceivedTwiceEndsBothCopiesWithItsOneReception)
{
    const CString id = "127.0.0.171@310000";
    const CString packet = "[{<TI:101010 PI:" + id +
                           " FA: 0 IP:127.0.0.171 CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 "
                           "TB:1 1 1 XF:2 2 2 XB:3 3 3>}]for you";
    Receive(packet, kPeer);
    Receive(packet, kPeer);
    // A message of another sender with the same id is not this one.
    Receive(packet, kStranger);
    const CReceivedList& received = m_messenger->GetReceivedList();
    ASSERT_EQ(received.GetCount(), 3);

    Receive("<{[TAG]}>SC:" + id, kPeer);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(id));
    Receive("<{[TAG]}>SC:" + id, kPeer); // the second copy's start changes nothing
    Receive("<{[TAG]}>SF:127.0.0.171", kPeer);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(id));
    EXPECT_EQ(received.GetAt(0)->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_EQ(received.GetAt(1)->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_NE(received.GetAt(2)->GetState(), CWSPMessageData::kFilesEnded) << "the stranger's message";
}

namespace {

// A message with files from kPeer under the id every test below shares (its
// sender's address and a time of day), told apart by its title and text.
CString OfferPacket(const CString& title, const CString& text)
{
    return "[{<TI:101010 PI:127.0.0.171@101010 FA: 0 IP:127.0.0.171 CN:PEER US:Peer TL: " +
           StringFormat("%d", title.GetLength()) + " MT:" + title +
           " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]" + text;
}

CStringList ListOf(std::initializer_list<const char*> items)
{
    CStringList list;
    for (const char* item : items)
        list.AddTail(item);
    return list;
}

// A list's items, to compare.
std::vector<std::string> Items(const CStringList& list)
{
    return {list.begin(), list.end()};
}

} // namespace

// One sender's two messages with files under one id (sent within one second,
// or at the same time of day on two days): each message gets its own
// reception, and the files of the first, coming while the second waits, end
// the first alone. The sender's second start is for the second message.
TEST_F(MessengerTest, TwoOffersOfOneSenderUnderOneIdEachGetTheirOwnReception)
{
    m_settings.m_strDownFolder = "/home/kim/down";
    const CString id = "127.0.0.171@101010";
    const CReceivedList& received = m_messenger->GetReceivedList();
    Receive(OfferPacket("First", "one"), kPeer);
    Receive("<{[TAG]}>SC:" + id, kPeer);
    CWSPMessageData* first = received.GetAt(0);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*first));
    Receive(OfferPacket("Second", "two"), kPeer);
    CWSPMessageData* second = received.GetAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*second));

    const auto& connections = m_network->GetConnections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].sender, kPeer) << "the files come from where the message came from";
    EXPECT_EQ(connections[0].folder, "/home/kim/down");
    m_network->CompleteReception(connections[0].key, ListOf({"note.txt"}), "/home/kim/down");
    EXPECT_TRUE(connections[0].state->deleted);
    EXPECT_EQ(first->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_EQ(Items(first->GetFileNames()), Items(ListOf({"note.txt"})));
    EXPECT_EQ(first->GetIndex(), 1);
    EXPECT_EQ(second->GetState(), CWSPMessageData::kFilesPending)
        << "the first message's files ended the second";

    Receive("<{[TAG]}>SC:" + id, kPeer);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_NE(connections[1].key, connections[0].key);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*second));
    m_network->CompleteReception(connections[1].key, ListOf({"note (2).txt"}), "/home/kim/down");
    EXPECT_EQ(Items(second->GetFileNames()), Items(ListOf({"note (2).txt"})));
    EXPECT_EQ(Items(first->GetFileNames()), Items(ListOf({"note.txt"}))) << "each message keeps its own list";
}

// Both offers of one sender under one id arrive before either start: the
// sender starts them in the order it sent them, so the first start is for
// the first message and each message lists its own files, not the other's.
TEST_F(MessengerTest, TwoOffersUnderOneIdBeforeTheirStartsTakeTheirFilesInOrder)
{
    const CString start = "<{[TAG]}>SC:127.0.0.171@101010";
    const CReceivedList& received = m_messenger->GetReceivedList();
    Receive(OfferPacket("First", "one"), kPeer);
    Receive(OfferPacket("Second", "two"), kPeer);
    CWSPMessageData* first = received.GetAt(0);
    CWSPMessageData* second = received.GetAt(1);
    const auto& connections = m_network->GetConnections();

    Receive(start, kPeer);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*first));
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*second));
    Receive(start, kPeer);
    ASSERT_EQ(connections.size(), 2u);
    m_network->CompleteReception(connections[0].key, ListOf({"first.txt"}), "/down");
    m_network->CompleteReception(connections[1].key, ListOf({"second.txt"}), "/down");
    EXPECT_EQ(Items(first->GetFileNames()), Items(ListOf({"first.txt"})));
    EXPECT_EQ(Items(second->GetFileNames()), Items(ListOf({"second.txt"})));
}

// A reception whose connection cannot be made ends at once: its sender hears
// that this copy cannot come (CT), so that it does not hold the files back,
// and the user reads "Connecting Error"; the message can be offered again
// once the sender's cool-down is over. A reception that breaks off later
// tells the receiver's sentence.
TEST_F(MessengerTest, AReceptionThatCannotConnectTellsItsSenderAndTheUser)
{
    CFileReceptions::Clock::time_point now{};
    m_messenger->SetReceptionClock([&] { return now; });
    Receive(OfferPacket("Files", "for you"), kPeer);
    Sent(kPeer);
    Receive("<{[TAG]}>SC:127.0.0.171@101010", kPeer);
    ASSERT_EQ(m_network->GetConnections().size(), 1u);
    m_network->FailConnecting(m_network->GetConnections()[0].key);
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"});
    EXPECT_EQ(m_events.Take(),
              (std::vector<std::string>{"received network", "progress", "failed Connecting Error"}));
    CWSPMessageData* record = m_messenger->GetReceivedList().GetAt(0);
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*record));

    now += CReceptionGate::kCoolDown;
    Receive("<{[TAG]}>SC:127.0.0.171@101010", kPeer);
    ASSERT_EQ(m_network->GetConnections().size(), 2u);
    m_network->FailReception(m_network->GetConnections()[1].key, "The sender went away.");
    EXPECT_EQ(m_events.Take(),
              (std::vector<std::string>{"progress", "ended", "failed The sender went away."}));
    EXPECT_EQ(record->GetState(), CWSPMessageData::kFilesEnded);
}

// An address whose reception failed, however it failed, cools down: its
// starts are answered CT and start nothing until the cool-down is over; a
// reception that completed, or another address, waits for nothing.
TEST_F(MessengerTest, AnAddressWhoseReceptionFailedCoolsDown)
{
    const struct
    {
        const char* what;
        std::function<void(CFakeMessengerNetwork&, const CString&)> end;
        bool coolsDown;
    } cases[] = {
        {"could not connect", [](CFakeMessengerNetwork& net, const CString& key) { net.FailConnecting(key); },
         true},
        {"given up", [](CFakeMessengerNetwork& net, const CString& key) { net.FailReception(key, "slow"); },
         true},
        {"completed",
         [](CFakeMessengerNetwork& net, const CString& key) {
             net.CompleteReception(key, CStringList(), "/down");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        CFileReceptions::Clock::time_point now{};
        m_messenger->SetReceptionClock([&] { return now; });
        Receive(OfferPacket("First", "one"), kPeer);
        Receive("<{[TAG]}>SC:127.0.0.171@101010", kPeer);
        ASSERT_EQ(m_network->GetConnections().size(), 1u);
        c.end(*m_network, m_network->GetConnections()[0].key);
        Sent(kPeer);

        Receive(OfferPacket("Second", "two"), kPeer);
        Sent(kPeer);
        now += CReceptionGate::kCoolDown - std::chrono::seconds(1);
        Receive("<{[TAG]}>SC:127.0.0.171@101010", kPeer);
        EXPECT_EQ(m_network->GetConnections().size(), c.coolsDown ? 1u : 2u);
        EXPECT_EQ(Sent(kPeer), c.coolsDown ? std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}
                                           : std::vector<std::string>{});
        // Another address goes on meanwhile.
        Receive("[{<TI:101010 PI:127.0.0.172@101010 FA: 0 IP:127.0.0.172 CN:X US:X TL: 5 MT:Files TF:0 0 0 "
                "TB:1 1 1 XF:2 2 2 XB:3 3 3>}]x",
                kStranger);
        Receive("<{[TAG]}>SC:127.0.0.172@101010", kStranger);
        EXPECT_TRUE(m_messenger->IsReceivingFiles(CString("127.0.0.172@101010")));
        now += std::chrono::seconds(1);
        // The oldest message of that id still waiting takes the start: the
        // second, or the first when its connection never came.
        Receive("<{[TAG]}>SC:127.0.0.171@101010", kPeer);
        EXPECT_TRUE(m_messenger->IsReceivingFiles(CString("127.0.0.171@101010")));
    }
}

// Every place taken by four addresses: a start from an address holding
// none is refused while they are within their lease; past it, it takes the
// place of the reception that brought the fewest bytes, which fails with a
// sentence for the user, and whose address cools down. An address that
// holds a place never takes another's.
TEST_F(MessengerTest, AnOfferTakesThePlaceOfAReceptionPastItsLease)
{
    CFileReceptions::Clock::time_point now{};
    m_messenger->SetReceptionClock([&] { return now; });
    const char* const senders[] = {kPeer, "127.0.0.173", "127.0.0.174", "127.0.0.175"};
    const auto id = [](const CString& sender, int i) {
        return StringFormat("%s@%d", sender.c_str(), 200000 + i);
    };
    const auto offer = [&](const CString& sender, int i) {
        Receive("[{<TI:101010 PI:" + id(sender, i) + " FA: 0 IP:" + sender +
                    " CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]for you",
                sender);
        Sent(sender);
    };
    const auto start = [&](const CString& sender, int i) {
        Receive("<{[TAG]}>SC:" + id(sender, i), sender);
        return m_messenger->IsReceivingFiles(id(sender, i));
    };
    for (const char* sender : senders)
        for (int i = 0; i <= CMessenger::kMaxReceptionsPerSender; ++i)
            offer(sender, i);
    offer(kStranger, 0);
    for (const char* sender : senders)
        for (int i = 0; i < CMessenger::kMaxReceptionsPerSender; ++i)
            ASSERT_TRUE(start(sender, i));
    // Each has brought a megabyte but one.
    const auto& connections = m_network->GetConnections();
    for (const auto& connection : connections)
        connection.state->progress.bytesReceived = 1 << 20;
    connections[6].state->progress.bytesReceived = 100;
    const CString yielding = id("127.0.0.173", 2);

    now += CFileReceptions::kPlaceLease - std::chrono::seconds(1);
    EXPECT_FALSE(start(kStranger, 0));
    EXPECT_EQ(Sent(kStranger), (std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}));
    now += std::chrono::seconds(1);
    EXPECT_FALSE(start(kPeer, CMessenger::kMaxReceptionsPerSender)) << "it holds its share";
    m_events.Take();
    EXPECT_TRUE(start(kStranger, 0));
    EXPECT_FALSE(m_messenger->IsReceivingFiles(yielding));
    EXPECT_TRUE(connections[6].state->deleted);
    EXPECT_EQ(m_events.Take(),
              (std::vector<std::string>{"ended",
                                        "failed The reception was given up to make room for another "
                                        "sender's files",
                                        "progress"}));
    for (std::size_t i = 0; i < connections.size(); ++i)
        EXPECT_EQ(connections[i].state->deleted, i == 6) << i;
    // The address that made room cools down, though it holds three places.
    offer("127.0.0.173", 9);
    EXPECT_FALSE(start("127.0.0.173", 9));
}

// One address starts a bounded number of receptions over time, however
// quickly each ends.
TEST_F(MessengerTest, OneAddressStartsABoundedNumberOfReceptions)
{
    CFileReceptions::Clock::time_point now{};
    m_messenger->SetReceptionClock([&] { return now; });
    const auto startAndComplete = [&](int i) {
        const CString id = StringFormat("127.0.0.171@%d", 100000 + i);
        Receive("[{<TI:101010 PI:" + id +
                    " FA: 0 IP:127.0.0.171 CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 TB:1 1 1 XF:2 2 2 "
                    "XB:3 3 3>}]for you",
                kPeer);
        Receive("<{[TAG]}>SC:" + id, kPeer);
        if (!m_messenger->IsReceivingFiles(id))
            return false;
        m_network->CompleteReception(m_network->GetConnections().back().key, CStringList(), "/down");
        return true;
    };
    int started = 0;
    while (started <= CReceptionGate::kStreamsPerAddress && startAndComplete(started))
        ++started;
    EXPECT_EQ(started, CReceptionGate::kStreamsPerAddress);
    now += std::chrono::seconds(CReceptionGate::kStreamSpan) / CReceptionGate::kStreamsPerAddress;
    EXPECT_TRUE(startAndComplete(100));
    EXPECT_FALSE(startAndComplete(101));
}

// A connect result that was on its way when the user stopped the reception
// concerns nobody: no "Connecting Error" for files already ended, and the
// sender, told of the stop, is not told again.
TEST_F(MessengerTest, AConnectFailureAfterTheReceptionEndedIsIgnored)
{
    Receive(OfferPacket("Files", "for you"), kPeer);
    Receive("<{[TAG]}>SC:127.0.0.171@101010", kPeer);
    ASSERT_EQ(m_network->GetConnections().size(), 1u);
    CWSPMessageData* record = m_messenger->GetReceivedList().GetAt(0);
    m_messenger->StopFileReception(*record);
    EXPECT_TRUE(m_network->GetConnections()[0].state->stopped);
    m_events.Take();
    Sent(kPeer);

    m_network->FailConnecting(m_network->GetConnections()[0].key);
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_TRUE(Sent(kPeer).empty());
}

// A file offer: each recipient is told to start (SC); one that says it
// cannot come (CT) is left out of the offer; a recipient whose transfer
// failed hears so (EF), by its row; a stop tells every recipient (SF) first.
TEST_F(MessengerTest, AFileOfferTellsItsRecipientsRowByRow)
{
    ASSERT_TRUE(m_messenger->CanOfferFiles());
    const CStringList addresses = ListOf({kPeer, kStranger});
    ASSERT_TRUE(
        m_messenger->OfferFiles(addresses, ListOf({"/tmp/note.txt"}), ListOf({"note.txt"}), "ID-OFFER"));
    ASSERT_EQ(m_network->GetOffers().size(), 1u);
    EXPECT_EQ(Items(m_network->GetOffers()[0].addresses), Items(addresses));
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>SC:ID-OFFER"});
    EXPECT_EQ(Sent(kStranger), std::vector<std::string>{"<{[TAG]}>SC:ID-OFFER"});

    Receive("<{[TAG]}>CT:127.0.0.171", kPeer);
    EXPECT_EQ(m_network->GetLeftOut(), std::vector<CString>{kPeer});
    m_network->FileSendFailed(1, "The file could not be read.");
    EXPECT_EQ(Sent(kStranger), std::vector<std::string>{"<{[TAG]}>EF:127.0.0.170"});
    EXPECT_TRUE(Sent(kPeer).empty());
    m_network->FileSendClosed(1, true);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"refused 127.0.0.171", "send closed 1"}));

    m_messenger->StopFileSend(addresses);
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>SF:127.0.0.170"});
    EXPECT_EQ(Sent(kStranger), std::vector<std::string>{"<{[TAG]}>SF:127.0.0.170"});
    EXPECT_EQ(m_network->GetFileSendStops(), 1);

    // A server that takes no such offer: nothing is sent.
    m_network->m_bAcceptOffers = false;
    EXPECT_FALSE(m_messenger->OfferFiles(addresses, ListOf({"/tmp/a"}), ListOf({"a"}), "ID-NONE"));
    EXPECT_TRUE(m_network->TakeSent().empty());
}

// One e-mail goes at a time: those given while one is being sent wait their
// turn and then go, in order, each with its own recipients, from the
// settings' server and sender.
TEST_F(MessengerTest, EmailsGivenWhileOneIsBeingSentWaitTheirTurn)
{
    m_settings.m_strSmtpServer = "mail.example.org:2525";
    m_settings.m_strEMail = "kim@example.org";
    const CStringList none;
    ASSERT_TRUE(m_messenger->SendMail("one", "first body", ListOf({"first@example.org"}), none));
    ASSERT_TRUE(
        m_messenger->SendMail("two", "second body", ListOf({"second@example.org"}), ListOf({"/tmp/a"})));
    ASSERT_TRUE(m_messenger->SendMail("three", "third body", ListOf({"first@example.org"}), none));
    const std::vector<COutgoingMail>& mails = m_network->GetMails();
    ASSERT_EQ(mails.size(), 1u) << "the others wait";
    EXPECT_TRUE(m_messenger->IsSendingMail());

    m_network->EndMail("The server refused the sender.");
    ASSERT_EQ(mails.size(), 2u);
    m_network->EndMail();
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_TRUE(m_messenger->IsSendingMail());
    m_network->EndMail();
    EXPECT_FALSE(m_messenger->IsSendingMail());
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"mail error", "mail end", "mail end", "mail end"}));

    const struct
    {
        const char* subject;
        const char* recipient;
        const char* body;
        int attachments;
    } expected[] = {{"one", "first@example.org", "first body", 0},
                    {"two", "second@example.org", "second body", 1},
                    {"three", "first@example.org", "third body", 0}};
    for (std::size_t i = 0; i < mails.size(); ++i) {
        EXPECT_EQ(mails[i].server, "mail.example.org:2525");
        EXPECT_EQ(mails[i].from, "kim@example.org");
        EXPECT_EQ(mails[i].subject, expected[i].subject);
        EXPECT_EQ(Items(mails[i].recipients), Items(ListOf({expected[i].recipient})));
        EXPECT_EQ(mails[i].body, expected[i].body);
        EXPECT_EQ(mails[i].attachments.GetCount(), expected[i].attachments);
    }
}

// A text that came by computer name is handled as a datagram is; one given
// up before its last packet is shown as far as it came, but no receipt tells
// its sender that it arrived.
TEST_F(MessengerTest, AMessageByNameCutShortIsShownButNotConfirmed)
{
    m_network->DeliverByName(Packet("CF: 0 "), kPeer);
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>CF:Kim"});
    m_network->DeliverByName(
        Packet("CF: 0 ", "cut") + "\r\n\r\n[Incomplete message: 341 of 855 bytes arrived.]", kPeer, false);
    EXPECT_TRUE(Sent(kPeer).empty());
    EXPECT_EQ(m_messenger->GetReceivedList().GetCount(), 2);
    // A tag by name acts as one by datagram does.
    m_network->DeliverByName("<{[TAG]}>PR:Bob{@}127.0.0.171", kPeer);
    EXPECT_TRUE(m_messenger->IsPrivateChatBusy());
}

// A message sent by computer name counts the receipts of the addresses the
// name resolves to.
TEST_F(MessengerTest, ReceiptsCountFromTheAddressesANameResolvesTo)
{
    m_network->SetComputerAddresses("PEER", {kPeer});
    m_messenger->Send(DraftOf("Hi", "x"),
                      PlanOf({To(Delivery::kByName, "PEER"), To(Delivery::kByName, "NOBODY")}));
    EXPECT_EQ(m_network->TakeSentByName().size(), 2u);
    Receive("<{[TAG]}>CF:Lee", kPeer);
    Receive("<{[TAG]}>CF:Eve", kStranger);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"receipt Lee"});
}

// A messenger not opened, or closed again, sends nothing on any road.
TEST_F(MessengerTest, AClosedMessengerSendsNothing)
{
    m_messenger->Close();
    m_messenger->Send(DraftOf("Hi", "x"), PlanOf({To(Delivery::kByIP, kPeer)}));
    m_messenger->PollBuddy(kPeer);
    m_messenger->RequestPrivateChat(kPeer);
    EXPECT_FALSE(m_messenger->CanOfferFiles());
    EXPECT_FALSE(m_messenger->SendMail("t", "b", ListOf({"a@example.org"}), CStringList()));
    EXPECT_TRUE(m_network->TakeSent().empty());
    EXPECT_TRUE(m_network->GetMails().empty());
    EXPECT_FALSE(m_network->IsOpen());
}

// A start for a message whose files already came (or stopped) is answered as
// a refused offer, so that its sender does not hold the files back from its
// other recipients until its grace period is over. A start for one that is
// still receiving changes nothing.
TEST_F(MessengerTest, AStartForAMessageWhoseFilesEndedIsRefused)
{
    const CString start = "<{[TAG]}>SC:127.0.0.171@101010";
    Receive(OfferPacket("Files", "for you"), kPeer);
    Sent(kPeer); // the file answer
    CWSPMessageData* record = m_messenger->GetReceivedList().GetAt(0);

    Receive(start, kPeer);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*record));
    Receive(start, kPeer);
    EXPECT_TRUE(Sent(kPeer).empty());
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*record));

    m_messenger->StopFileReception(*record);
    ASSERT_EQ(record->GetState(), CWSPMessageData::kFilesEnded);
    Receive(start, kPeer);
    EXPECT_EQ(Sent(kPeer), (std::vector<std::string>{"<{[TAG]}>CT:127.0.0.170"}));
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*record));
    // A start for a message this copy does not hold is still ignored.
    Receive("<{[TAG]}>SC:127.0.0.171@121212", kPeer);
    EXPECT_TRUE(Sent(kPeer).empty());
}

// Two receptions of one sender under one id: stopping one, by the user or
// by the sender, leaves the other running; a message received twice still
// shares its one reception.
TEST_F(MessengerTest, StoppingOneOfTwoMessagesOfOneIdLeavesTheOtherReceiving)
{
    const CString start = "<{[TAG]}>SC:127.0.0.171@101010";
    Receive(OfferPacket("First", "one"), kPeer);
    Receive(OfferPacket("Second", "two"), kPeer);
    Receive(OfferPacket("Second", "two"), kPeer); // the second, received twice
    Sent(kPeer);
    const CReceivedList& received = m_messenger->GetReceivedList();
    ASSERT_EQ(received.GetCount(), 3);
    CWSPMessageData* first = received.GetAt(0);
    CWSPMessageData* second = received.GetAt(1);
    CWSPMessageData* again = received.GetAt(2);

    // The oldest message waiting is started first; the second with its other copy.
    Receive(start, kPeer);
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*first));
    EXPECT_FALSE(m_messenger->IsReceivingFiles(*second));
    Receive(start, kPeer);
    ASSERT_TRUE(m_messenger->IsReceivingFiles(*second));
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*again));

    m_messenger->StopFileReception(*first);
    EXPECT_EQ(first->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_TRUE(m_messenger->IsReceivingFiles(*second));
    EXPECT_EQ(second->GetState(), CWSPMessageData::kFilesPending);

    Receive("<{[TAG]}>SF:127.0.0.171", kPeer);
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
    Receive("<{[TAG]}>PR:Bob{@}127.0.0.171", kPeer);
    ASSERT_TRUE(m_messenger->IsPrivateChatBusy());
    m_events.Take();

    const struct
    {
        const char* name;
        std::function<void()> ask;
        std::function<std::size_t()> answered;
    } kinds[] = {
        {"busy", [&] { Receive("<{[TAG]}>PR:Eve{@}127.0.0.172", kStranger); },
         [&] { return Sent(kStranger).size(); }},
        {"presence", [&] { m_network->Deliver(Road::kBuddy, CBuddyPresence::MakeQuery(kPeer), kPeer); },
         [&] { return Sent(kPeer, Road::kBuddy).size(); }},
    };
    std::uint64_t heldBefore = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (int i = 0; i < kBurst; ++i)
            kind.ask();
        const std::size_t answered = kind.answered();
        const std::uint64_t held =
            m_messenger->GetAnswerLimiter().GetHeldBack(CAnswerLimiter::kAnswer) - heldBefore;
        heldBefore += held;
        EXPECT_GT(held, 0u);
        EXPECT_GE(answered, 1u);
        EXPECT_EQ(answered + held, static_cast<std::size_t>(kBurst));
    }
    EXPECT_TRUE(m_events.Take().empty());
}

// A private chat with the peer, open and with nothing told or sent yet.
void OpenChatWithPeer(CFakeMessengerNetwork& network, CMessenger& messenger, CEventLog& events)
{
    network.Deliver(Road::kPopup, "<{[TAG]}>PR:Bob{@}127.0.0.171", kPeer);
    messenger.AcceptChatRequest(kPeer);
    events.Take();
    network.TakeSent();
}

CString ChatLine(const CString& text)
{
    CWSPChatTag tag;
    tag.SetFontSize(80);
    return tag.MakeTaggedText(text);
}

// The chat port's lines wait on a queue of their own, bounded in lines and
// in bytes as a chat room's are: what comes beyond is dropped, counted and
// told once, after the lines that got in, until every waiting line is taken;
// then a new flood is told again.
TEST_F(MessengerTest, PrivateChatLinesBeyondTheBoundAreDroppedAndToldOnce)
{
    const struct Case
    {
        const char* what;
        std::size_t textBytes;
        std::size_t sent;
    } cases[] = {
        {"short lines fill the count", 10, CPrivateChatLines::kMaxWaitingLines + 7},
        {"long lines fill the bytes", 999, CPrivateChatLines::kMaxWaitingLines},
    };
    for (const Case& c : cases) {
        Open();
        OpenChatWithPeer(*m_network, *m_messenger, m_events);
        const CString line = ChatLine(CString(c.textBytes, 'x'));
        const std::size_t lineBytes = line.size() + CString(kPeer).size();
        const std::size_t kept =
            std::min(CPrivateChatLines::kMaxWaitingLines, CPrivateChatLines::kMaxWaitingBytes / lineBytes);
        ASSERT_LT(kept, c.sent) << c.what;
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < c.sent; ++i)
                ASSERT_TRUE(m_network->PostChatLine(line, kPeer));
            std::vector<std::string> told;
            ASSERT_TRUE(Eventually([&] {
                for (std::string& event : m_events.Take())
                    told.push_back(std::move(event));
                return told.size() >= kept + 1;
            })) << c.what;
            std::vector<std::string> expected(kept, "chat " + std::string(c.textBytes, 'x'));
            expected.emplace_back("chat lines dropped");
            EXPECT_EQ(told, expected) << c.what << ", round " << round;
            EXPECT_EQ(m_messenger->GetChatLinesOverflowed(), (round + 1) * (c.sent - kept)) << c.what;
        }
    }
}

// A pop-up that comes while a flood of chat lines waits is handled after one
// turn of lines at most, and its receipt goes then: it never waits for the
// whole flood to be shown.
TEST_F(MessengerTest, APopupIsReceiptedWithoutWaitingForTheChatLines)
{
    OpenChatWithPeer(*m_network, *m_messenger, m_events);
    const std::size_t waiting = 500;
    for (std::size_t i = 0; i < waiting; ++i)
        ASSERT_TRUE(m_network->PostChatLine(ChatLine(CString(990, 'x')), kPeer));
    ASSERT_TRUE(m_network->PostPopup(Packet("CF: 0 "), kPeer));
    std::vector<std::string> told;
    ASSERT_TRUE(Eventually([&] {
        for (std::string& event : m_events.Take())
            told.push_back(std::move(event));
        return told.size() == waiting + 1;
    }));
    const auto popup = std::find(told.begin(), told.end(), "received network");
    ASSERT_NE(popup, told.end());
    EXPECT_LE(popup - told.begin(), 16) << "chat lines shown before the pop-up";
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{"<{[TAG]}>CF:Kim"});
}

// A send without any window: one packet, under one id of its own, to every
// recipient by address, by name and by list; the e-mail recipients are left
// for the e-mail; the receipts of those recipients count, and the next send
// takes another id.
TEST_F(MessengerTest, ASendGoesToEveryRecipientAsOnePacketUnderOneId)
{
    m_network->SetComputerAddresses("LEEPC", {kStranger});
    CStringList list;
    list.AddTail("PARKPC");
    list.AddTail("MINPC");
    COutgoingMessage::Draft draft = DraftOf("Hi", "Lunch?");
    draft.locked = true;
    draft.password = "pw";
    draft.hasFiles = true;
    const CMessenger::SendResult result =
        m_messenger->Send(draft, PlanOf({To(Delivery::kByIP, kPeer), To(Delivery::kByName, "LEEPC"),
                                         ToList(list), To(Delivery::kByEMail, "lee@example.org")}));
    EXPECT_EQ(result.sent, 3);
    EXPECT_EQ(result.refused, 0);
    EXPECT_EQ(Items(result.mailRecipients), Items(ListOf({"lee@example.org"})));
    ASSERT_EQ(result.messageId.Left(12), "127.0.0.170@");
    const CString time = result.messageId.Mid(12);
    // The wire format of a pop-up: the settings ask for receipts.
    const std::string packet = "[{<TI:" + time + " PI:127.0.0.170@" + time +
                               " CF: 0 FA: 0 PW:pw IP:127.0.0.170 CN:messengertest US:Kim TL: 2 MT:Hi "
                               "TF:0 0 0 TB:217 229 252 XF:0 0 0 XB:255 255 255>}]Lunch?";
    EXPECT_EQ(Sent(kPeer), std::vector<std::string>{packet});
    const auto byName = m_network->TakeSentByName();
    ASSERT_EQ(byName.size(), 3u);
    for (const auto& [name, text] : byName)
        EXPECT_EQ(text, packet) << name;
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_TRUE(m_network->GetMails().empty()) << "the e-mail waits for SendMail";

    Receive("<{[TAG]}>CF:Park", kPeer);
    Receive("<{[TAG]}>CF:Lee", kStranger);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"receipt Park", "receipt Lee"}));

    const CMessenger::SendResult next =
        m_messenger->Send(DraftOf("Again", "x"), PlanOf({To(Delivery::kByIP, kPeer)}));
    EXPECT_NE(next.messageId, result.messageId);
    Receive("<{[TAG]}>CF:Lee", kStranger);
    EXPECT_TRUE(m_events.Take().empty()) << "a receipt for the send before counted";
}

// A body longer than a mailslot message carries whole is told once for each
// delivery by name and once for a list, and still sent; by address any
// length goes without a word.
TEST_F(MessengerTest, ABodyTooLongForAMailslotIsToldAndStillSent)
{
    CStringList two;
    two.AddTail("PARKPC");
    two.AddTail("MINPC");
    const struct
    {
        Delivery delivery;
        int length;
        bool told;
    } cases[] = {
        {To(Delivery::kByName, "LEEPC"), COutgoingMessage::kNameBodyLimit, false},
        {To(Delivery::kByName, "LEEPC"), COutgoingMessage::kNameBodyLimit + 1, true},
        {ToList(two), COutgoingMessage::kListBodyLimit, false},
        {ToList(two), COutgoingMessage::kListBodyLimit + 1, true},
        {To(Delivery::kByIP, kPeer), 1800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const CString body(static_cast<std::size_t>(c.length), 'x');
        EXPECT_EQ(m_messenger->Send(DraftOf("Long", body), PlanOf({c.delivery})).sent, 1);
        EXPECT_EQ(m_events.Take(),
                  c.told ? std::vector<std::string>{"too long for a mailslot"} : std::vector<std::string>{});
        std::vector<std::string> texts;
        for (const auto& sent : m_network->TakeSentByName())
            texts.push_back(sent.second);
        for (const auto& datagram : m_network->TakeSent())
            texts.push_back(datagram.text);
        ASSERT_FALSE(texts.empty());
        for (const std::string& text : texts)
            EXPECT_EQ(text.substr(text.size() - body.size()), std::string(body)) << "sent whole";
    }
}

// A recipient no computer or mailbox can have is told and sent nothing, and
// the others of the send still get it; recipients that can exist, however
// long, go.
TEST_F(MessengerTest, RecipientsThatCannotExistAreToldAndSentNothing)
{
    const std::string longLabel(63, 'a');
    const std::string localPart(64, 'k');
    // 64 + "@" + 189 = 254 bytes, the longest an address can be.
    const std::string longestMail = localPart + "@" + std::string(61, 'd') + "." + std::string(61, 'e') +
                                    "." + std::string(61, 'f') + ".org";
    ASSERT_EQ(longestMail.size(), 254u);
    const struct
    {
        Delivery::Kind kind;
        std::string address;
        bool possible;
    } cases[] = {
        // By address: four numbers up to 255, or a host name.
        {Delivery::kByIP, "10.0.0.255", true},
        {Delivery::kByIP, "pc.dept.example.org", true},
        {Delivery::kByIP, longLabel + ".example.org", true},
        {Delivery::kByIP, "10.0.0.256", false},
        // Read as octal by the resolver: 10.0.0.8.
        {Delivery::kByIP, "10.0.0.010", false},
        {Delivery::kByIP, "10.0.0.", false},
        {Delivery::kByIP, "10..0.1", false},
        {Delivery::kByIP, "1.2.3.4.5", false},
        {Delivery::kByIP, longLabel + "a.example.org", false},
        {Delivery::kByIP, "pc 1.dept.example.org", false},
        {Delivery::kByIP, "", false},
        // By name: what the name service can know, or a longer host name.
        {Delivery::kByName, "KIM PC", true},
        {Delivery::kByName, "fileserver-third-floor", true},
        {Delivery::kByName, "Maximilian Mustermann", false},
        {Delivery::kByName, "   ", false},
        {Delivery::kByName, "TAB\tPC", false},
        {Delivery::kByName, std::string(254, 'x'), false},
        // By e-mail.
        {Delivery::kByEMail, "dana@example.test", true},
        {Delivery::kByEMail, "k.l@mail.ex.kr", true},
        {Delivery::kByEMail, "<dana@example.test>", true},
        {Delivery::kByEMail, longestMail, true},
        {Delivery::kByEMail, "x" + longestMail, false},
        {Delivery::kByEMail, localPart + "k@example.org", false},
        {Delivery::kByEMail, "dana@example.te st", false},
        {Delivery::kByEMail, "da na@example.test", false},
        {Delivery::kByEMail, "@example.test", false},
        {Delivery::kByEMail, "dana@", false},
        {Delivery::kByEMail, "dana@.example.test", false},
        {Delivery::kByEMail, "dana.@example.test", false},
        {Delivery::kByEMail, "da..na@example.test", false},
        {Delivery::kByEMail, "dana@example..test", false},
        {Delivery::kByEMail, "dana@10.0.0.1", false},
        {Delivery::kByEMail, "dana@exa\nmple.test", false},
        {Delivery::kByEMail, "<dana@example.test", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The recipient between two that can exist.
        const CMessenger::SendResult result = m_messenger->Send(
            DraftOf("Hi", "x"),
            PlanOf({To(Delivery::kByIP, kPeer), To(c.kind, c.address), To(Delivery::kByIP, kStranger)}));
        EXPECT_EQ(result.refused, c.possible ? 0 : 1);
        EXPECT_EQ(m_events.Take(), c.possible ? std::vector<std::string>{}
                                              : std::vector<std::string>{"cannot exist " + c.address});
        EXPECT_EQ(Sent(kPeer).size(), 1u);
        EXPECT_EQ(Sent(kStranger).size(), 1u);
        const bool mail = c.kind == Delivery::kByEMail;
        EXPECT_EQ(result.mailRecipients.GetCount(), mail && c.possible ? 1 : 0);
        EXPECT_EQ(result.sent, 2 + (!mail && c.possible ? 1 : 0));
        const std::size_t byName = m_network->TakeSentByName().size();
        const std::size_t others = m_network->TakeSent().size();
        EXPECT_EQ(byName + others, c.possible && !mail ? 1u : 0u);
    }
}

// A presence query is answered once, to the address it came from, with the
// receive mode, whatever host its text names (with no window shown, or
// none at all); never when that text is empty or no dotted address.
TEST_F(MessengerTest, PresenceQueriesAreAnsweredOnceToTheirSourceWithTheReceiveMode)
{
    const std::string query = std::string("<{[BM]}>") + kPeer;
    const struct
    {
        int mode;
        std::string query;
        std::vector<std::string> answers;
    } cases[] = {
        {PopupPacket::kNormal, query, {"<{[BO]}>127.0.0.170"}},
        {PopupPacket::kAutoReply, query, {"<{[BA]}>127.0.0.170"}},
        {PopupPacket::kDeny, query, {"<{[BB]}>127.0.0.170"}},
        // Hidden, but answered; so is a query naming another host.
        {PopupPacket::kHide, query, {"<{[BF]}>127.0.0.170"}},
        {PopupPacket::kNormal, "<{[BM]}>127.0.0.57", {"<{[BO]}>127.0.0.170"}},
        {PopupPacket::kNormal, "<{[BM]}>", {}},
        {PopupPacket::kNormal, "<{[BM]}>127.0.0.", {}},
        {PopupPacket::kNormal, "<{[BM]}>127.0.0.171; rm", {}},
    };
    for (const auto& c : cases) {
        m_messenger->SetReceiveMode(c.mode);
        m_network->Deliver(Road::kBuddy, c.query, kPeer);
        EXPECT_EQ(Sent(kPeer, Road::kBuddy), c.answers) << c.query << " in mode " << c.mode;
        EXPECT_TRUE(m_network->TakeSent().empty()) << "an answer went elsewhere";
    }
    EXPECT_TRUE(m_events.Take().empty());
}
