// The chat-room windows offscreen over engines without a network: the room
// list filled from the engine's messages, the nickname refused when the room
// has it, the room-information checks, and the chat-room window showing each
// line in its sender's colours with joins and leaves.
#include "Artifacts.h"
#include "ChatRoomTestSupport.h"
#include "ModalDriver.h"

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
#include "tests/support/FakeChatServices.h"
#include "tests/support/FakeMessageDraft.h"
#include "tests/support/FakeSkinSettings.h"
#include "tests/support/ProgramDirFixture.h"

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
    // Font size in twentieths of a point, as Runs works it out: a 10-point fragment gives 200 and
    // a 12-point one gives 240.
    int twips = 0;
    bool bold = false;
    // The defaulted equality compares text, colour, size and weight together, so EXPECT_EQ on a
    // whole vector of runs checks every format change at once.
    bool operator==(const TextRun&) const = default;
};

// Prints a run in gtest failure messages, with the colour in hex so its bytes can be read apart;
// std::dec puts the stream back before the size.
std::ostream& operator<<(std::ostream& out, const TextRun& run)
{
    return out << "{\"" << run.text << "\", " << std::hex << run.colour << std::dec << ", " << run.twips
               << ", " << run.bold << "}";
}

// Walks each block of the transcript's document and each fragment in it. A fragment is a stretch
// of one character format, so there is one run per format change. Block separators are not part of
// fragment text, so line breaks never show up as runs.
std::vector<TextRun> Runs(const QTextEdit* transcript)
{
    std::vector<TextRun> runs;
    for (QTextBlock block = transcript->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Point size times 20, plus 0.5 and truncated, rounds to the nearest twip: 17.5 points
            // gives 350. Bold counts only when the weight is exactly QFont::Bold.
            runs.push_back(TextRun{FromQString(fragment.text()), FromQColor(format.foreground().color()),
                                   static_cast<int>(format.fontPointSize() * 20 + 0.5),
                                   format.fontWeight() == QFont::Bold});
        }
    }
    return runs;
}

// Builds a line the way a member's engine carries it: the tag holds the kind, colour and size, and
// MakeTaggedText wraps them around the text.
CString Tagged(int kind, COLORREF colour, int size, const CString& text)
{
    CWSPChatTag tag;
    tag.SetMV(kind);
    tag.SetFontColor(colour);
    tag.SetFontSize(size);
    return tag.MakeTaggedText(text);
}

} // namespace

// The room list and the chat-room window over engines without a network,
// the send window played by fakes: no send window, no port.
class ChatRoomWindowTest : public ProgramDirFixture
{
protected:
    // Deleting through QPointer::data() is harmless when a window has already been destroyed,
    // because the pointer is null by then and deleting null does nothing.
    void TearDown() override
    {
        delete m_room.data();
        delete m_chat.data();
    }

    // A room list over an engine that has no network: it lists what the test posts.
    void OpenRoomList()
    {
        // Owner and settings are fakes and the engine is m_idle, so nothing the room list does can
        // reach a network.
        m_room = new CRoomDlg(&m_owner, &m_settings, &m_idle);
        ASSERT_TRUE(m_room->IsWindow());
        ASSERT_NO_FATAL_FAILURE(FillRoomList(m_room));
    }

    // A chat-room window of Ann in "Lunch" over engine.
    void OpenChat(CDPChat* engine)
    {
        // Room and nickname are set on the fake before the window is constructed, so they are in
        // place when the window reads them.
        m_owner.m_strRoom = "Lunch";
        m_owner.m_strNickName = "Ann";
        m_chat = new CDPChatDlg(&m_owner, &m_settings, &m_draft, engine);
        // The engine may be null. Only a real engine is told which window to post its events to.
        if (engine)
            engine->SetChatDlg(m_chat);
        ASSERT_TRUE(m_chat->Create());
    }

    // Plays the send window. The names of the calls made on it are recorded in m_calls, so a test
    // can check that OpenMultiChat never happened.
    CFakeChatServices m_owner;
    CFakeSkinSettings m_settings;
    CFakeMessageDraft m_draft;
    CDPChat m_idle;
    // Guarded pointers become null once a window is gone, which keeps TearDown from deleting it a
    // second time.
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
    // The Num column is current over maximum players: Session("Lunch", 2, 10, 1) shows "2/10".
    EXPECT_EQ(row(0), (QStringList{"1", "2/10", "Lunch"}));
    EXPECT_EQ(row(1), (QStringList{"2", "1/4", "Night owls"}));
    EXPECT_EQ(rooms->currentItem(), rooms->topLevelItem(0)) << "the first room is selected";
    EXPECT_TRUE(m_room->IsRoomSelected());
    EXPECT_EQ(m_room->GetSelectedRoomName(), "Lunch");
    EXPECT_TRUE(GetDlgItem(m_room, CRoomDlg::IDC_JOIN)->isEnabled());
    // FillRoomList posted Bo and Ann for the first room, plus Ann once more. Only two names show,
    // so the repeated Ann is listed once; the names come out sorted and indented by four spaces.
    EXPECT_EQ(Texts(m_room->GetPlayerList()), (std::vector<CString>{"    Ann", "    Bo"}))
        << "sorted, indented";
    SaveArtifact(*m_room, "room_list");

