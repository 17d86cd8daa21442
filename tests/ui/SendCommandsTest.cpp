// The send window's buttons and menus, clicked and chosen offscreen: the
// receive modes, the private-message lock, the attachment list, help, the
// link button and the About box.
#include "Artifacts.h"
#include "ModalDriver.h"
#include "SendWindowFixture.h"

#include "app/AboutDlg.h"
#include "app/CannedTextDlg.h"
#include "app/MainFrm.h"
#include "app/PasswordDlg.h"
#include "appcore/CannedTexts.h"
#include "appcore/PopupPacket.h"
#include "contacts/AddressBookDlg.h"
#include "contacts/ListCtrlEx.h"
#include "contactscore/AddressBookFiles.h"
#include "controls/AnimateCtrl.h"
#include "controls/HyperLink.h"
#include "controls/NewRichEdit.h"
#include "platform/base/Network.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ShellOpen.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

std::vector<CString> ItemTexts(const QMenu* menu)
{
    std::vector<CString> texts;
    for (const QAction* action : menu->actions())
        texts.push_back(FromQString(action->text()));
    return texts;
}

// Each item of a menu and of its pop-ups as one line: "text #id", with
// " (check)" for an item that takes a check mark, "-" for a separator and
// "text >" for a pop-up, whose items follow indented.
void DescribeMenu(const QMenu* menu, const CString& indent, std::vector<CString>& lines)
{
    // A separator is checked first, so it never reaches the GetMenuItemID branch. Each pop-up adds
    // two spaces of indent before its items, so "Menu >" is followed by "  &Send #…" lines.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.push_back(indent + "-");
        } else if (const QMenu* popup = action->menu()) {
            lines.push_back(indent + FromQString(action->text()) + " >");
            DescribeMenu(popup, indent + "  ", lines);
        } else {
            lines.push_back(indent + FromQString(action->text()) +
                            StringFormat(" #%u", GetMenuItemID(action)) +
                            (action->isCheckable() ? " (check)" : ""));
        }
    }
}

// The window with the open menu drawn where it stands on the screen.
QImage WindowWithMenu(QWidget& window, QMenu& menu)
{
    const QImage windowImage = window.grab().toImage();
    const QImage menuImage = menu.grab().toImage();
    // The menu's position is taken relative to the window. It may be negative when the menu opens
    // left of or above the window.
    const QPoint at = menu.pos() - window.pos();
    // The sheet covers both images. For example, a 410x200 window with a 150x300 menu at (250,120)
    // gives a 410x420 sheet.
    const QRect all = QRect(QPoint(0, 0), windowImage.size()).united(QRect(at, menuImage.size()));
    QImage sheet(all.size(), QImage::Format_RGB32);
    // Grey shows where neither the window nor the menu covers the sheet.
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    // Shifting by -all.topLeft() keeps both images on the sheet when the menu lies at a negative
    // offset.
    painter.drawImage(-all.topLeft(), windowImage);
    painter.drawImage(at - all.topLeft(), menuImage);
    return sheet;
}

CStringList Paths(std::initializer_list<CString> paths)
{
    CStringList list;
    for (const CString& path : paths)
        list.AddTail(path);
    return list;
}

void Write(const CString& path, int bytes)
{
    QFile file(ToQString(path));
    // When the open fails, the ASSERT returns from this void helper and nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds exactly `bytes` bytes, so the attachment test can predict the sizes shown.
    file.write(QByteArray(bytes, 'x'));
}

// Whether the list draws a grey grid line under its first row, across most of it.
bool DrawsGridUnderFirstRow(QTreeWidget* list)
{
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    const QImage view = list->viewport()->grab().toImage();
    int grey = 0;
    for (int x = row.left(); x <= row.right(); ++x)
        grey += view.pixelColor(x, row.bottom()) == QColor(0xC0, 0xC0, 0xC0) ? 1 : 0;
    // More than half must be grey; for a 410-wide row that means at least 206 pixels.
    return grey > row.width() / 2;
}
} // namespace

class SendCommandsTest : public SendWindowFixture
{
protected:
    SendCommandsTest()
    {
        // Replaces the desktop URL opener for the fixture's lifetime. Each URL is recorded in
        // m_opened instead of being opened, and the result returned is m_openSucceeds, so a test
        // can make opening fail.
        m_oldOpener = SetUrlOpenerForTesting([this](const QUrl& url) {
            m_opened.push_back(url);
            return m_openSucceeds;
        });
    }
    // Restores the opener that was in place before, so later tests see no recorder.
    ~SendCommandsTest() override { SetUrlOpenerForTesting(m_oldOpener); }

    void Open()
    {
        ASSERT_TRUE(m_dlg.CreateModeless());
        // Called right after creation, so each test starts from the finished window.
        m_dlg.FinishTransition();
    }

    // Private chat is busy while a request is out: one to an address where
    // no copy answers, withdrawn again to free it.
    void SetPrivateChatFree(BOOL free)
    {
        // Acts only when the wanted state differs from the current one. Calling it twice with the
        // same value is harmless, which the chat-button loop relies on.
        const bool busy = m_dlg.GetMessenger().IsPrivateChatBusy();
        if (!free && !busy)
            As<CChatServices>(m_dlg).RequestPrivateChat("Nobody", "127.0.0.99");
        else if (free && busy)
            As<CChatServices>(m_dlg).CancelChatRequest("127.0.0.99");
    }

