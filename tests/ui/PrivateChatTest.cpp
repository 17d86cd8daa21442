// The private-chat handshake of a real send window on 127.0.0.20, whose
// messenger is opened over the fake network, with peers on 127.0.0.21 (the
// peer) and 127.0.0.22 (a stranger) played by the test through that network:
// the request windows, the chat window, the tags each side sends and which
// datagrams the windows take.
#include "Artifacts.h"
#include "ModalDriver.h"
#include "SendWindowFixture.h"

#include "app/MiscPage.h"
#include "app/NoticeWnd.h"
#include "app/OptionSheet.h"
#include "chat/PrivateChatDlg.h"
#include "chat/ReceiveChatRequestDlg.h"
#include "chat/RoomDlg.h"
#include "chat/SendChatRequestDlg.h"
#include "controls/ColorEdit.h"
#include "controls/NewButton.h"
#include "controls/RichEditEx.h"
#include "core/WSPChatTag.h"
#include "messenger/PrivateChatLines.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Menus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kOwn = "127.0.0.20";
const char* const kPeer = "127.0.0.21";
const char* const kStranger = "127.0.0.22";

using Road = CMessengerNetwork::Road;
using Texts = std::vector<std::string>;

std::string ChatLine(const CString& text, COLORREF colour, int size)
{
    CWSPChatTag tag;
    tag.SetFontColor(colour);
    tag.SetFontSize(size);
    return tag.MakeTaggedText(text);
}

class PrivateChatTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        WriteSettings({{{"PersonalInfo", "FullName"}, "Ann"}});
        m_owner = std::make_unique<CTestWspDlg>(Network::kFake);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
        ASSERT_EQ(As<CSkinSettings>(*m_owner).GetOwnIP(), kOwn);
    }
    void TearDown() override
    {
        m_owner->FinishTransition();
        m_owner.reset();
    }

    // A control tag from source, as it arrives on the pop-up port.
    void Tag(const CString& text, const char* source)
    {
        EXPECT_TRUE(m_owner->GetNetwork().Deliver(Road::kPopup, text, source));
    }
    // A chat line from source, as it arrives on the chat port; false when
    // that port is closed.
    bool Line(const std::string& text, const char* source)
    {
        return m_owner->GetNetwork().Deliver(Road::kPrivateChat, text.c_str(), source);
    }
    // What this copy sent to host on road since the last look, waiting for
    // the first text: the window sends some of its tags from the event loop.
    Texts SentTo(const char* host, Road road = Road::kPopup)
    {
        Texts texts;
        WaitFor([&] {
            for (std::string& text : m_owner->GetNetwork().TakeSentTo(host, road))
                texts.push_back(std::move(text));
            return !texts.empty();
        });
        return texts;
    }
    // Whether a notice with this text stands (and shows).
    bool HasNotice(const CString& text) const
    {
        for (const CNoticeWnd* notice : m_owner->findChildren<CNoticeWnd*>())
            if (notice->GetText() == text && notice->isVisible())
                return true;
        return false;
    }

    // Calls the peer and has it accept: the chat window stands.
    CPrivateChatDlg* OpenChat()
    {
        As<CChatServices>(*m_owner).RequestPrivateChat("Bob", kPeer);
        EXPECT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PR:Ann{@}127.0.0.20"});
        Tag("<{[TAG]}>PA:Bob{@}127.0.0.21", kPeer);
        return FindTopLevel<CPrivateChatDlg>();
    }

    static std::vector<QString> Lines(CPrivateChatDlg* chat)
    {
        std::vector<QString> lines;
        for (QTextBlock b = chat->GetTranscript()->document()->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                lines.push_back(b.text());
        return lines;
    }

    // This copy's address and name, whichever test program runs the test.
    ScopedEnv m_ownAddress{"TANDEMWISP_ADDRESS", kOwn};
    ScopedEnv m_ownName{"TANDEMWISP_COMPUTERNAME", "privatechattest"};
    std::unique_ptr<CTestWspDlg> m_owner;
};