    // Enter in the list joins nothing (no nickname is asked).
    bool asked = false;
    // The second argument bounds how long the handler waits for a dialog. done turns true once
    // that wait ends, so asked staying false shows no nickname dialog ever opened.
    const auto done = OnNextModal(
        [&](QWidget* nickName) {
            asked = true;
            Click(nickName, IDCANCEL);
        },
        500);
    QTest::keyClick(rooms, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return *done; }));
    EXPECT_FALSE(asked);

    // Another room: its players replace the others.
    rooms->setCurrentItem(rooms->topLevelItem(1));
    // The selected name follows the current item. The player list of the second room starts empty,
    // even though a player was posted for it during the fill.
    EXPECT_EQ(m_room->GetSelectedRoomName(), "Night owls");
    EXPECT_EQ(m_room->GetPlayerList()->count(), 0);
}

TEST_F(ChatRoomWindowTest, NoRoomFoundDisablesJoinAndAFailedMakeKeepsTheRoomList)
{
    m_room = new CRoomDlg(&m_owner, &m_settings, &m_idle);
    // A session-list message with no payload means no rooms were found. The list stays empty and
    // Join turns disabled.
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
    // The idle engine cannot open a room. The user sees one "Join failed." box, the room list
    // stays open, and no chat-room window is requested.
    EXPECT_EQ(BoxTexts(m_prompt), (std::vector<CString>{"Join failed."}));
    EXPECT_TRUE(m_room->IsWindow());
    EXPECT_EQ(std::count(m_owner.m_calls.begin(), m_owner.m_calls.end(), "OpenMultiChat"), 0)
        << "no chat-room window is opened";
}