    QMenu* Click(int id)
    {
        // Returns the menu the button opened, or null when the click opened none.
        QTest::mouseClick(GetDlgItem(&m_dlg, id), Qt::LeftButton);
        return m_dlg.GetOpenMenu();
    }

    QMenu* RightClick(const QPoint& at)
    {
        // Sends the event straight to the dialog with local and global positions, so no real
        // pointer or screen position is needed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_dlg.mapToGlobal(at));
        QApplication::sendEvent(&m_dlg, &event);
        return m_dlg.GetOpenMenu();
    }

    // Chooses an item of the open menu as a click on it does: the menu
    // closes, then the command runs.
    // The auto-reply chooser that the menu's auto-reply item opens: its first
    // entry is taken with Ok.
    static void TakeFirstAutoReplyOnNextModal()
    {
        // Must be set up before the Pick that opens the chooser. The chooser's first entry is the
        // one WriteAutoReply stored.
        OnNextModal([](QWidget* chooser) {
            auto* list = qobject_cast<QListWidget*>(GetDlgItem(chooser, CCannedTextDlg::IDC_LIST));
            ASSERT_NE(list, nullptr);
            list->setCurrentRow(0);
            QTest::mouseClick(GetDlgItem(chooser, IDOK), Qt::LeftButton);
        });
    }

    // One auto-reply text in the file, for the chooser to offer.
    static void WriteAutoReply(const CString& subject, const CString& text)
    {
        AUTOTEXTREC entry;
        entry.SetSubject(subject);
        entry.SetText(text);
        int record = 0;
        // Appends to the auto-reply texts file. The record out-parameter is not used here.
        ASSERT_TRUE(CCannedTexts(CCannedTexts::autoReply).Append(entry, record));
    }

    void Pick(QMenu* menu, UINT command)
    {
        ASSERT_NE(menu, nullptr);
        // A missing or disabled item fails the test instead of the trigger being silently dropped.
        QAction* item = FindMenuItem(menu, command);
        ASSERT_NE(item, nullptr) << command;
        ASSERT_TRUE(item->isEnabled()) << command;
        menu->hide();
        item->trigger();
    }

    std::vector<QUrl> m_opened;
    bool m_openSucceeds = true;
    UrlOpener m_oldOpener;
    CTestWspDlg m_dlg;
};

TEST_F(SendCommandsTest, EachMenuHoldsItsItemsInOrderWithTheirCommands)
{
    // Each expected line follows DescribeMenu's format. Every resource has one top-level "Menu >"
    // item, and the real items are indented under it.
    const struct
    {
        UINT menu;
        std::vector<CString> lines;
    } cases[] = {
        {CWspDlg::IDR_MAINMENU,
         {"Menu >",
          "  &Send #32781",
          "  &Chat... >",
          "    &Private chat... #32852",
          "    &Multi chat for Direct Play... #32853",
          "  Message-&box... #32783",
          "  Auto &write... #32785",
          "  &Address book... #32791",
          "  -",
          "  Attach >",
          "    &Files... #32789",
          "  Message style >",
          "    &Private message... #32796 (check)",
          "  How to receive message... >",
          "    &Normal #32849 (check)",
          "    A&uto reply message... #32784 (check)",
          "    &Deny receiving message #32844 (check)",
          "    &Hide me #32845 (check)",
          "  Show >",
          "    &Buddy Window #32841",
          "    C&onfirm Window #32842",
          "  -",
          "  Change &skin... #32780",
          "  &Print message... #32859",
          "  &Options... #32773",
          "  -",
          "  &Help... >",
          "    IE 4.0 or later user #32862",
          "    Other web browser user #32863",
          "  Abo&ut... #32775"}},
        {CWspDlg::IDR_USERSTATEMENU,
         {"Menu >", "  &Normal #32848 (check)", "  A&uto reply message... #32784 (check)",
          "  &Deny receiving message #32846 (check)", "  &Hide me #32847 (check)"}},
        {CWspDlg::IDR_CHATMENU,
         {"Menu >", "  &Private chat... #32850", "  &Multi chat for Direct Play... #32851"}},
        {CWspDlg::IDR_LOCKMENU, {"Menu >", "  &Private message... #32793 (check)"}},
        {CWspDlg::IDR_FILEMENU, {"Menu >", "  &Files... #32797"}},
        {CWspDlg::IDR_ATTACHMENU, {"Menu >", "  &Add #32800", "  &Delete #32798"}},
        {CWspDlg::IDR_ADDRESSMENU, {"Menu >", "  &Network browse... #32803", "  &Address book... #32791"}},
    };
    for (const auto& c : cases) {
        // LoadMenu returns an owning pointer, so each menu is freed at the end of its iteration.
        const std::unique_ptr<QMenu> menu = LoadMenu(c.menu);
        ASSERT_NE(menu, nullptr) << c.menu;
        std::vector<CString> lines;
        DescribeMenu(menu.get(), "", lines);
        EXPECT_EQ(lines, c.lines) << c.menu;
    }
}

