// The chat-room windows beside a real send window on 127.0.0.31, whose
// messenger is opened over the fake network: the whole multi-chat launch from
// the send window's command, an invitation from another subnet arriving as a
// peer sends it, and a long line between engines that really talk, on
// 127.0.0.32 and 127.0.0.33.
#include "Artifacts.h"
#include "ChatRoomTestSupport.h"
#include "ModalDriver.h"
#include "PeerPacket.h"
#include "SendWindowFixture.h"

#include "chat/DPChatDlg.h"
#include "chat/NickNameDlg.h"
#include "chat/RoomDlg.h"
#include "chat/RoomInfoDlg.h"
#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "contactsui/IPAddressCtrl.h"
#include "contactsui/SelectNetworkDlg.h"
#include "controls/ColorEdit.h"
#include "controls/RichEditEx.h"
#include "core/WSPChatTag.h"
#include "core/WSPMessageData.h"
#include "platform/base/MessageQueue.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <chrono>

using namespace std::chrono_literals;

namespace {

CPlaySettings EngineAt(const char* address)
{
    CPlaySettings settings;
    settings.localAddress = address;
    settings.peerTimeout = 1000ms;
    settings.connectTimeout = 2000ms;
    return settings;
}

} // namespace

class ChatRoomOfSendWindowTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<CTestWspDlg>(Network::kFake);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
    }
    void TearDown() override
    {
        delete m_room.data();
        delete m_chat.data();
        m_owner->FinishTransition();
        m_owner.reset();
    }

    // A room list over an engine that has no network: it lists what the test posts.
    void OpenRoomList()
    {
        m_room = new CRoomDlg(m_owner.get(), m_owner.get(), &m_idle);
        ASSERT_TRUE(m_room->IsWindow());
        ASSERT_NO_FATAL_FAILURE(FillRoomList(m_room));
    }

    // A chat-room window of Ann in "Lunch" over engine.
    void OpenChat(CDPChat* engine)
    {
        As<CChatServices>(*m_owner).SetChatRoom("Lunch", "Ann");
        m_chat = new CDPChatDlg(m_owner.get(), m_owner.get(), m_owner.get(), engine);
        if (engine)
            engine->SetChatDlg(m_chat);
        ASSERT_TRUE(m_chat->Create());
    }

    void ListRoomOf(CDPChat& host, CDPChat& member, DWORD maximum);
    void ClickJoin(const char* nickName);

    std::unique_ptr<CTestWspDlg> m_owner;
    CDPChat m_idle;
    QPointer<CRoomDlg> m_room;
    QPointer<CDPChatDlg> m_chat;
};

TEST_F(ChatRoomOfSendWindowTest, ALongLineIsCutToWhatTheTagCanCarryOnACharacterBoundary)
{
    CDPChat host(EngineAt("127.0.0.32"));
    CMessageQueue memberRooms;
    CMessageQueue memberChat;
    CDPChat member(EngineAt("127.0.0.33"));
    ASSERT_TRUE(host.CreateDirectPlay());
    ASSERT_TRUE(host.CreateTcpAddress("127.0.0.32"));
    ASSERT_TRUE(host.SelectServiceProvider(CDPChat::kServiceTcpIp));
    ASSERT_TRUE(member.CreateDirectPlay());
    ASSERT_TRUE(member.CreateTcpAddress("127.0.0.32"));
    ASSERT_TRUE(member.SelectServiceProvider(CDPChat::kServiceTcpIp));
    ASSERT_TRUE(host.HostRoom("Lunch", "Ann", 4));
    member.SetRoomDlg(&memberRooms);
    member.SetChatDlg(&memberChat);
    member.StartSessionEnum(20);
    const auto list = memberRooms.Wait(5s);
    ASSERT_TRUE(list && list->Payload<std::vector<CSessionInfo>>());
    ASSERT_TRUE(member.JoinRoom(list->Payload<std::vector<CSessionInfo>>()->front().m_guidInstance, "Bo"));
    OpenChat(&host);

    // 600 two-byte characters: 1200 bytes, more than three digits can count.
    CString text;
    for (int i = 0; i < 600; ++i)
        text += "\xC3\xA9";
    m_chat->SendText(text);
    std::optional<CUserMessage> got;
    while ((got = memberChat.Wait(5s)) && got->message != WM_CHAT_RECEIVE_TEXT) {
    }
    ASSERT_TRUE(got);
    const CChatLine* line = got->Payload<CChatLine>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sender, "Ann");
    CWSPChatTag tag;
    tag.ParseTaggedText(line->text);
    CString cut;
    for (int i = 0; i < 499; ++i)
        cut += "\xC3\xA9";
    EXPECT_EQ(tag.GetText(), cut) << "998 bytes: whole characters only";
    EXPECT_EQ(FromQString(m_chat->GetTranscript()->toPlainText()).Find(cut + "\n") >= 0, true)
        << "the window shows what was sent";
    m_chat->DestroyWindow();
    member.Shutdown();
    host.Shutdown();
}