TEST_F(ChatRoomWindowTest, JoinRefusesANicknameThatThePlayersOfTheRoomHave)
{
    OpenRoomList();
    struct Case
    {
        const char* nickName;
        const char* box;
    };
    // The nickname check ignores case, so "bO" is refused because Bo is in the room. "Cy" gets
    // past the check and fails only when the join itself runs.
    const Case cases[] = {
        {"Ann", "Same person already exist!! Please input another name."},
        {"bO", "Same person already exist!! Please input another name."},
        // Not in the room: joining is tried (and fails here, without a network).
        {"Cy", "Join failed."},
    };
    for (const Case& c : cases) {
        // A new prompt for each case, scoped to one loop pass, so BoxTexts sees only that case's
        // boxes.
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
    // The maximum must be within 2 to 30 inclusive: 1 and 31 are refused and 30 is accepted. An
    // empty title or name is refused with its own box.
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
            // After a refusal the dialog stays open, so the handler cancels it. That is why
            // DoModal returns IDCANCEL in the refused cases.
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
        // The name field takes at most 15 characters. The 20-character "Maximilianus-Tertius" is
        // cut to "Maximilianus-Te".
        Type(dialog, CRoomInfoDlg::IDC_NAME, "Maximilianus-Tertius");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(info.DoModal(), IDOK);
    EXPECT_EQ(info.m_strName, "Maximilianus-Te");
    CNickNameDlg nick;
    OnNextModal([](QWidget* dialog) {
        // An empty nickname raises "Input name." and keeps the dialog open for the second attempt.
        // That single box lands in the fixture's m_prompt, since every box inside the loop went to
        // a scoped prompt.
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
    // A listed member arrives with no text, so Ann adds a row but no transcript line. The two
    // joins do carry text, and each becomes a system-coloured line.
    post(WM_CHAT_MEMBER_LISTED, CChatMember{"Ann", 1, {}});
    post(WM_CHAT_MEMBER_JOINED, CChatMember{"Bo", 2, "Bo has joined."});
    post(WM_CHAT_MEMBER_JOINED, CChatMember{"Cy", 3, "Cy has joined."});
    // Kind 100 is an ordinary line and 101 a private one, shown with a "(priv.)" mark. Kind 102
    // shows nothing at all.
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Bo", 2, Tagged(100, RGB(255, 120, 120), 20, "hello from Bo")});
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Cy", 3, Tagged(100, RGB(120, 255, 120), 24, "and Cy")});
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Cy", 3, Tagged(102, RGB(1, 2, 3), 20, "kind unknown")});
    post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Bo", 2, Tagged(101, RGB(255, 120, 120), 20, "psst")});
    // Nine runs are expected: two join lines, two runs each for the two ordinary lines, and three
    // for the private one.
    ASSERT_TRUE(WaitFor(
        [&] { return m_chat->GetMembers()->count() == 3 && Runs(m_chat->GetTranscript()).size() >= 9; }));
    // The user's own line goes out in the colour picked here. Its text follows "Ann :" after four
    // spaces, as the expected runs show.
    m_chat->SetFontColour(RGB(140, 200, 255));
    m_chat->GetInput()->setText("hi both");
    QTest::keyClick(m_chat->GetInput(), Qt::Key_Return);
    EXPECT_TRUE(m_chat->GetInput()->text().isEmpty());
    EXPECT_EQ(Texts(m_chat->GetMembers()), (std::vector<CString>{"Ann", "Bo", "Cy"}));
    SaveArtifact(*m_chat, "chat_room");

    // A leave removes the member's row and adds the leave message as a system line.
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

// What a member sends cannot make the window show more than the font
// buttons offer, nor hold more than the transcript's bound: a received size is
// shown within 10 to 80, and lines of nothing but breaks stay only as far as
// the bound. A flood the engine had to cut short shows its system line.
TEST_F(ChatRoomWindowTest, ReceivedSizesStayWithinTheFontButtonsAndBreaksWithinTheBound)
{
    OpenChat(&m_idle);
    const auto post = [&](UINT id, auto payload) { m_chat->PostUserMessage(MakeUserMessage(id, payload)); };
    // Each pair is the size sent and the twips shown. A received size is held within 10 to 80 and
    // then shown as ten times that: 999 gives 800, 35 gives 350, 9 gives 100.
    const int sizes[][2] = {{999, 800}, {81, 800}, {80, 800}, {35, 350}, {10, 100}, {9, 100}, {1, 100}};
    for (const auto& size : sizes)
        post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Bo", 2, Tagged(100, RGB(255, 120, 120), size[0], "big")});
    // Each line gives two runs, the bold name and the text, so the seven lines make fourteen.
    ASSERT_TRUE(WaitFor([&] { return Runs(m_chat->GetTranscript()).size() == 2 * std::size(sizes); }));
    const std::vector<TextRun> runs = Runs(m_chat->GetTranscript());
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(runs[2 * i + 1], (TextRun{" big", RGB(255, 120, 120), sizes[i][1], false}))
            << "size " << sizes[i][0];

    CString breaks;
    // Twenty lines, each of 498 breaks plus "end", are far more than the transcript keeps. Its
    // line count must still stay within kMaxLines.
    for (int i = 0; i < 498; ++i)
        breaks += "\r\n";
    for (int i = 0; i < 20; ++i)
        post(WM_CHAT_RECEIVE_TEXT, CChatLine{"Bo", 2, Tagged(100, RGB(255, 120, 120), 20, breaks + "end")});
    post(WM_CHAT_LINES_DROPPED, CString("Lines came faster than they could be shown; some were dropped."));
    ASSERT_TRUE(WaitFor([&] {
        // The dropped-lines notice is looked for in the block before the last, which is the last
        // line of text in the transcript.
        return m_chat->GetTranscript()->document()->lastBlock().previous().text() ==
               QStringLiteral("Lines came faster than they could be shown; some were dropped.");
    }));
    EXPECT_LE(m_chat->GetTranscript()->GetLineCount(), CRichEditEx::kMaxLines);
    SaveArtifact(*m_chat, "chat_room_flooded");
}

TEST_F(ChatRoomWindowTest, FontSizeStepsWithinItsBoundsAndPrivateModeFollowsTheMemberMenu)
{
    OpenChat(&m_idle);
    // Twenty steps each way overshoot both ends. The size settles at 80 going up and at 10 going
    // down.
    for (int i = 0; i < 20; ++i)
        Click(m_chat, CDPChatDlg::IDC_FONT_BIGGER);
    EXPECT_EQ(m_chat->GetFontSize(), 80);
    for (int i = 0; i < 20; ++i)
        Click(m_chat, CDPChatDlg::IDC_FONT_SMALLER);
    EXPECT_EQ(m_chat->GetFontSize(), 10);

    // Members are added directly, with ids 1 for Ann, 2 for Bo and 3 for Cy.
    for (DPID id : {1u, 2u, 3u})
        m_chat->AddMember(id == 1 ? "Ann" : id == 2 ? "Bo" : "Cy", id);
    QListWidget* members = m_chat->GetMembers();
    members->setCurrentRow(0); // Ann, the user
    // Row 0 is the user's own row, so BuildMemberMenu returns null for it.
    EXPECT_EQ(m_chat->BuildMemberMenu(), nullptr) << "no menu on the own row";
    members->setCurrentRow(1); // Bo
    auto menu = m_chat->BuildMemberMenu();
    ASSERT_NE(menu, nullptr);
    // The first action of Bo's menu starts private mode, with Bo's id 2 as the target.
    menu->actions().front()->trigger();
    EXPECT_TRUE(m_chat->IsPrivateMode());
    EXPECT_EQ(m_chat->GetPrivateTarget(), 2u);
    members->setCurrentRow(2); // Cy: the item is checked and grey
    menu = m_chat->BuildMemberMenu();
    ASSERT_NE(menu, nullptr);
    // While private mode is on, the item on another member's menu shows checked and is disabled.
    EXPECT_TRUE(menu->actions().front()->isChecked());
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    // The private target leaves: private mode ends, and the window says so.
    EXPECT_TRUE(m_chat->RemoveMember(2));
    EXPECT_FALSE(m_chat->IsPrivateMode());
    EXPECT_GE(FromQString(m_chat->GetTranscript()->toPlainText()).Find("Bo has left; private mode ended"), 0);
    EXPECT_FALSE(m_chat->RemoveMember(3)) << "another member's leaving ends nothing";
}
