// The chat-room windows offscreen beside a real send window on 127.0.0.31:
// the room list filled from the engine's messages, the nickname refused when
// the room has it, the room-information checks, the chat-room window showing
// each line in its sender's colours with joins and leaves, and the whole
// multi-chat launch from the send window's command. Engines that really talk
// stand on 127.0.0.32 to 127.0.0.34.
#include "Artifacts.h"
#include "ModalDriver.h"
#include "SendWindowFixture.h"

#include "chat/ChatMessages.h"
#include "chat/DPChat.h"
#include "chat/DPChatDlg.h"
#include "chat/NickNameDlg.h"
#include "chat/RoomDlg.h"
#include "chat/RoomInfoDlg.h"
#include "contacts/IPAddressCtrl.h"
#include "contacts/SelectNetworkDlg.h"
#include "controls/ColorEdit.h"
#include "controls/RichEditEx.h"
#include "core/WSPChatTag.h"
#include "core/WSPMessageData.h"
#include "platform/base/MessageQueue.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QAbstractButton>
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

// One run of equally formatted text in the transcript.
struct TextRun
{
    CString text;
    COLORREF colour = 0;
    int twips = 0;
    bool bold = false;
    bool operator==(const TextRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextRun& run)
{
    return out << "{\"" << run.text << "\", " << std::hex << run.colour << std::dec << ", " << run.twips
               << ", " << run.bold << "}";
}

std::vector<TextRun> Runs(const QTextEdit* transcript)
{
    std::vector<TextRun> runs;
    for (QTextBlock block = transcript->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            runs.push_back(TextRun{FromQString(fragment.text()), FromQColor(format.foreground().color()),
                                   static_cast<int>(format.fontPointSize() * 20 + 0.5),
                                   format.fontWeight() == QFont::Bold});
        }
    }
    return runs;
}

CString Tagged(int kind, COLORREF colour, int size, const CString& text)
{
    CWSPChatTag tag;
    tag.SetMV(kind);
    tag.SetFontColor(colour);
    tag.SetFontSize(size);
    return tag.MakeTaggedText(text);
}

std::vector<CString> Texts(const QListWidget* list)
{
    std::vector<CString> texts;
    for (int row = 0; row < list->count(); ++row)
        texts.push_back(FromQString(list->item(row)->text()));
    return texts;
}

std::vector<CString> BoxTexts(const CScriptedPrompt& prompt)
{
    std::vector<CString> texts;
    for (const auto& question : prompt.Questions())
        if (question.kind == CScriptedPrompt::Kind::Box)
            texts.push_back(question.text);
    return texts;
}

CSessionInfo Session(const CString& name, DWORD current, DWORD maximum, std::uint8_t id)
{
    CSessionInfo session;
    session.m_strName = name;
    session.m_dwCurrentPlayers = current;
    session.m_dwMaxPlayers = maximum;
    session.m_guidInstance.bytes[0] = id;
    return session;
}

void Type(QWidget* dialog, int id, const QString& text)
{
    auto* field = GetDlgItemAs<QLineEdit>(dialog, id);
    ASSERT_NE(field, nullptr) << id;
    field->clear();
    QTest::keyClicks(field, text);
}

void Click(QWidget* window, int id)
{
    auto* button = GetDlgItemAs<QAbstractButton>(window, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

CPlaySettings EngineAt(const char* address)
{
    CPlaySettings settings;
    settings.localAddress = address;
    settings.peerTimeout = 1000ms;
    settings.connectTimeout = 2000ms;
    return settings;
}

} // namespace

class ChatRoomWindowTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<CTestWspDlg>();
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
        m_room = new CRoomDlg(m_owner.get(), &m_idle);
        ASSERT_TRUE(m_room->IsWindow());
        m_room->PostUserMessage(
            MakeUserMessage(WM_ROOM_SESSION_LIST, std::vector<CSessionInfo>{Session("Lunch", 2, 10, 1),
                                                                            Session("Night owls", 1, 4, 2)}));
        ASSERT_TRUE(WaitFor([&] { return m_room->GetRoomList()->topLevelItemCount() == 2; }));
        // The players of the first room, selected; one of the second comes late.
        for (const char* name : {"Bo", "Ann"})
            m_room->PostUserMessage(MakeUserMessage(WM_ROOM_PLAYER_NAME, CString(name), 0));
        m_room->PostUserMessage(MakeUserMessage(WM_ROOM_PLAYER_NAME, CString("Owl"), 1));
        m_room->PostUserMessage(MakeUserMessage(WM_ROOM_PLAYER_NAME, CString("Ann"), 0));
        ASSERT_TRUE(WaitFor([&] { return m_room->GetPlayerList()->count() == 2; }));
        QCoreApplication::processEvents();
    }

    // A chat-room window of Ann in "Lunch" over engine.
    void OpenChat(CDPChat* engine)
    {
        m_owner->SetChatRoom("Lunch", "Ann");
        m_chat = new CDPChatDlg(m_owner.get(), engine);
        if (engine)
            engine->SetChatDlg(m_chat);
        ASSERT_TRUE(m_chat->Create());
    }

    std::unique_ptr<CTestWspDlg> m_owner;
    CDPChat m_idle;
    QPointer<CRoomDlg> m_room;
    QPointer<CDPChatDlg> m_chat;
};