TEST_F(SendCommandsTest, MainMenuShowsTheStateAndItsReceiveModesKeepTheAutoReply)
{
    Open();
    QMenu* menu = RightClick(QPoint(250, 120));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ItemTexts(menu),
              (std::vector<CString>{"&Send", "&Chat...", "Message-&box...", "Auto &write...",
                                    "&Address book...", "", "Attach", "Message style",
                                    "How to receive message...", "Show", "", "Change &skin...",
                                    "&Print message...", "&Options...", "", "&Help...", "Abo&ut..."}));
    // Normal is the starting receive mode, and the other mode items start unchecked.
    EXPECT_TRUE(FindMenuItem(menu, CWspDlg::ID_MODE_NORMAL)->isChecked());
    EXPECT_FALSE(FindMenuItem(menu, CWspDlg::ID_MODE_HIDE)->isChecked());
    EXPECT_FALSE(FindMenuItem(menu, CWspDlg::ID_PRIVATE_MESSAGE)->isChecked());
    // The confirm window is visible from the start, so its Show item is greyed.
    EXPECT_FALSE(FindMenuItem(menu, CWspDlg::ID_SHOW_CONFIRM)->isEnabled())
        << "the confirm window shows already";
    // The buddy item is enabled exactly when the buddy window is hidden.
    EXPECT_EQ(FindMenuItem(menu, CWspDlg::ID_SHOW_BUDDY)->isEnabled(),
              !m_dlg.GetArrangement().IsBuddyVisible());
    SaveArtifact(WindowWithMenu(m_dlg, *menu), "send_window_main_menu");

    // The auto reply is set before a mode is chosen from the main menu. Unlike the user-state menu
    // (next test), choosing there leaves it in place.
    m_dlg.GetMessenger().SetAutoReplyMessage("Away", "Back at two");
    Pick(menu, CWspDlg::ID_MODE_HIDE);
    EXPECT_EQ(As<CSkinSettings>(m_dlg).GetReceiveMode(), PopupPacket::kHide);
    EXPECT_EQ(m_dlg.GetMessenger().GetAutoReplyMessage().GetTitle(), "Away")
        << "the main menu keeps the auto reply";
    auto* clip = GetDlgItemAs<CAnimateCtrl>(&m_dlg, CWspDlg::IDC_USERSTATE_ANIMATION);
    // Any mode other than normal starts the user-state clip.
    EXPECT_TRUE(clip->IsPlaying());

    // The next menu shows the new state; greyed chat items while they are busy.
    m_dlg.SetPrivateMessage(TRUE, "pw");
    SetPrivateChatFree(FALSE);
    menu = RightClick(QPoint(100, 20));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(FindMenuItem(menu, CWspDlg::ID_MODE_HIDE)->isChecked());
    EXPECT_FALSE(FindMenuItem(menu, CWspDlg::ID_MODE_NORMAL)->isChecked());
    EXPECT_TRUE(FindMenuItem(menu, CWspDlg::ID_PRIVATE_MESSAGE)->isChecked());
    // Only private chat was made busy, so only its item greys; multi chat stays available.
    EXPECT_FALSE(FindMenuItem(menu, CWspDlg::ID_PRIVATE_CHAT)->isEnabled());
    EXPECT_TRUE(FindMenuItem(menu, CWspDlg::ID_MULTI_CHAT)->isEnabled());
    Pick(menu, CWspDlg::ID_MODE_DENY);
    EXPECT_EQ(As<CSkinSettings>(m_dlg).GetReceiveMode(), PopupPacket::kDeny);
    Pick(RightClick(QPoint(100, 20)), CWspDlg::ID_MODE_NORMAL);
    EXPECT_EQ(As<CSkinSettings>(m_dlg).GetReceiveMode(), PopupPacket::kNormal);
    // Returning to normal stops the clip, and the auto-reply text set earlier still survives.
    EXPECT_FALSE(clip->IsPlaying());
    EXPECT_EQ(m_dlg.GetMessenger().GetAutoReplyMessage().GetText(), "Back at two");

    // From the keyboard the menu opens at the window's corner.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), m_dlg.mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&m_dlg, &key);
    ASSERT_NE(m_dlg.GetOpenMenu(), nullptr);
    EXPECT_EQ(m_dlg.GetOpenMenu()->pos(), m_dlg.mapToGlobal(QPoint(5, 5)));
    m_dlg.GetOpenMenu()->hide();
}