// A room list over member, listing what host has made ("Lunch", at most maximum).
void ChatRoomOfSendWindowTest::ListRoomOf(CDPChat& host, CDPChat& member, DWORD maximum)
{
    for (CDPChat* engine : {&host, &member}) {
        ASSERT_TRUE(engine->CreateDirectPlay());
        ASSERT_TRUE(engine->CreateTcpAddress("127.0.0.32"));
        ASSERT_TRUE(engine->SelectServiceProvider(CDPChat::kServiceTcpIp));
    }
    ASSERT_TRUE(host.HostRoom("Lunch", "Ann", maximum));
    m_room = new CRoomDlg(m_owner.get(), m_owner.get(), &member);
    member.StartSessionEnum(20); // sooner than the window's 2 seconds
    ASSERT_TRUE(WaitFor([&] { return m_room->GetRoomList()->topLevelItemCount() == 1; }));
}

// Joins the selected room as nickName, clicking Join as the user does.
void ChatRoomOfSendWindowTest::ClickJoin(const char* nickName)
{
    OnNextModal([nickName](QWidget* dialog) {
        Type(dialog, CNickNameDlg::IDC_NAME, nickName);
        Click(dialog, IDOK);
    });
    Click(m_room, CRoomDlg::IDC_JOIN);
}

// The join waits for the room's host on the engine's thread: the room list
// shows it is joining and goes on handling what is posted to it, and the end
// comes as one posted message that says the join failed.
TEST_F(ChatRoomOfSendWindowTest, JoiningARoomWhoseHostIsSilentLeavesTheRoomListHandlingEvents)
{
    auto host = std::make_unique<CDPChat>(EngineAt("127.0.0.32"));
    CDPChat member(EngineAt("127.0.0.33"));
    ASSERT_NO_FATAL_FAILURE(ListRoomOf(*host, member, 4));
    host.reset(); // the room stays listed, but nobody answers for it

    ClickJoin("Bo");
    // Posted once the click is over: handled while the join still waits.
    bool handled = false;
    bool joiningWhenHandled = false;
    QMetaObject::invokeMethod(
        m_room,
        [&] {
            handled = true;
            joiningWhenHandled = m_room->IsJoining() && BoxTexts(m_prompt).empty();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return handled; }));
    EXPECT_TRUE(joiningWhenHandled) << "the event waited for the join";
    EXPECT_FALSE(GetDlgItem(m_room, CRoomDlg::IDC_JOIN)->isEnabled());
    EXPECT_FALSE(GetDlgItem(m_room, CRoomDlg::IDC_MAKE)->isEnabled());
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the wait cursor shows";
    m_room->repaint();
    SaveArtifact(*m_room, "room_list_joining");

    ASSERT_TRUE(WaitFor([&] { return !m_room->IsJoining(); }));
    EXPECT_EQ(BoxTexts(m_prompt), (std::vector<CString>{"Join failed."}));
    EXPECT_TRUE(GetDlgItem(m_room, CRoomDlg::IDC_JOIN)->isEnabled());
    EXPECT_TRUE(GetDlgItem(m_room, CRoomDlg::IDC_MAKE)->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(FindTopLevel<CDPChatDlg>(), nullptr);
    EXPECT_EQ(member.GetPlayerId(), 0u);
    m_room->DestroyWindow();
    member.Shutdown();
}