TEST_F(ChatRoomWindowTest, RoomListShowsTheRoomsFoundAndThePlayersOfTheSelectedRoom)
{
    OpenRoomList();
    EXPECT_EQ(GetWindowText(m_room), "Multi Room");
    QTreeWidget* rooms = m_room->GetRoomList();
    const QStringList header = {rooms->headerItem()->text(0), rooms->headerItem()->text(1),
                                rooms->headerItem()->text(2)};
    EXPECT_EQ(header, (QStringList{"Room", "Num", "Room Title"}));
    const auto row = [&](int i) {
        const QTreeWidgetItem* item = rooms->topLevelItem(i);
        return QStringList{item->text(0), item->text(1), item->text(2)};
    };
    EXPECT_EQ(row(0), (QStringList{"1", "2/10", "Lunch"}));
    EXPECT_EQ(row(1), (QStringList{"2", "1/4", "Night owls"}));
    EXPECT_EQ(rooms->currentItem(), rooms->topLevelItem(0)) << "the first room is selected";
    EXPECT_TRUE(m_room->IsRoomSelected());
    EXPECT_EQ(m_room->GetSelectedRoomName(), "Lunch");
    EXPECT_TRUE(GetDlgItem(m_room, CRoomDlg::IDC_JOIN)->isEnabled());
    EXPECT_EQ(Texts(m_room->GetPlayerList()), (std::vector<CString>{"    Ann", "    Bo"}))
        << "sorted, indented";
    SaveArtifact(*m_room, "room_list");

    // Enter in the list joins nothing (no nickname is asked).
    bool asked = false;
    OnNextModal(
        [&](QWidget* nickName) {
            asked = true;
            Click(nickName, IDCANCEL);
        },
        500);
    QTest::keyClick(rooms, Qt::Key_Return);
    WaitFor([] { return false; }, 700);
    EXPECT_FALSE(asked);

    // Another room: its players replace the others.
    rooms->setCurrentItem(rooms->topLevelItem(1));
    EXPECT_EQ(m_room->GetSelectedRoomName(), "Night owls");
    EXPECT_EQ(m_room->GetPlayerList()->count(), 0);
}

TEST_F(ChatRoomWindowTest, NoRoomFoundDisablesJoinAndAFailedMakeKeepsTheRoomList)
{
    m_room = new CRoomDlg(m_owner.get(), &m_idle);
    m_room->PostUserMessage(CUserMessage{WM_ROOM_SESSION_LIST, 0, 0, nullptr});
    ASSERT_TRUE(WaitFor([&] { return !GetDlgItem(m_room, CRoomDlg::IDC_JOIN)->isEnabled(); }));
    EXPECT_EQ(m_room->GetRoomList()->topLevelItemCount(), 0);

    // Make still asks; an engine without a network cannot open the room.
    OnNextModal([](QWidget* info) {
        Type(info, CRoomInfoDlg::IDC_TITLE, "Tea");
        Type(info, CRoomInfoDlg::IDC_NAME, "Ann");
        Click(info, IDOK);
    });
    Click(m_room, CRoomDlg::IDC_MAKE);
    EXPECT_EQ(BoxTexts(m_prompt), (std::vector<CString>{"Join failed."}));
    EXPECT_TRUE(m_room->IsWindow());
    EXPECT_EQ(m_owner->GetDPChatDlg(), nullptr);
}