// The menu items show the skin's pictures: the private-message item its
// unchecked or checked one; an item whose picture is missing shows without.
TEST_F(SendCommandsTest, MenuItemsShowTheSkinsPictures)
{
    Open();
    const QString folder = ToQString(As<CSkinSettings>(m_dlg).GetSkin().GetSkinDirectory());
    // The pictures side by side, four times their size, for a look.
    const QStringList names = QDir(folder).entryList({"Menu*.bmp"}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 20);
    // One 72-pixel slot per picture: the picture scaled to 64x64 with a 4-pixel margin.
    QImage sheet(names.size() * 72, 72, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QImage picture(folder + names[i], "BMP");
        ASSERT_EQ(picture.size(), QSize(16, 16)) << names[i].toStdString();
        painter.drawImage(QRect(i * 72 + 4, 4, 64, 64), picture);
    }
    painter.end();
    SaveArtifact(sheet, "menu_pictures");

    auto picture = [](QMenu* menu, UINT id) {
        QAction* item = FindMenuItem(menu, id);
        // A missing item and an item without an icon both give a null image.
        return item ? item->icon().pixmap(16, 16).toImage() : QImage();
    };
    QMenu* menu = RightClick(QPoint(250, 120));
    ASSERT_NE(menu, nullptr);
    for (UINT id :
         {CWspDlg::ID_SEND, CWspDlg::ID_MESSAGE_BOX, CWspDlg::ID_AUTO_WRITE, CWspDlg::ID_ADDRESS_BOOK,
          CWspDlg::ID_ATTACH_FILES, CWspDlg::ID_PRIVATE_MESSAGE, CWspDlg::ID_CHANGE_SKIN, CWspDlg::ID_OPTIONS,
          CWspDlg::ID_HELP_CONTENTS, CWspDlg::ID_HELP_PAGE, CWspDlg::ID_MODE_NORMAL, CWspDlg::ID_MODE_HIDE,
          CWspDlg::ID_AUTO_REPLY, CWspDlg::ID_MODE_DENY, CWspDlg::ID_PRIVATE_CHAT, CWspDlg::ID_MULTI_CHAT,
          CWspDlg::ID_PRINT})
        EXPECT_FALSE(picture(menu, id).isNull()) << id;
    EXPECT_TRUE(picture(menu, CWspDlg::ID_ABOUT).isNull()) << "About has no picture";
    // Kept so that the picture shown after the lock is set can be compared with it.
    const QImage unchecked = picture(menu, CWspDlg::ID_PRIVATE_MESSAGE);
    SaveArtifact(WindowWithMenu(m_dlg, *menu), "send_window_main_menu_pictures");
    menu->hide();

    m_dlg.SetPrivateMessage(TRUE, "pw");
    menu = RightClick(QPoint(250, 120));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(picture(menu, CWspDlg::ID_PRIVATE_MESSAGE).isNull());
    // A checked private-message item shows a different picture, not the same one.
    EXPECT_NE(picture(menu, CWspDlg::ID_PRIVATE_MESSAGE), unchecked) << "the checked picture";
    menu->hide();

    // The small menus of the buttons.
    QMenu* address = Click(CWspDlg::IDC_ADDRESS);
    ASSERT_NE(address, nullptr);
    EXPECT_FALSE(picture(address, CWspDlg::ID_NETWORK_BROWSE).isNull());
    EXPECT_FALSE(picture(address, CWspDlg::ID_ADDRESS_BOOK).isNull());
    address->hide();
    QMenu* chat = Click(CWspDlg::IDC_CHAT);
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(picture(chat, CWspDlg::ID_CHAT_PRIVATE).isNull());
    EXPECT_FALSE(picture(chat, CWspDlg::ID_CHAT_MULTI).isNull());
    SaveArtifact(WindowWithMenu(m_dlg, *chat), "send_window_chat_menu");
    chat->hide();

    // Without its file the item shows, without a picture.
    ASSERT_TRUE(QFile::remove(folder + "MenuSend.bmp"));
    menu = RightClick(QPoint(250, 120));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(FindMenuItem(menu, CWspDlg::ID_SEND), nullptr);
    EXPECT_TRUE(picture(menu, CWspDlg::ID_SEND).isNull());
    EXPECT_FALSE(picture(menu, CWspDlg::ID_MESSAGE_BOX).isNull());
    menu->hide();
}