TEST_F(PrivateChatTest, AcceptedCallOpensTheChatAndLinesGoBothWays)
{
    As<CChatServices>(*m_owner).RequestPrivateChat("Bob", kPeer);
    EXPECT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PR:Ann{@}127.0.0.20"});
    CSendChatRequestDlg* calling = FindTopLevel<CSendChatRequestDlg>();
    ASSERT_NE(calling, nullptr);
    EXPECT_EQ(GetDlgItemText(calling, CChatRequestDlg::IDC_TEXT), "Calling Bob");
    EXPECT_EQ(calling->geometry(), QRect(120, 120, 330, 70));
    SaveArtifact(*calling, QStringLiteral("chat_request_outgoing"));

    // An answer from anyone but the called peer changes nothing.
    Tag("<{[TAG]}>PA:Mallory{@}127.0.0.21", kStranger);
    EXPECT_EQ(FindTopLevel<CPrivateChatDlg>(), nullptr);
    EXPECT_EQ(FindTopLevel<CSendChatRequestDlg>(), calling);

    Tag("<{[TAG]}>PA:Bob{@}10.9.9.9", kPeer);
    CPrivateChatDlg* chat = FindTopLevel<CPrivateChatDlg>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(FindTopLevel<CSendChatRequestDlg>(), nullptr);
    EXPECT_EQ(chat->GetPeerName(), "Bob");
    EXPECT_EQ(chat->GetPeerAddress(), kPeer) << "the address the answer came from, not the one it names";
    EXPECT_EQ(GetWindowText(chat), "Private Chat");

    // Own line: typed, Return, sent to the peer's chat port and shown under the own name.
    EXPECT_TRUE(m_owner->GetNetwork().IsPrivateChatOpen());
    QTest::keyClicks(chat->GetInput(), "hello");
    QTest::keyClick(chat->GetInput(), Qt::Key_Return);
    EXPECT_TRUE(chat->GetInput()->text().isEmpty());
    EXPECT_EQ(SentTo(kPeer, Road::kPrivateChat), Texts{ChatLine("hello", RGB(255, 255, 255), 20)});

    // The peer's line in its colour and size.
    ASSERT_TRUE(Line(ChatLine("hi there", RGB(255, 0, 0), 30), kPeer));
    ASSERT_TRUE(WaitFor([&] { return Lines(chat).size() == 2; }));
    // Lines from anyone else, and datagrams that are no chat lines, are dropped.
    ASSERT_TRUE(Line(ChatLine("spoofed", RGB(0, 0, 255), 20), kStranger));
    ASSERT_TRUE(Line("no tag at all", kPeer));
    ASSERT_TRUE(WaitFor([&] { return chat->GetDroppedCount() == 2U; }));
    EXPECT_EQ(Lines(chat), (std::vector<QString>{"Ann : hello", "Bob : hi there"}));
    QTextCursor cursor(chat->GetTranscript()->document()->findBlockByNumber(1));
    cursor.setPosition(cursor.position() + 8);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(cursor.charFormat().fontPointSize(), 15.0);
    SaveArtifact(*chat, QStringLiteral("private_chat"));

    // Closing ends the chat on both sides.
    QPointer<CPrivateChatDlg> alive(chat);
    GetDlgItemAs<QAbstractButton>(chat, CResizingDlg::kCloseButtonId)->click();
    EXPECT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PE:Ann"});
    EXPECT_FALSE(m_owner->GetNetwork().IsPrivateChatOpen()) << "the chat port closes";
    EXPECT_EQ(FindTopLevel<CPrivateChatDlg>(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(GetDlgItem(m_owner.get(), CWspDlg::IDC_CHAT)->isEnabled());
}

// An incoming request and each way it ends.
TEST_F(PrivateChatTest, IncomingRequestEndsByAcceptRejectOrTheCallersCancel)
{
    enum class End
    {
        Accept,
        Reject,
        Cancel
    };
    struct Case
    {
        End end;
        const char* answer; // what the peer hears, if anything
        bool chatOpens;
    };
    const Case cases[] = {{End::Accept, "<{[TAG]}>PA:Ann{@}127.0.0.20", true},
                          {End::Reject, "<{[TAG]}>PJ:Ann", false},
                          {End::Cancel, nullptr, false}};
    bool shot = false;
    for (const Case& c : cases) {
        m_sounds.clear();
        Tag("<{[TAG]}>PR:Bob{@}10.9.9.9", kPeer);
        CReceiveChatRequestDlg* called = FindTopLevel<CReceiveChatRequestDlg>();
        ASSERT_NE(called, nullptr);
        EXPECT_EQ(called->GetAddress(), kPeer);
        EXPECT_EQ(GetDlgItemText(called, CChatRequestDlg::IDC_TEXT), "Bob Calling you.");
        EXPECT_TRUE(called->IsRinging());
        EXPECT_TRUE(IsWavePlaying(CReceiveChatRequestDlg::GetRingPath()));
        ASSERT_FALSE(m_sounds.empty());
        EXPECT_TRUE(m_sounds.front().Find("Ring.mms") >= 0);
        if (!shot) {
            SaveArtifact(*called, QStringLiteral("chat_request_incoming"));
            shot = true;
        }

        // A second caller while the first waits hears that this side is busy.
        Tag("<{[TAG]}>PR:Carol{@}127.0.0.22", kStranger);
        EXPECT_EQ(SentTo(kStranger), Texts{"<{[TAG]}>PB:Ann{@}127.0.0.20"});
        // Only the caller may cancel.
        Tag("<{[TAG]}>PC:Bob", kStranger);
        ASSERT_EQ(FindTopLevel<CReceiveChatRequestDlg>(), called);

        QPointer<CReceiveChatRequestDlg> alive(called);
        switch (c.end) {
        case End::Accept:
            GetDlgItemAs<QAbstractButton>(called, CReceiveChatRequestDlg::IDC_ACCEPT)->click();
            break;
        case End::Reject:
            GetDlgItemAs<QAbstractButton>(called, CReceiveChatRequestDlg::IDC_REJECT)->click();
            break;
        case End::Cancel:
            Tag("<{[TAG]}>PC:Bob", kPeer);
            break;
        }
        if (c.answer) {
            EXPECT_EQ(SentTo(kPeer), Texts{c.answer});
        }
        EXPECT_EQ(FindTopLevel<CReceiveChatRequestDlg>(), nullptr);
        EXPECT_FALSE(alive && alive->IsRinging()) << "the ring stops with the window";
        EXPECT_FALSE(IsWavePlaying(CReceiveChatRequestDlg::GetRingPath()))
            << "and the ring that played is cut";
        CPrivateChatDlg* chat = FindTopLevel<CPrivateChatDlg>();
        EXPECT_EQ(chat != nullptr, c.chatOpens);
        if (chat) {
            EXPECT_EQ(chat->GetPeerAddress(), kPeer);
            // The peer ends it: only from its own address.
            Tag("<{[TAG]}>PE:Bob", kStranger);
            EXPECT_NE(FindTopLevel<CPrivateChatDlg>(), nullptr);
            Tag("<{[TAG]}>PE:Bob", kPeer);
            EXPECT_EQ(FindTopLevel<CPrivateChatDlg>(), nullptr);
            // Told in a notice that waits for no click.
            EXPECT_TRUE(HasNotice("Bob has finished private chat."));
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(PrivateChatTest, RejectionCountsOnlyFromTheCalledPeerAndStopWithdraws)
{
    As<CChatServices>(*m_owner).RequestPrivateChat("Bob", kPeer);
    ASSERT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PR:Ann{@}127.0.0.20"});
    // A request while one is pending is not sent.
    As<CChatServices>(*m_owner).RequestPrivateChat("Carol", kStranger);
    Tag("<{[TAG]}>PJ:Mallory", kStranger);
    ASSERT_NE(FindTopLevel<CSendChatRequestDlg>(), nullptr);
    EXPECT_FALSE(HasNotice("Mallory rejected private chat."));
    Tag("<{[TAG]}>PJ:Bob", kPeer);
    EXPECT_EQ(FindTopLevel<CSendChatRequestDlg>(), nullptr);
    EXPECT_TRUE(m_prompt.Questions().empty());
    EXPECT_TRUE(HasNotice("Bob rejected private chat."));

    // Again, then Esc on the calling window withdraws the request.
    As<CChatServices>(*m_owner).RequestPrivateChat("Bob", kPeer);
    ASSERT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PR:Ann{@}127.0.0.20"});
    CSendChatRequestDlg* calling = FindTopLevel<CSendChatRequestDlg>();
    ASSERT_NE(calling, nullptr);
    QTest::keyClick(calling, Qt::Key_Escape);
    EXPECT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PC:Ann"});
    EXPECT_EQ(FindTopLevel<CSendChatRequestDlg>(), nullptr);

    // Busy: the calling window says so and stays.
    As<CChatServices>(*m_owner).RequestPrivateChat("Bob", kPeer);
    ASSERT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PR:Ann{@}127.0.0.20"});
    Tag("<{[TAG]}>PB:Bob{@}127.0.0.21", kPeer);
    ASSERT_NE(FindTopLevel<CSendChatRequestDlg>(), nullptr);
    EXPECT_EQ(GetDlgItemText(FindTopLevel<CSendChatRequestDlg>(), CChatRequestDlg::IDC_TEXT), "Bob is busy.");
    // Nothing reaches the stranger from all this.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_owner->GetNetwork().TakeSentTo(kStranger).empty());
}

TEST_F(PrivateChatTest, LongLineIsCutOnACharacterBoundaryAndFontSizeStaysInRange)
{
    CPrivateChatDlg* chat = OpenChat();
    ASSERT_NE(chat, nullptr);
    CString longLine;
    for (int i = 0; i < 600; ++i)
        longLine += "\xC3\xA9"; // é, two bytes
    chat->SendText(longLine);
    const Texts sent = SentTo(kPeer, Road::kPrivateChat);
    ASSERT_EQ(sent.size(), 1u);
    CWSPChatTag tag;
    tag.ParseTaggedText(sent.front());
    EXPECT_EQ(tag.GetText().GetLength(), 998);
    EXPECT_EQ(QString::fromUtf8(tag.GetText().c_str()).size(), 499);
    EXPECT_EQ(Lines(chat).back().size(), 499 + 6); // "Ann : " and the text shown as sent

    auto* bigger = GetDlgItemAs<QAbstractButton>(chat, CPrivateChatDlg::IDC_FONT_MAXIMIZE);
    auto* smaller = GetDlgItemAs<QAbstractButton>(chat, CPrivateChatDlg::IDC_FONT_MINIMIZE);
    for (int i = 0; i < 20; ++i)
        bigger->click();
    EXPECT_EQ(chat->GetFontSize(), 80);
    for (int i = 0; i < 20; ++i)
        smaller->click();
    EXPECT_EQ(chat->GetFontSize(), 10);
}

// What the peer sends cannot make the window show more than its font buttons
// offer, nor hold more than the transcript's bound.
TEST_F(PrivateChatTest, PeerLinesOfManyBreaksAndHugeSizesStayWithinTheBounds)
{
    CPrivateChatDlg* chat = OpenChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(Line(ChatLine("huge", RGB(255, 0, 0), 999), kPeer));
    ASSERT_TRUE(Line(ChatLine("tiny", RGB(255, 0, 0), 1), kPeer));
    ASSERT_TRUE(WaitFor([&] { return Lines(chat).size() == 2; }));
    const auto sizeOfLine = [&](int block) {
        QTextCursor cursor(chat->GetTranscript()->document()->findBlockByNumber(block));
        cursor.setPosition(cursor.position() + 8);
        return cursor.charFormat().fontPointSize();
    };
    EXPECT_DOUBLE_EQ(sizeOfLine(0), 40.0); // size 80: 800 twips
    EXPECT_DOUBLE_EQ(sizeOfLine(1), 5.0);  // size 10: 100 twips

    CString breaks;
    for (int i = 0; i < 498; ++i)
        breaks += "\r\n";
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Line(ChatLine(breaks + CString(std::to_string(i).c_str()), RGB(255, 255, 0), 20), kPeer));
    ASSERT_TRUE(WaitFor([&] { return !Lines(chat).empty() && Lines(chat).back() == QStringLiteral("19"); }));
    EXPECT_LE(chat->GetTranscript()->GetLineCount(), CRichEditEx::kMaxLines);
    SaveArtifact(*chat, QStringLiteral("private_chat_flooded"));
}

// Lines that come faster than the chat takes them: those beyond the bound
// are dropped, and the window says so once, after the lines that got in.
TEST_F(PrivateChatTest, LinesBeyondTheBoundAreDroppedAndTheWindowSaysSoOnce)
{
    CPrivateChatDlg* chat = OpenChat();
    ASSERT_NE(chat, nullptr);
    const std::size_t sent = CPrivateChatLines::kMaxWaitingLines + 10;
    for (std::size_t i = 0; i < sent; ++i)
        ASSERT_TRUE(
            m_owner->GetNetwork().PostChatLine(ChatLine(StringFormat("line %zu", i), 0, 20).c_str(), kPeer));
    const QString told = QStringLiteral("Lines came faster than they could be shown; some were dropped.");
    const QString last = QString("Bob : line %1").arg(CPrivateChatLines::kMaxWaitingLines - 1);
    ASSERT_TRUE(WaitFor([&] { return !Lines(chat).empty() && Lines(chat).back() == told; }));
    const std::vector<QString> lines = Lines(chat);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1);
    EXPECT_EQ(lines[lines.size() - 2], last);
}

// The Chat button's menu: its private-chat item is grey while a request or
// chat is open, and the button stays usable while the other kind of chat is free.
TEST_F(PrivateChatTest, ChatMenuGreysPrivateChatWhileBusy)
{
    QWidget* button = GetDlgItem(m_owner.get(), CWspDlg::IDC_CHAT);
    ASSERT_NE(button, nullptr);
    for (const bool busy : {false, true}) {
        if (busy) {
            As<CChatServices>(*m_owner).RequestPrivateChat("Bob", kPeer);
            ASSERT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PR:Ann{@}127.0.0.20"});
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* menu = m_owner->GetOpenMenu();
        ASSERT_NE(menu, nullptr);
        QAction* privateChat = FindMenuItem(menu, CWspDlg::ID_CHAT_PRIVATE);
        QAction* multiChat = FindMenuItem(menu, CWspDlg::ID_CHAT_MULTI);
        ASSERT_TRUE(privateChat && multiChat);
        EXPECT_EQ(privateChat->text(), QStringLiteral("&Private chat..."));
        EXPECT_EQ(multiChat->text(), QStringLiteral("&Multi chat for Direct Play..."));
        EXPECT_EQ(privateChat->isEnabled(), !busy);
        EXPECT_TRUE(multiChat->isEnabled());
        EXPECT_TRUE(button->isEnabled());
        menu->hide();
    }
}

} // namespace

// Turning the 3D border off in the options redraws the chat windows that stand
// at once, as it does the buddy and confirm windows.
TEST_F(PrivateChatTest, TheBorderOptionReachesTheOpenChatWindowsAtOnce)
{
    CPrivateChatDlg* chat = OpenChat();
    ASSERT_NE(chat, nullptr);
    // The room list of the multi chat, on this network.
    OnNextModal([](QWidget* chooser) { GetDlgItemAs<QAbstractButton>(chooser, IDOK)->click(); });
    m_owner->OnCommand(CWspDlg::ID_MULTI_CHAT);
    CRoomDlg* room = FindTopLevel<CRoomDlg>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(chat->IsSkinned());
    ASSERT_TRUE(room->IsSkinned());

    bool ran = false;
    OnNextModal([&](QWidget* modal) {
        auto* sheet = dynamic_cast<COptionSheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        ran = true;
        GetDlgItemAs<QAbstractButton>(sheet->GetMiscPage(), CMiscPage::kCheckIds[CMiscPage::border3D])
            ->click();
        QTest::mouseClick(GetDlgItem(sheet, IDOK), Qt::LeftButton);
    });
    m_owner->OnCommand(CWspDlg::ID_OPTIONS);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(chat->IsSkinned());
    EXPECT_FALSE(room->IsSkinned());
    SaveArtifact(*chat, QStringLiteral("private_chat_plain_border"));
    SaveArtifact(*room, QStringLiteral("room_list_plain_border"));
    room->DestroyWindow();
}

// The peer's name in the end of a chat is as long as the peer likes: the
// notice keeps the start and end of it with the sentence, and stays no wider
// than the screen.
TEST_F(PrivateChatTest, AnEndNamingAHugeNameShowsItCutInANoticeNoWiderThanTheScreen)
{
    ASSERT_NE(OpenChat(), nullptr);
    const CString name = "B" + CString(60 * 1024, 'o') + "b";
    Tag("<{[TAG]}>PE:" + name, kPeer);
    EXPECT_EQ(FindTopLevel<CPrivateChatDlg>(), nullptr);
    const QList<CNoticeWnd*> notices = m_owner->findChildren<CNoticeWnd*>();
    ASSERT_EQ(notices.size(), 1);
    const CNoticeWnd* notice = notices.front();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->GetText().GetLength(), CNoticeWnd::kMaxTextCharacters);
    EXPECT_EQ(notice->GetText().Left(4), "Booo");
    EXPECT_EQ(notice->GetText().Right(30), "oob has finished private chat.");
    EXPECT_NE(notice->GetText().Find("..."), -1);
    EXPECT_LE(notice->frameGeometry().width(), notice->screen()->availableGeometry().width());
    EXPECT_LE(notice->width(), CNoticeWnd::kMaxWidth);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A notice the user closed is hidden at once but deleted only when the event
// loop comes back: an end told in between opens a notice of its own rather
// than being counted in the closed one, which no one sees.
TEST_F(PrivateChatTest, AChatEndingRightAfterTheUserClosedTheLastEndsNoticeShowsANewOne)
{
    for (const char* name : {"Bob", "Dave"}) {
        ASSERT_NE(OpenChat(), nullptr);
        Tag(CString("<{[TAG]}>PE:") + name, kPeer);
        const CString text = CString(name) + " has finished private chat.";
        ASSERT_TRUE(HasNotice(text)) << name;
        for (CNoticeWnd* notice : m_owner->findChildren<CNoticeWnd*>()) {
            if (notice->isVisible()) {
                EXPECT_EQ(notice->GetShownText(), text);
                QTest::keyClick(notice, Qt::Key_Return);
                EXPECT_FALSE(notice->isVisible());
            }
        }
    }
}

// A chat window a peer opens (a request, or the chat once the called peer
// accepts) while a dialog of this copy waits for the user leaves that dialog
// the focus.
TEST_F(PrivateChatTest, ChatWindowsAPeerOpensLeaveTheWaitingDialogTheFocus)
{
    bool ran = false;
    OnNextModal([&](QWidget* chooser) {
        chooser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        Tag("<{[TAG]}>PR:Bob{@}127.0.0.21", kPeer);
        ASSERT_NE(FindTopLevel<CReceiveChatRequestDlg>(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == chooser; }));
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), chooser);
        GetDlgItemAs<QAbstractButton>(FindTopLevel<CReceiveChatRequestDlg>(),
                                      CReceiveChatRequestDlg::IDC_REJECT)
            ->click();
        EXPECT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PJ:Ann"});

        As<CChatServices>(*m_owner).RequestPrivateChat("Bob", kPeer);
        EXPECT_EQ(SentTo(kPeer), Texts{"<{[TAG]}>PR:Ann{@}127.0.0.20"});
        chooser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        Tag("<{[TAG]}>PA:Bob{@}127.0.0.21", kPeer);
        ASSERT_NE(FindTopLevel<CPrivateChatDlg>(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == chooser; }));
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), chooser);
        QTest::mouseClick(GetDlgItem(chooser, IDCANCEL), Qt::LeftButton);
        ran = true;
    });
    m_owner->OnCommand(CWspDlg::ID_CHANGE_SKIN);
    EXPECT_TRUE(ran);
}