TEST_F(ChatRoomWindowTest, JoinRefusesANicknameThatThePlayersOfTheRoomHave)
{
    OpenRoomList();
    struct Case
    {
        const char* nickName;
        const char* box;
    };
    const Case cases[] = {
        {"Ann", "Same person already exist!! Please input another name."},
        {"bO", "Same person already exist!! Please input another name."},
        // Not in the room: joining is tried (and fails here, without a network).
        {"Cy", "Join failed."},
    };
    for (const Case& c : cases) {
        CScriptedPrompt prompt;
        CScopedPrompt scoped(prompt);
        OnNextModal([&](QWidget* dialog) {
            EXPECT_EQ(GetWindowText(dialog), "Personal information");
            Type(dialog, CNickNameDlg::IDC_NAME, c.nickName);
            Click(dialog, IDOK);
        });
        Click(m_room, CRoomDlg::IDC_JOIN);
        EXPECT_EQ(BoxTexts(prompt), (std::vector<CString>{c.box})) << c.nickName;
        EXPECT_TRUE(m_room->IsWindow());
    }
}

TEST_F(ChatRoomWindowTest, RoomInformationAndNicknameRefuseWhatCannotMakeARoom)
{
    struct Case
    {
        const char* title;
        const char* name;
        const char* maximum;
        const char* box; // null: accepted
    };
    const Case cases[] = {
        {"Tea", "Ann", "1", "Please enter an integer between 2 and 30."},
        {"Tea", "Ann", "31", "Please enter an integer between 2 and 30."},
        {"", "Ann", "10", "Input room title."},
        {"Tea", "", "10", "Input name."},
        {"Tea", "Ann", "30", nullptr},
    };
    for (const Case& c : cases) {
        CScriptedPrompt prompt;
        CScopedPrompt scoped(prompt);
        CRoomInfoDlg info;
        OnNextModal([&](QWidget* dialog) {
            Type(dialog, CRoomInfoDlg::IDC_TITLE, c.title);
            Type(dialog, CRoomInfoDlg::IDC_NAME, c.name);
            Type(dialog, CRoomInfoDlg::IDC_MAXIMUM, c.maximum);
            if (!c.box)
                SaveArtifact(*dialog, "room_information");
            Click(dialog, IDOK);
            if (c.box)
                Click(dialog, IDCANCEL);
        });
        const int result = info.DoModal();
        if (c.box) {
            EXPECT_EQ(result, IDCANCEL) << c.title << "/" << c.name << "/" << c.maximum;
            EXPECT_EQ(BoxTexts(prompt), (std::vector<CString>{c.box}));
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(info.m_strTitle, "Tea");
            EXPECT_EQ(info.m_nMaximum, 30);
            EXPECT_TRUE(BoxTexts(prompt).empty());
        }
    }

    // Names longer than 15 characters cannot be typed, here or as a nickname.
    CRoomInfoDlg info;
    OnNextModal([](QWidget* dialog) {
        Type(dialog, CRoomInfoDlg::IDC_TITLE, "Tea");
        Type(dialog, CRoomInfoDlg::IDC_NAME, "Maximilianus-Tertius");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(info.DoModal(), IDOK);
    EXPECT_EQ(info.m_strName, "Maximilianus-Te");
    CNickNameDlg nick;
    OnNextModal([](QWidget* dialog) {
        Click(dialog, IDOK); // empty: refused, the dialog stays
        Type(dialog, CNickNameDlg::IDC_NAME, "Maximilianus-Tertius");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(nick.DoModal(), IDOK);
    EXPECT_EQ(nick.m_strName, "Maximilianus-Te");
    EXPECT_EQ(BoxTexts(m_prompt), (std::vector<CString>{"Input name."}));
}

TEST_F(ChatRoomWindowTest, LinesShowInTheirSendersColoursWithJoinsAndLeaves)
{
    OpenChat(&m_idle);
    EXPECT_EQ(GetWindowText(m_chat), "Multi Chat");
    // A burst of events, all queued before the window handles any: each
    // carries its own sender.
    const auto post = [&](UINT id, auto payload) { m_chat->PostUserMessage(MakeUserMessage(id, payload)); };
    post(WM_CHAT_MEMBER_LISTED, CChatMember{"Ann", 1, {}});
    post(WM_CHAT_MEMBER_JOINED, CChatMember{"Bo", 2, "Bo has joined."});
    post(WM_CHAT_MEMBER_JOINED, CChatMember{"Cy", 3, "Cy has joined."});
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Bo", 2, Tagged(100, RGB(255, 120, 120), 20, "hello from Bo")});
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Cy", 3, Tagged(100, RGB(120, 255, 120), 24, "and Cy")});
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Cy", 3, Tagged(102, RGB(1, 2, 3), 20, "kind unknown")});
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Bo", 2, Tagged(101, RGB(255, 120, 120), 20, "psst")});
    ASSERT_TRUE(WaitFor(
        [&] { return m_chat->GetMembers()->count() == 3 && Runs(m_chat->GetTranscript()).size() >= 9; }));
    m_chat->SetFontColour(RGB(140, 200, 255));
    m_chat->GetInput()->setText("hi both");
    QTest::keyClick(m_chat->GetInput(), Qt::Key_Return);
    EXPECT_TRUE(m_chat->GetInput()->text().isEmpty());
    EXPECT_EQ(Texts(m_chat->GetMembers()), (std::vector<CString>{"Ann", "Bo", "Cy"}));
    SaveArtifact(*m_chat, "chat_room");

    post(WM_CHAT_MEMBER_LEFT, CChatMember{"Bo", 2, "Bo has left."});
    ASSERT_TRUE(WaitFor([&] { return m_chat->GetMembers()->count() == 2; }));
    EXPECT_EQ(Texts(m_chat->GetMembers()), (std::vector<CString>{"Ann", "Cy"}));

    constexpr COLORREF name = CDPChatDlg::kNameColour;
    constexpr COLORREF system = CDPChatDlg::kSystemColour;
    constexpr COLORREF mark = CDPChatDlg::kPrivateMarkColour;
    // One run per change of format; the line breaks end the transcript's paragraphs.
    const std::vector<TextRun> expected = {
        {"Bo has joined.", system, 200, false},
        {"Cy has joined.", system, 200, false},
        {"Bo :", name, 200, true},
        {" hello from Bo", RGB(255, 120, 120), 200, false},
        {"Cy :", name, 200, true},
        {" and Cy", RGB(120, 255, 120), 240, false},
        {"(priv.)", mark, 200, false},
        {" Bo :", name, 200, true},
        {" psst", RGB(255, 120, 120), 200, false},
        {"Ann :", name, 200, true},
        {"    hi both", RGB(140, 200, 255), 200, false},
        {"Bo has left.", system, 200, false},
    };
    EXPECT_EQ(Runs(m_chat->GetTranscript()), expected) << "the line of kind 102 shows nothing";
}

TEST_F(ChatRoomWindowTest, FontSizeStepsWithinItsBoundsAndPrivateModeFollowsTheMemberMenu)
{
    OpenChat(&m_idle);
    for (int i = 0; i < 20; ++i)
        Click(m_chat, CDPChatDlg::IDC_FONT_BIGGER);
    EXPECT_EQ(m_chat->GetFontSize(), 80);
    for (int i = 0; i < 20; ++i)
        Click(m_chat, CDPChatDlg::IDC_FONT_SMALLER);
    EXPECT_EQ(m_chat->GetFontSize(), 10);

    for (DPID id : {1u, 2u, 3u})
        m_chat->AddMember(id == 1 ? "Ann" : id == 2 ? "Bo" : "Cy", id);
    QListWidget* members = m_chat->GetMembers();
    members->setCurrentRow(0); // Ann, the user
    EXPECT_EQ(m_chat->BuildMemberMenu(), nullptr) << "no menu on the own row";
    members->setCurrentRow(1); // Bo
    auto menu = m_chat->BuildMemberMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions().front()->trigger();
    EXPECT_TRUE(m_chat->IsPrivateMode());
    EXPECT_EQ(m_chat->GetPrivateTarget(), 2u);
    members->setCurrentRow(2); // Cy: the item is checked and grey
    menu = m_chat->BuildMemberMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().front()->isChecked());
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    // The private target leaves: private mode ends, and the window says so.
    EXPECT_TRUE(m_chat->RemoveMember(2));
    EXPECT_FALSE(m_chat->IsPrivateMode());
    EXPECT_GE(FromQString(m_chat->GetTranscript()->toPlainText()).Find("Bo has left; private mode ended"), 0);
    EXPECT_FALSE(m_chat->RemoveMember(3)) << "another member's leaving ends nothing";
}

// Ann talks privately to Bo while Cy listens; Bo leaves. The line Ann enters
// next, meant for Bo, goes nowhere; private mode ends visibly; what Ann then
// enters goes to everybody, Cy included.
TEST_F(ChatRoomWindowTest, APrivateLineNeverGoesToTheRoomWhenThePrivateMemberLeaves)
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

TEST_F(ChatRoomWindowTest, ALongLineIsCutToWhatTheTagCanCarryOnACharacterBoundary)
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

TEST_F(ChatRoomWindowTest, MultiChatCommandOpensTheRoomListThenTheRoomItMade)
{
    // The network chooser: this network.
    OnNextModal([](QWidget* chooser) { Click(chooser, IDOK); });
    m_owner->OnCommand(CWspDlg::ID_MULTI_CHAT);
    CRoomDlg* room = m_owner->GetRoomDlg();
    ASSERT_NE(room, nullptr);
    // Again while the room list is open: nothing is asked and the list stays.
    bool asked = false;
    OnNextModal(
        [&](QWidget* chooser) {
            asked = true;
            Click(chooser, IDCANCEL);
        },
        500);
    m_owner->OnCommand(CWspDlg::ID_MULTI_CHAT);
    WaitFor([] { return false; }, 700);
    EXPECT_FALSE(asked);
    EXPECT_EQ(m_owner->GetRoomDlg(), room);

    OnNextModal([](QWidget* info) {
        Type(info, CRoomInfoDlg::IDC_TITLE, "Tea");
        Type(info, CRoomInfoDlg::IDC_NAME, "Ann");
        Type(info, CRoomInfoDlg::IDC_MAXIMUM, "5");
        Click(info, IDOK);
    });
    room->OnMake();
    CDPChatDlg* chat = m_owner->GetDPChatDlg();
    ASSERT_NE(chat, nullptr) << (BoxTexts(m_prompt).empty() ? CString() : BoxTexts(m_prompt).front());
    EXPECT_EQ(m_owner->GetRoomDlg(), nullptr);
    EXPECT_EQ(chat->GetRoomName(), "Tea");
    EXPECT_EQ(chat->GetNickName(), "Ann");
    EXPECT_TRUE(m_owner->GetDPChat()->IsHost());
    ASSERT_TRUE(WaitFor([&] { return chat->GetMembers()->count() == 1; }));
    EXPECT_EQ(Texts(chat->GetMembers()), (std::vector<CString>{"Ann"}));

    Click(chat, CDPChatDlg::IDC_INVITE);
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_TITLE), "[Invite message]");
    EXPECT_EQ(GetDlgItemText(m_owner.get(), CWspDlg::IDC_BODY), "Ann invited you to the room 'Tea'");

    chat->OnCloseButton();
    EXPECT_EQ(m_owner->GetDPChatDlg(), nullptr);
    EXPECT_FALSE(m_owner->GetDPChat()->IsHost()) << "the room was left";
    EXPECT_TRUE(BoxTexts(m_prompt).empty());
}

TEST_F(ChatRoomWindowTest, AnInvitationFromAnotherSubnetOffersItsSendersAddress)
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
    for (const Case& c : cases) {
        auto record = std::make_unique<CWSPMessageData>();
        record->SetTitle(c.title);
        record->SetText("Bo invited you to the room 'Tea'");
        record->SetUserName("Bo");
        record->SetIp(c.sender);
        m_owner->ShowReceivedMessage(std::move(record));
        ASSERT_NE(m_owner->GetReceiveDlg(), nullptr);
        bool external = false;
        CString offered;
        OnNextModal([&](QWidget* chooser) {
            external = GetDlgItemAs<QAbstractButton>(chooser, CSelectNetworkDlg::IDC_EXTERNAL)->isChecked();
            offered = chooser->findChild<CIPAddressCtrl*>()->GetAddress();
            Click(chooser, IDCANCEL);
        });
        m_owner->OnCommand(CWspDlg::ID_MULTI_CHAT);
        EXPECT_EQ(external, c.external) << c.title << " from " << c.sender;
        if (c.external) {
            EXPECT_EQ(offered, c.sender);
        }
        EXPECT_EQ(m_owner->GetRoomDlg(), nullptr) << "cancelled: no room list";
    }
}