TEST_F(SendCommandsTest, UserStateMenuChoosesTheModeAndEmptiesTheAutoReply)
{
    Open();
    auto* clip = GetDlgItemAs<CAnimateCtrl>(&m_dlg, CWspDlg::IDC_USERSTATE_ANIMATION);
    // The cases run in this order: Deny, Hide, auto reply, Normal. `before` carries the previous
    // case's mode, so each menu must show that mode checked.
    const struct
    {
        UINT command;
        int mode;
        bool keepsAutoReply;
    } cases[] = {{CWspDlg::ID_STATE_DENY, PopupPacket::kDeny, false},
                 {CWspDlg::ID_STATE_HIDE, PopupPacket::kHide, false},
                 {CWspDlg::ID_AUTO_REPLY, PopupPacket::kAutoReply, true},
                 {CWspDlg::ID_STATE_NORMAL, PopupPacket::kNormal, false}};
    int before = PopupPacket::kNormal;
    WriteAutoReply("Away", "Back at two");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Reset on every pass, because choosing Deny, Hide or Normal from this menu empties the
        // auto reply.
        m_dlg.GetMessenger().SetAutoReplyMessage("Away", "Back at two");
        // Only the auto-reply item opens the chooser, so a handler is set up only for that case.
        if (c.command == CWspDlg::ID_AUTO_REPLY)
            TakeFirstAutoReplyOnNextModal();
        QMenu* menu = Click(CWspDlg::IDC_USERSTATE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ItemTexts(menu), (std::vector<CString>{"&Normal", "A&uto reply message...",
                                                         "&Deny receiving message", "&Hide me"}));
        // The array is indexed by mode - 1 starting from kNormal, so its order must follow the
        // mode values from kNormal to kHide.
        const UINT checked[] = {CWspDlg::ID_STATE_NORMAL, CWspDlg::ID_AUTO_REPLY, CWspDlg::ID_STATE_DENY,
                                CWspDlg::ID_STATE_HIDE};
        for (int mode = PopupPacket::kNormal; mode <= PopupPacket::kHide; ++mode)
            EXPECT_EQ(FindMenuItem(menu, checked[mode - 1])->isChecked(), mode == before) << mode;
        EXPECT_FALSE(clip->IsPlaying()) << "the clip stands while the menu is open";
        // The user-state menu opens at (291,28) in the window, mapped to the screen.
        EXPECT_EQ(menu->pos(), m_dlg.mapToGlobal(QPoint(291, 28)));
        if (c.command == CWspDlg::ID_STATE_DENY)
            SaveArtifact(WindowWithMenu(m_dlg, *menu), "send_window_user_state_menu");
        Pick(menu, c.command);
        EXPECT_EQ(As<CSkinSettings>(m_dlg).GetReceiveMode(), c.mode);
        // The clip plays for every mode except normal.
        EXPECT_EQ(clip->IsPlaying(), c.mode != PopupPacket::kNormal);
        EXPECT_EQ(m_dlg.GetMessenger().GetAutoReplyMessage().GetTitle(), c.keepsAutoReply ? "Away" : "");
        EXPECT_EQ(m_dlg.GetMessenger().GetAutoReplyMessage().GetText(),
                  c.keepsAutoReply ? "Back at two" : "");
        before = c.mode;
    }

    // Closed without a choice, the clip plays on in a mode that is not normal.
    TakeFirstAutoReplyOnNextModal();
    // Auto reply is chosen first. The menu is then opened and closed without a choice, and the
    // clip, which stands while the menu is open, must start playing again.
    Pick(Click(CWspDlg::IDC_USERSTATE), CWspDlg::ID_AUTO_REPLY);
    Click(CWspDlg::IDC_USERSTATE)->hide();
    EXPECT_TRUE(clip->IsPlaying());
    EXPECT_EQ(As<CSkinSettings>(m_dlg).GetReceiveMode(), PopupPacket::kAutoReply);

    // The auto-reply clip plays in place of the user-state button.
    QImage strip(6 * 80, 80 + 200, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.drawImage(35, 0, m_dlg.grab().toImage().copy(0, 0, 410, 200));
    for (int i = 0; i < 6; ++i) {
        const int frame = clip->GetCurrentFrame();
        painter.drawImage(QRect(i * 80, 200, 80, 80), clip->grab().toImage());
        // Waits until the clip's frame number changes, so the six grabs come from successive
        // frames. A timeout ends the test.
        ASSERT_TRUE(WaitFor([&] { return clip->GetCurrentFrame() != frame; }));
    }
    painter.end();
    SaveArtifact(strip, "send_window_auto_reply_clip");
}

TEST_F(SendCommandsTest, LockAsksForThePasswordTwiceAndRefusesAColon)
{
    Open();
    QMenu* menu = Click(CWspDlg::IDC_LOCK);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ItemTexts(menu), std::vector<CString>{"&Private message..."});
    EXPECT_FALSE(FindMenuItem(menu, CWspDlg::ID_LOCK_PRIVATE)->isChecked());

    std::vector<CString> titles;
    // Records each dialog's title, then replaces the edit's text and presses Ok.
    const auto type = [&](QWidget* modal, const char* text) {
        titles.push_back(GetWindowText(modal));
        auto* edit = GetDlgItemAs<QLineEdit>(modal, CPasswordDlg::IDC_PASSWORD);
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
    };
    // A password with ":" is refused and the first dialog stays; then the
    // password twice.
    OnNextModal([&](QWidget* first) {
        type(first, "a:b");
        ASSERT_TRUE(first->isVisible());
        type(first, "pw 1");
        OnNextModal([&](QWidget* second) { type(second, "pw 1"); });
    });
    Pick(menu, CWspDlg::ID_LOCK_PRIVATE);
    // Only the colon refusal asks the user anything; matching passwords raise no question.
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "A password cannot hold \":\".");
    EXPECT_EQ(titles,
              (std::vector<CString>{"Enter password.", "Enter password.", "Please re-type the password."}));
    EXPECT_TRUE(m_dlg.IsPrivateMessage());

    // Checked now; choosing it again takes the lock off, without a question.
    menu = Click(CWspDlg::IDC_LOCK);
    EXPECT_TRUE(FindMenuItem(menu, CWspDlg::ID_LOCK_PRIVATE)->isChecked());
    Pick(menu, CWspDlg::ID_LOCK_PRIVATE);
    EXPECT_FALSE(m_dlg.IsPrivateMessage());

    // A different second entry is refused; cancelling it leaves no lock.
    OnNextModal([&](QWidget* first) {
        type(first, "one");
        OnNextModal([&](QWidget* second) {
            type(second, "two");
            QTest::mouseClick(GetDlgItem(second, IDCANCEL), Qt::LeftButton);
        });
    });
    // This time the lock is set through the main menu's private-message item rather than the lock
    // button.
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_PRIVATE_MESSAGE);
    EXPECT_FALSE(m_dlg.IsPrivateMessage());
    // The mismatch is reported, and cancelling the re-type dialog leaves no lock.
    EXPECT_EQ(m_prompt.Questions().back().text, "Password is wrong.");
}