// A full room says so, then that the join failed, as the posted end of the join.
TEST_F(ChatRoomOfSendWindowTest, JoiningAFullRoomSaysSoThenThatTheJoinFailed)
{
    CDPChat host(EngineAt("127.0.0.32"));
    CDPChat member(EngineAt("127.0.0.33"));
    ASSERT_NO_FATAL_FAILURE(ListRoomOf(host, member, 2));
    CDPChat other(EngineAt("127.0.0.34"));
    ASSERT_TRUE(other.CreateDirectPlay());
    ASSERT_TRUE(other.CreateTcpAddress("127.0.0.32"));
    ASSERT_TRUE(other.SelectServiceProvider(CDPChat::kServiceTcpIp));
    CMessageQueue otherRooms;
    other.SetRoomDlg(&otherRooms);
    other.StartSessionEnum(20);
    const auto list = otherRooms.Wait(5s);
    ASSERT_TRUE(list && list->Payload<std::vector<CSessionInfo>>());
    ASSERT_TRUE(other.JoinRoom(list->Payload<std::vector<CSessionInfo>>()->front().m_guidInstance, "Cy"));

    ClickJoin("Bo");
    ASSERT_TRUE(WaitFor([&] { return !m_room->IsJoining(); }));
    EXPECT_EQ(BoxTexts(m_prompt), (std::vector<CString>{"The room is full.", "Join failed."}));
    EXPECT_EQ(FindTopLevel<CDPChatDlg>(), nullptr);
    m_room->DestroyWindow();
    member.Shutdown();
    other.Shutdown();
    host.Shutdown();
}

// Closing the room list while its join waits ends the join at once, and no
// room stays open behind it.
TEST_F(ChatRoomOfSendWindowTest, ClosingTheRoomListWhileJoiningEndsTheJoin)
{
    auto host = std::make_unique<CDPChat>(EngineAt("127.0.0.32"));
    CDPChat member(EngineAt("127.0.0.33"));
    ASSERT_NO_FATAL_FAILURE(ListRoomOf(*host, member, 4));
    host.reset();
    ClickJoin("Bo");
    ASSERT_TRUE(member.IsJoining());
    m_room->OnCloseButton();
    member.Shutdown(); // ends the join rather than waiting for its time-out
    EXPECT_FALSE(member.IsJoining());
    EXPECT_EQ(member.GetPlayerId(), 0u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(BoxTexts(m_prompt).empty());
}

TEST_F(ChatRoomOfSendWindowTest, MultiChatCommandOpensTheRoomListThenTheRoomItMade)
{
    // The network chooser: this network.
    OnNextModal([](QWidget* chooser) { Click(chooser, IDOK); });
    m_owner->OnCommand(CWspDlg::ID_MULTI_CHAT);
    CRoomDlg* room = FindTopLevel<CRoomDlg>();
    ASSERT_NE(room, nullptr);
    // Again while the room list is open: nothing is asked and the list stays.
    bool asked = false;
    const auto done = OnNextModal(
        [&](QWidget* chooser) {
            asked = true;
            Click(chooser, IDCANCEL);
        },
        500);
    m_owner->OnCommand(CWspDlg::ID_MULTI_CHAT);
    ASSERT_TRUE(WaitFor([&] { return *done; }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(FindTopLevel<CRoomDlg>(), room);

    OnNextModal([](QWidget* info) {
        Type(info, CRoomInfoDlg::IDC_TITLE, "Tea");
        Type(info, CRoomInfoDlg::IDC_NAME, "Ann");
        Type(info, CRoomInfoDlg::IDC_MAXIMUM, "5");
        Click(info, IDOK);
    });
    room->OnMake();
    // The room is made off the window's thread; the chat-room window opens when it is.
    ASSERT_TRUE(
        WaitFor([&] { return FindTopLevel<CDPChatDlg>() != nullptr || !BoxTexts(m_prompt).empty(); }));
    CDPChatDlg* chat = FindTopLevel<CDPChatDlg>();
    ASSERT_NE(chat, nullptr) << (BoxTexts(m_prompt).empty() ? CString() : BoxTexts(m_prompt).front());
    EXPECT_EQ(FindTopLevel<CRoomDlg>(), nullptr);
    EXPECT_EQ(chat->GetRoomName(), "Tea");
    EXPECT_EQ(chat->GetNickName(), "Ann");
    EXPECT_TRUE(m_owner->GetDPChat()->IsHost());
    EXPECT_EQ(m_owner->GetDPChat(), m_owner->GetMessenger().GetChatRoomEngine())
        << "the engine is the messenger's, beside the other endpoints";
    ASSERT_TRUE(WaitFor([&] { return chat->GetMembers()->count() == 1; }));
    EXPECT_EQ(Texts(chat->GetMembers()), (std::vector<CString>{"Ann"}));

    Click(chat, CDPChatDlg::IDC_INVITE);
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_TITLE), "[Invite message]");
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_BODY), "Ann invited you to the room 'Tea'");

    chat->OnCloseButton();
    EXPECT_EQ(FindTopLevel<CDPChatDlg>(), nullptr);
    EXPECT_FALSE(m_owner->GetDPChat()->IsHost()) << "the room was left";
    EXPECT_TRUE(BoxTexts(m_prompt).empty());
}