TEST_F(SendCommandsTest, AttachmentListGrowsToFourRowsAndShrinksBelowFour)
{
    Open();
    // Sizes are 1000 * i + 10: report.pdf 10, b.txt 1010, photo.jpg 2010, d.zip 3010, e.doc 4010
    // and f.png 5010 bytes.
    const CString dir = m_homeDir.Path() + "/";
    const char* names[] = {"report.pdf", "b.txt", "photo.jpg", "d.zip", "e.doc", "f.png"};
    for (int i = 0; i < 6; ++i)
        Write(dir + names[i], 1000 * i + 10);
    // A second b.txt in another folder checks that a duplicate name is refused even with a
    // different path.
    std::filesystem::create_directories((dir + "other").c_str());
    Write(dir + "other/b.txt", 5);

    // Queued as the file dialog's answer, so the command gets these three paths without showing a
    // dialog.
    m_prompt.AnswerFiles(Paths({dir + "report.pdf", dir + "b.txt", dir + "photo.jpg"}));
    Pick(Click(CWspDlg::IDC_FILETRANSFER), CWspDlg::ID_TRANSFER_FILES);
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].file.filter, "All Files (*.*)|*.*|Zip Files (*.zip)|*.zip||");
    EXPECT_TRUE(m_prompt.Questions()[0].file.multiple);
    auto* list = GetDlgItemAs<QTreeWidget>(&m_dlg, CWspDlg::IDC_ATTACH_LIST);
    ASSERT_NE(list, nullptr);
    // The window height is 200, plus a 20-pixel header, plus 17 per row; three rows give 271.
    EXPECT_EQ(m_dlg.size(), QSize(410, 200 + 20 + 3 * 17));
    EXPECT_EQ(list->geometry(), QRect(0, 200, 410, 20 + 3 * 17));
    EXPECT_EQ(list->headerItem()->text(0), "File name");
    EXPECT_EQ(list->headerItem()->text(1), "Size");
    // Sorted by name; sizes in kilobytes, rounded up.
    std::vector<CString> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back(FromQString(list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1)));
    // Rows are sorted by name. Sizes round up to whole 1024-byte kilobytes: 10 and 1010 both give
    // 1K, and 2010 gives 2K.
    EXPECT_EQ(rows, (std::vector<CString>{"b.txt|1K", "photo.jpg|2K", "report.pdf|1K"}));
    EXPECT_EQ(m_dlg.GetAttachPaths().GetCount(), 3);
    // The total counts raw bytes, not the rounded kilobytes: 10 + 1010 + 2010 = 3030.
    EXPECT_EQ(m_dlg.GetAttachTotalSize(), 10 + 1010 + 2010);
    QTest::qWait(50);
    SaveArtifact(m_dlg, "send_window_attachments");
    EXPECT_TRUE(DrawsGridUnderFirstRow(list));

    // The fifth file no longer grows the window; a name listed already is refused.
    m_prompt.AnswerFiles(Paths({dir + "d.zip", dir + "other/b.txt", dir + "e.doc"}));
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_ATTACH_FILES);
    EXPECT_EQ(m_prompt.Questions().back().text, "File already exist!!");
    // Of the three files offered, two are added and the second b.txt is refused, giving five rows.
    EXPECT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(m_dlg.GetAttachPaths().Find(dir + "other/b.txt"), -1);
    // The height stops at four rows, 288, even with five listed.
    EXPECT_EQ(m_dlg.size(), QSize(410, 200 + 20 + 4 * 17));

    // Dropped on the body, a file joins the list.
    static_cast<CNewRichEdit*>(GetDlgItem(&m_dlg, CWspDlg::IDC_BODY))->DropFiles({ToQString(dir + "f.png")});
    EXPECT_EQ(list->topLevelItemCount(), 6);
    EXPECT_EQ(list->findItems("f.png", Qt::MatchExactly).size(), 1);
    // Dropped files join the end of the path list, whatever order the view sorts into.
    EXPECT_EQ(m_dlg.GetAttachPaths().GetTail(), dir + "f.png");

    // Delete removes the selected rows; below four rows the window shrinks.
    const auto removeRow = [&](const QString& name) {
        list->clearSelection();
        list->findItems(name, Qt::MatchExactly).front()->setSelected(true);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    };
    removeRow("e.doc");
    removeRow("d.zip");
    // Two deletions leave four rows, and the list stays at its four-row height.
    EXPECT_EQ(m_dlg.size(), QSize(410, 200 + 20 + 4 * 17)) << "four rows fill the list";
    removeRow("b.txt");
    EXPECT_EQ(m_dlg.size(), QSize(410, 200 + 20 + 3 * 17));
    EXPECT_TRUE(list->findItems("b.txt", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(m_dlg.GetAttachPaths().Find(dir + "b.txt"), -1);
    EXPECT_EQ(m_dlg.GetAttachPaths().GetCount(), 3);
    // The list's own menu, a right click below the send area.
    list->clearSelection();
    list->selectAll();
    // y = 210 lies below the 200-pixel send area, inside the list, so the list's own Add/Delete
    // menu opens.
    QMenu* menu = RightClick(QPoint(100, 210));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ItemTexts(menu), (std::vector<CString>{"&Add", "&Delete"}));
    Pick(menu, CWspDlg::ID_ATTACH_DELETE);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(m_dlg.GetAttachPaths().IsEmpty());
    // Even with no rows left, the list keeps room for one: 200 + 20 + 17 = 237.
    EXPECT_EQ(m_dlg.size(), QSize(410, 200 + 20 + 17)) << "never below one row";

    // Cancelled with nothing attached, the list goes.
    Pick(Click(CWspDlg::IDC_FILETRANSFER), CWspDlg::ID_TRANSFER_FILES);
    EXPECT_EQ(GetDlgItem(&m_dlg, CWspDlg::IDC_ATTACH_LIST), nullptr) << "the list is no longer shown";
    EXPECT_EQ(m_dlg.size(), QSize(410, 200));
}

TEST_F(SendCommandsTest, HelpAndTheLinkOpenThroughTheDesktopHandler)
{
    Open();
    QMenu* menu = RightClick(QPoint(250, 120));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ItemTexts(GetSubMenu(menu, 15)),
              (std::vector<CString>{"IE 4.0 or later user", "Other web browser user"}));
    Pick(menu, CWspDlg::ID_HELP_CONTENTS);
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_HELP_PAGE);
    const QUrl page = QUrl::fromLocalFile(ToQString(m_homeDir.Path() + "/Help/Help.htm"));
    // Both help items open the same local Help.htm through the recorder, and neither asks the user
    // anything.
    EXPECT_EQ(m_opened, (std::vector<QUrl>{page, page}));
    EXPECT_EQ(m_prompt.Questions().size(), 0u);

    QTest::mouseClick(GetDlgItem(&m_dlg, CWspDlg::IDC_LINK), Qt::LeftButton);
    ASSERT_EQ(m_opened.size(), 3u);
    EXPECT_EQ(m_opened[2], QUrl("https://example.org/tandemwisp/"));

    // Without the page, or without a handler, the user is told.
    m_openSucceeds = false;
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_HELP_PAGE);
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "Can't open link:\n\nNo program is set up to open the file\n" +
                                                m_homeDir.Path() + "/Help/Help.htm");
    QTest::mouseClick(GetDlgItem(&m_dlg, CWspDlg::IDC_LINK), Qt::LeftButton);
    ASSERT_EQ(m_prompt.Questions().size(), 2u);
    EXPECT_EQ(m_prompt.Questions()[1].text,
              "Can't open link:\n\nNo web browser is set up to open\nhttps://example.org/tandemwisp/");
    // With the page deleted, help contents reports the missing file, which adds exactly one more
    // question.
    std::filesystem::remove((m_homeDir.Path() + "/Help/Help.htm").c_str());
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_HELP_CONTENTS);
    ASSERT_EQ(m_prompt.Questions().size(), 3u);
    EXPECT_EQ(m_prompt.Questions()[2].text,
              "The help page " + m_homeDir.Path() + "/Help/Help.htm is missing.");
}

TEST_F(SendCommandsTest, AboutShowsTheProgramAndItsHomePageLink)
{
    Open();
    CString title;
    std::vector<CString> texts;
    OnNextModal([&](QWidget* about) {
        title = GetWindowText(about);
        // Collects the texts of the name, description, home-page link and Ok controls, in that
        // order.
        for (int id : {CAboutDlg::IDC_NAME, CAboutDlg::IDC_DESCRIPTION, CAboutDlg::IDC_HOMEPAGE, IDOK})
            texts.push_back(GetWindowText(GetDlgItem(about, id)));
        auto* link = GetDlgItemAs<CHyperLink>(about, CAboutDlg::IDC_HOMEPAGE);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->toolTip(), "https://example.org/tandemwisp/");
        EXPECT_TRUE(link->font().underline());
        SaveArtifact(*about, "about_dialog");
        // The click opens the link through the recorder and marks the link visited.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(link->GetVisited());
        QTest::mouseClick(GetDlgItem(about, IDOK), Qt::LeftButton);
    });
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_ABOUT);
    EXPECT_EQ(title, "Tandemwisp 4.0");
    EXPECT_EQ(texts, (std::vector<CString>{"Tandemwisp 4.0", "Pop-up messages for your local network.",
                                           "Q7 Soft Home page", "&OK"}));
    EXPECT_EQ(m_opened, std::vector<QUrl>{QUrl("https://example.org/tandemwisp/")});
    // No modal dialog remains open after Ok.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The tray menu's About opens the same box.
    CMainFrm frame(&m_dlg);
    bool shown = false;
    OnNextModal([&](QWidget* about) {
        // The tray command must open the same dialog class, not just any modal window.
        shown = dynamic_cast<CAboutDlg*>(about) != nullptr;
        QTest::mouseClick(GetDlgItem(about, IDOK), Qt::LeftButton);
    });
    frame.OnCommand(CMainFrm::ID_APP_ABOUT);
    EXPECT_TRUE(shown);
}

TEST_F(SendCommandsTest, ChatButtonIsGreyOnlyWhileBothChatsAreBusy)
{
    Open();
    QWidget* chat = GetDlgItem(&m_dlg, CWspDlg::IDC_CHAT);
    const struct
    {
        BOOL multiFree;
        BOOL privateFree;
        bool enabled;
    } cases[] = {{TRUE, TRUE, true}, {FALSE, TRUE, true}, {TRUE, FALSE, true}, {FALSE, FALSE, false}};
    for (const auto& c : cases) {
        As<CChatServices>(m_dlg).SetMultiChatFree(c.multiFree);
        SetPrivateChatFree(c.privateFree);
        EXPECT_EQ(chat->isEnabled(), c.enabled) << c.multiFree << c.privateFree;
    }
    As<CChatServices>(m_dlg).SetMultiChatFree(TRUE);
    // After the last case left both chats busy, freeing multi chat alone enables the button again.
    EXPECT_TRUE(chat->isEnabled()) << "freeing either enables it";
}