TEST_F(ChatRoomOfSendWindowTest, InviteBringsTheSendWindowForwardAndAsksBeforeReplacingADraft)
{
    OpenChat(&m_idle);
    m_owner->hide();
    m_chat->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_chat));
    SetDlgItemText(m_owner.get(), CWspDlg::IDC_TITLE, "Lunch");
    SetDlgItemText(m_owner.get(), CWspDlg::IDC_BODY, "at noon");

    // Cancelled, the draft stays, but the send window has come forward to show it.
    m_prompt.AnswerBox(IDCANCEL);
    Click(m_chat, CDPChatDlg::IDC_INVITE);
    EXPECT_EQ(BoxTexts(m_prompt), (std::vector<CString>{"Current message will be cleared.\n\nContinue?"}));
    EXPECT_TRUE(m_owner->isVisible());
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == m_owner.get(); }));
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_TITLE), "Lunch");
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_BODY), "at noon");

    // Agreed, the invitation replaces it.
    m_chat->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_chat));
    m_prompt.AnswerBox(IDOK);
    Click(m_chat, CDPChatDlg::IDC_INVITE);
    EXPECT_EQ(BoxTexts(m_prompt).size(), 2u);
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == m_owner.get(); }));
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_TITLE), "[Invite message]");
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_BODY), "Ann invited you to the room 'Lunch'");

    // Without a draft nothing is asked.
    SetDlgItemText(m_owner.get(), CWspDlg::IDC_TITLE, "");
    SetDlgItemText(m_owner.get(), CWspDlg::IDC_BODY, "");
    Click(m_chat, CDPChatDlg::IDC_INVITE);
    EXPECT_EQ(BoxTexts(m_prompt).size(), 2u);
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_TITLE), "[Invite message]");
}

TEST_F(ChatRoomOfSendWindowTest, AnInvitationFromAnotherSubnetOffersItsSendersAddress)
{
    // This copy stands on 127.0.0.31.
    struct Case
    {
        const char* title;
        const char* sender;
        bool external;
    };
    const Case cases[] = {
        {"[Invite Message]", "10.1.2.3", true},
        {"[Invite message]", "10.1.2.3", true},
        {"[\xEC\xB4\x88\xEC\xB2\xAD \xEB\xA9\x94\xEC\x8B\x9C\xEC\xA7\x80]", "10.1.2.3", true},
        {"[Invite message]", "127.0.0.99", false}, // the same subnet: the local network
        {"Lunch?", "10.1.2.3", false},             // not an invitation
    };
    // Without quick start the stored address is not read: the sender is
    // compared with the copy's own address all the same.
    for (const char* quickStart : {"1", "0"}) {
        m_owner.reset();
        WriteSettings({{{"Misc", "QuickStart"}, quickStart}});
        m_owner = std::make_unique<CTestWspDlg>(Network::kFake);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
        const CReceivedList& received = m_owner->GetMessenger().GetReceivedList();
        for (const Case& c : cases) {
            ASSERT_TRUE(m_owner->GetNetwork().Deliver(
                CMessengerNetwork::Road::kPopup,
                PeerPacket(c.sender, "Bo", c.title, "Bo invited you to the room 'Tea'"), c.sender));
            // Shown once the event loop turns, as every message from the network.
            ASSERT_TRUE(WaitFor([&] {
                return FindTopLevel<CReceiveMessageDlg>() != nullptr &&
                       received.GetShownNumber() == received.GetCount();
            }));
            ASSERT_EQ(received.GetShown()->GetTitle(), c.title);
            bool external = false;
            CString offered;
            OnNextModal([&](QWidget* chooser) {
                external =
                    GetDlgItemAs<QAbstractButton>(chooser, CSelectNetworkDlg::IDC_EXTERNAL)->isChecked();
                offered = chooser->findChild<CIPAddressCtrl*>()->GetAddress();
                Click(chooser, IDCANCEL);
            });
            m_owner->OnCommand(CWspDlg::ID_MULTI_CHAT);
            EXPECT_EQ(external, c.external)
                << c.title << " from " << c.sender << ", quick start " << quickStart;
            if (c.external) {
                EXPECT_EQ(offered, c.sender);
            }
            EXPECT_EQ(FindTopLevel<CRoomDlg>(), nullptr) << "cancelled: no room list";
        }
    }
}