TEST_F(SendCommandsTest, ShowItemsBringUpTheConfirmWindowAndMenuCommandsReachTheirHandlers)
{
    Open();
    // The confirm window is hidden first so that its Show item becomes enabled.
    m_dlg.GetArrangement().ShowConfirmWindow(FALSE);
    QMenu* menu = RightClick(QPoint(250, 120));
    ASSERT_TRUE(FindMenuItem(menu, CWspDlg::ID_SHOW_CONFIRM)->isEnabled());
    Pick(menu, CWspDlg::ID_SHOW_CONFIRM);
    EXPECT_TRUE(m_dlg.GetArrangement().IsConfirmVisible());
    EXPECT_TRUE(FindTopLevel<CConfirmDlg>()->isVisible());
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_SEND);
    // m_sends counts calls of the send handler: the Send item reached it once.
    EXPECT_EQ(m_dlg.m_sends, 1);
    // The address button's menu.
    menu = Click(CWspDlg::IDC_ADDRESS);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ItemTexts(menu), (std::vector<CString>{"&Network browse...", "&Address book..."}));
    // The address menu opens at (272,184) in the window, mapped to the screen.
    EXPECT_EQ(menu->pos(), m_dlg.mapToGlobal(QPoint(272, 184)));
    menu->hide();
}

TEST_F(SendCommandsTest, AddressBookItemsOpenTheBookAndItsChoiceBecomesTheRecipient)
{
    {
        // The book is saved and destroyed inside this block, before Open, so the saved file alone
        // carries its contents to the dialog.
        CAddressBookFiles book;
        for (const char* name : {"Kim", "Lee"}) {
            ADDRPERSON person =
                CAddressBookFiles::MakeBuddyPerson(name, name == CString("Kim") ? "10.0.0.1" : "10.0.0.2");
            book.m_persons.push_back(person);
        }
        ADDRMEMBER kim;
        kim.SetName("Kim");
        // personIndex follows the order of push_back into m_persons: 0 and 1.
        kim.personIndex = 0;
        ADDRMEMBER lee;
        lee.SetName("Lee");
        lee.personIndex = 1;
        book.m_groups.push_back({"Pair", {kim, lee}});
        // A group whose members were all deleted.
        book.m_groups.push_back({"Gone", {}});
        ASSERT_TRUE(book.Save());
    }
    Open();
    auto* recipient = GetDlgItemAs<QComboBox>(&m_dlg, CWspDlg::IDC_RECIPIENT);
    ASSERT_NE(recipient, nullptr);
    // Finds the row of name in the open address book.
    const auto rowOf = [](QWidget* book, const char* name) {
        auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
        const auto rows = list->findItems(QString::fromUtf8(name), Qt::MatchExactly, 0);
        // Gives the centre of the only row with that exact name, or (-1,-1) when there are none or
        // several.
        return rows.size() == 1 ? list->visualItemRect(rows[0]).center() : QPoint(-1, -1);
    };

    // The Address button's item: a double click on a person chooses it.
    OnNextModal([&rowOf](QWidget* book) {
        ASSERT_NE(qobject_cast<CAddressBookDlg*>(book), nullptr);
        auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
        // A double click on a person chooses it and closes the book without Ok.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowOf(book, "Kim"));
    });
    Pick(Click(CWspDlg::IDC_ADDRESS), CWspDlg::ID_ADDRESS_BOOK);
    EXPECT_EQ(FromQString(recipient->currentText()), "Kim");

    // The main menu's item: a group chosen with Ok.
    OnNextModal([&rowOf](QWidget* book) {
        auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowOf(book, "Lee"));
        // The second click moves the selection to the group, so Ok takes the group, shown as
        // "-(GROUP)-".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowOf(book, "Pair"));
        QTest::mouseClick(GetDlgItem(book, IDOK), Qt::LeftButton);
    });
    Pick(RightClick(QPoint(250, 120)), CWspDlg::ID_ADDRESS_BOOK);
    EXPECT_EQ(FromQString(recipient->currentText()), "-(GROUP)-");

    // Cancel leaves the recipients as they were.
    OnNextModal([&rowOf](QWidget* book) {
        auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
        // A selection followed by Cancel leaves the group from the previous choice in place.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowOf(book, "Lee"));
        QTest::mouseClick(GetDlgItem(book, IDCANCEL), Qt::LeftButton);
    });
    Pick(Click(CWspDlg::IDC_ADDRESS), CWspDlg::ID_ADDRESS_BOOK);
    EXPECT_EQ(FromQString(recipient->currentText()), "-(GROUP)-");
    EXPECT_EQ(m_dlg.GetRecipients().GetTextKind(), CRecipientRouter::kPicked);

    // Ok on a group of no one empties the recipients: the earlier group is
    // not sent to unseen.
    OnNextModal([&rowOf](QWidget* book) {
        auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
        // Ok on a group with no members clears the recipient text, and the recipient kind returns
        // to typed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowOf(book, "Gone"));
        QTest::mouseClick(GetDlgItem(book, IDOK), Qt::LeftButton);
    });
    Pick(Click(CWspDlg::IDC_ADDRESS), CWspDlg::ID_ADDRESS_BOOK);
    EXPECT_EQ(FromQString(recipient->currentText()), "");
    EXPECT_EQ(m_dlg.GetRecipients().GetTextKind(), CRecipientRouter::kTyped);
}