// Ann talks privately to Bo while Cy listens; Bo leaves. The line Ann enters
// next, meant for Bo, goes nowhere; private mode ends visibly; what Ann then
// enters goes to everybody, Cy included.
TEST_F(ChatRoomOfSendWindowTest, APrivateLineNeverGoesToTheRoomWhenThePrivateMemberLeaves)
{
    CDPChat host(EngineAt("127.0.0.32"));
    ASSERT_TRUE(host.CreateDirectPlay());
    ASSERT_TRUE(host.CreateTcpAddress("127.0.0.32"));
    ASSERT_TRUE(host.SelectServiceProvider(CDPChat::kServiceTcpIp));
    ASSERT_TRUE(host.HostRoom("Lunch", "Ann", 4));
    OpenChat(&host);

    struct Member
    {
        const char* name;
        const char* address;
        CMessageQueue rooms;
        CMessageQueue chat;
        std::unique_ptr<CDPChat> engine;
    };
    Member bo{"Bo", "127.0.0.33", {}, {}, nullptr};
    Member cy{"Cy", "127.0.0.34", {}, {}, nullptr};
    for (Member* m : {&bo, &cy}) {
        m->engine = std::make_unique<CDPChat>(EngineAt(m->address));
        ASSERT_TRUE(m->engine->CreateDirectPlay());
        ASSERT_TRUE(m->engine->CreateTcpAddress("127.0.0.32"));
        ASSERT_TRUE(m->engine->SelectServiceProvider(CDPChat::kServiceTcpIp));
        m->engine->SetRoomDlg(&m->rooms);
        m->engine->SetChatDlg(&m->chat);
        m->engine->StartSessionEnum(20);
        const auto list = m->rooms.Wait(5s);
        ASSERT_TRUE(list && list->Payload<std::vector<CSessionInfo>>());
        ASSERT_TRUE(
            m->engine->JoinRoom(list->Payload<std::vector<CSessionInfo>>()->front().m_guidInstance, m->name));
    }
    QListWidget* members = m_chat->GetMembers();
    ASSERT_TRUE(WaitFor([&] { return members->count() == 3; }));
    const auto rows = members->findItems("Bo", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    members->setCurrentItem(rows.front());
    auto menu = m_chat->BuildMemberMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions().front()->trigger();
    ASSERT_TRUE(m_chat->IsPrivateMode());

    bo.engine->Shutdown();
    ASSERT_TRUE(WaitFor([&] { return members->count() == 2; }));
    EXPECT_FALSE(m_chat->IsPrivateMode());
    const CString ended = "Bo has left; private mode ended";
    EXPECT_GE(FromQString(m_chat->GetTranscript()->toPlainText()).Find(ended), 0);

    CColorEdit* input = m_chat->GetInput();
    QTest::keyClicks(input, "meet at six, just us");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(input->text(), "meet at six, just us") << "the line stays, unsent";
    EXPECT_EQ(FromQString(m_chat->GetTranscript()->toPlainText()).Find("just us"), -1);

    input->clear();
    QTest::keyClicks(input, "hello all");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(input->text().isEmpty());
    // Cy's first line is the one to everybody: the held line never reached Cy.
    std::optional<CUserMessage> got;
    while ((got = cy.chat.Wait(5s)) && got->message != WM_CHAT_RECEIVE_TEXT) {
    }
    ASSERT_TRUE(got);
    CWSPChatTag tag;
    tag.ParseTaggedText(got->Payload<CChatLine>()->text);
    EXPECT_EQ(tag.GetText(), "hello all");
    EXPECT_EQ(tag.GetMV(), CWSPChatTag::kToEverybody);
    m_chat->DestroyWindow();
    cy.engine->Shutdown();
    host.Shutdown();
}
