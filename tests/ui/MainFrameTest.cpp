/*
 * Tests how the main frame ties the send dialog to the tray icon. A CTestWspDlg and a CMainFrm are
 * built in that order, then LoadFrame and CreateModeless run, and tray commands go in through
 * OnCommand or OnTrayNotification. Each test then checks the window flags, the tray menu check
 * marks and the stored settings. The fixture forces the tray on, so each test that needs no tray
 * turns it off itself before LoadFrame.
 */
#include "SendWindowFixture.h"

#include "app/MainFrm.h"
#include "app/TrayCommands.h"
#include "controls/SystemTray.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Several tests end the program with this command, from the tray menu or from the main menu when
// there is no tray.
constexpr UINT kClose = CMainFrm::ID_APP_EXIT;

// Forcing the tray on keeps the tests independent of the desktop; the destructor hands back
// std::nullopt so the forced value does not carry into the next test.
class MainFrameTest : public SendWindowFixture
{
protected:
    MainFrameTest() { CSystemTray::SetTrayAvailableForTesting(true); }
    ~MainFrameTest() override { CSystemTray::SetTrayAvailableForTesting(std::nullopt); }
};

} // namespace

TEST_F(MainFrameTest, CloseWritesPositionsAndFlagsAndARestartPutsThemBack)
{
    {
        // The block ends the first dialog and frame before the settings are read, so the second
        // pair below starts as a restart would.
        CTestWspDlg dlg;
        CMainFrm frame(&dlg);
        ASSERT_TRUE(frame.LoadFrame());
        ASSERT_TRUE(frame.HasTray());
        EXPECT_EQ(frame.GetTray().GetTooltipText(), "Tandemwisp");
        ASSERT_TRUE(dlg.CreateModeless());
        dlg.FinishTransition();
        dlg.move(300, 220);
        // The move reaches the arrangement through window events rather than at once, so the test
        // polls until the send rect shows the new origin.
        ASSERT_TRUE(WaitFor([&] {
            return dlg.GetArrangement().GetSendRect().left == 300 &&
                   dlg.GetArrangement().GetSendRect().top == 220;
        }));
        // Taller than 200 (as with the attachment list): the height stored is still 200.
        As<CSkinSettings>(dlg).GetSettings().m_rcSend.bottom = 220 + 260;
        frame.OnCommand(ID_SEND_ONTOP);      // send window on top
        frame.OnCommand(ID_BUDDY_ONTOP);     // buddy window: on by default, now off
        frame.OnCommand(ID_CHAT_ONTOP);      // chat windows on top
        frame.OnCommand(ID_CONFIRM_VISIBLE); // confirm window hidden

        // Close must also hide the dialog, end it with IDCANCEL and drop the tray icon, all
        // checked below.
        frame.OnCommand(kClose);
        EXPECT_FALSE(frame.HasTray()) << "the tray icon is gone";
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
    // One expected entry in the settings store after the close, as section, key and value text.
    struct Key
    {
        const char* section;
        const char* key;
        const char* value;
    };
    // Worked numbers: the send rect runs 300 to 710 (410 wide) and 220 to 420, so 200 tall
    // although its bottom was set to 480; the buddy rect is 140 wide to its left, and the confirm
    // rect is 50 tall above it with the same width.
    const Key keys[] = {
        {"SendPos", "Left", "300"},
        {"SendPos", "Right", "710"},
        {"SendPos", "Top", "220"},
        {"SendPos", "Bottom", "420"},
        // The docked buddy and confirm windows followed the send window by (+60, +120).
        {"BuddyPos", "Left", "160"},
        {"BuddyPos", "Right", "300"},
        {"BuddyPos", "Top", "220"},
        {"BuddyPos", "Bottom", "420"},
        {"ConFirmDlgPos", "Left", "300"},
        {"ConfirmDlgPos", "Right", "710"},
        {"ConfirmDlgPos", "Top", "170"},
        {"ConfirmDlgPos", "Bottom", "220"},
        {"AlwaysOnTop", "Send", "1"},
        {"AlwaysOnTop", "Buddy", "0"},
        {"AlwaysOnTop", "Confirm", "0"},
        {"AlwaysOnTop", "Chat", "1"},
        {"Visible", "Send", "1"},
        {"Visible", "Buddy", "1"},
        {"Visible", "Confirm", "0"},
    };
    // The streamed section and key name the entry that failed, since one loop checks them all.
    for (const Key& k : keys)
        EXPECT_EQ(ReadSetting(k.section, k.key), k.value) << k.section << " " << k.key;

    // A fresh dialog and frame must read back everything the close wrote: position, docked rects,
    // on-top flags and tray marks.
    CTestWspDlg again;
    CMainFrm frame(&again);
    ASSERT_TRUE(frame.LoadFrame());
    ASSERT_TRUE(again.CreateModeless());
    again.FinishTransition();
    EXPECT_EQ(again.pos(), QPoint(300, 220));
    EXPECT_EQ(again.GetArrangement().GetConfirmRect(), CRect(300, 170, 710, 220));
    EXPECT_EQ(again.GetArrangement().GetBuddyRect(), CRect(160, 220, 300, 420));
    EXPECT_TRUE(again.GetArrangement().IsSendOnTop());
    EXPECT_FALSE(again.GetArrangement().IsBuddyOnTop());
    EXPECT_TRUE(again.GetArrangement().IsChatOnTop());
    EXPECT_FALSE(again.GetArrangement().IsConfirmVisible());
    // Send on top was stored as 1, so the restarted window carries the Qt stay-on-top hint.
    EXPECT_TRUE(again.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(frame.GetTray().GetMenuCheck(ID_SEND_ONTOP));
    EXPECT_FALSE(frame.GetTray().GetMenuCheck(ID_BUDDY_ONTOP));
    EXPECT_FALSE(frame.GetTray().GetMenuCheck(ID_CONFIRM_VISIBLE));
}

TEST_F(MainFrameTest, AlwaysOnTopTogglesFollowTheirCheckMarks)
{
    CTestWspDlg dlg;
    CMainFrm frame(&dlg);
    ASSERT_TRUE(frame.LoadFrame());
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    struct Toggle
    {
        UINT command;
        // A pointer to a const member of CWindowArrangement, so one loop can check each command
        // against its own flag.
        BOOL (CWindowArrangement::*flag)() const;
    };
    const Toggle toggles[] = {
        {ID_SEND_ONTOP, &CWindowArrangement::IsSendOnTop},
        {ID_BUDDY_ONTOP, &CWindowArrangement::IsBuddyOnTop},
        {ID_CONFIRM_ONTOP, &CWindowArrangement::IsConfirmOnTop},
        {ID_CHAT_ONTOP, &CWindowArrangement::IsChatOnTop},
    };
    for (const Toggle& t : toggles) {
        // The starting value is read rather than assumed, because the flags do not all start the
        // same way.
        const BOOL first = (dlg.GetArrangement().*t.flag)();
        EXPECT_EQ(frame.GetTray().GetMenuCheck(t.command), first) << t.command;
        // Two presses per command: the first must flip the flag and the mark, the second must
        // restore both, so the next toggle starts from a known state.
        for (int i = 1; i <= 2; ++i) {
            frame.OnCommand(t.command);
            const BOOL now = (dlg.GetArrangement().*t.flag)();
            EXPECT_EQ(now, i == 1 ? !first : first) << t.command;
            EXPECT_EQ(frame.GetTray().GetMenuCheck(t.command), now) << t.command;
        }
    }
    // After the loop Send on top is back at its start, off, so this press turns it on and the next
    // turns it off.
    frame.OnCommand(ID_SEND_ONTOP);
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dlg.isVisible()) << "changing the z-order keeps the window shown";
    frame.OnCommand(ID_SEND_ONTOP);
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The menu the icon pops up shows the same marks, and its items carry the commands.
    frame.GetTray().OnTrayNotification(115, WM_RBUTTONUP);
    // The right-button-up notification leaves the popped-up menu open, so the test can inspect it
    // instead of waiting for a user.
    QMenu* open = frame.GetTray().GetOpenMenu();
    ASSERT_NE(open, nullptr);
    QMenu* popup = GetSubMenu(open, 0);
    ASSERT_NE(popup, nullptr);
    std::vector<CString> texts;
    for (QAction* action : popup->actions())
        texts.push_back(FromQString(action->text()));
    // The list fixes the order as well as the text, so a moved, added or renamed item fails here.
    EXPECT_EQ(texts,
              (std::vector<CString>{"A&bout...", "", "&Show", "&Always on top", "&Option...", "", "&Close"}));
    // IsBuddyOnTop returns a BOOL, so it is compared with FALSE to get a bool that matches
    // isChecked.
    EXPECT_EQ(FindMenuItem(popup, ID_BUDDY_ONTOP)->isChecked(), dlg.GetArrangement().IsBuddyOnTop() != FALSE);
    EXPECT_EQ(FindMenuItem(popup, ID_SEND_ONTOP)->isChecked(), false);
    // Hiding the popup keeps it from staying open past the test.
    popup->hide();
}

TEST_F(MainFrameTest, LeftClickOnTheIconTogglesTheSendWindow)
{
    CTestWspDlg dlg;
    CMainFrm frame(&dlg);
    ASSERT_TRUE(frame.LoadFrame());
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    EXPECT_TRUE(frame.GetTray().GetMenuCheck(ID_SEND_VISIBLE));
    // Each left click flips the send window between shown and hidden, and the ID_SEND_VISIBLE mark
    // follows it.
    frame.GetTray().OnTrayNotification(115, WM_LBUTTONDOWN);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(frame.GetTray().GetMenuCheck(ID_SEND_VISIBLE));
    frame.GetTray().OnTrayNotification(115, WM_LBUTTONDOWN);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(frame.GetTray().GetMenuCheck(ID_SEND_VISIBLE));
    // "&Show" shows it too.
    dlg.GetArrangement().ShowSendWindow(FALSE);
    frame.OnCommand(CMainFrm::ID_SHOW);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(MainFrameTest, ClosingTheSendWindowAnotherWayRemovesTheTrayIcon)
{
    CTestWspDlg dlg;
    CMainFrm frame(&dlg);
    ASSERT_TRUE(frame.LoadFrame());
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    ASSERT_TRUE(frame.GetTray().IsVisible());
    // Closing the dialog itself, not through the tray command, must still close the frame and
    // disable the tray.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(frame.IsClosed());
    EXPECT_FALSE(frame.GetTray().IsEnabled());
}

TEST_F(MainFrameTest, DoModalRunsUntilCloseNotWhenHiddenOrAnotherWindowCloses)
{
    CTestWspDlg dlg;
    CMainFrm frame(&dlg);
    ASSERT_TRUE(frame.LoadFrame());
    bool stillRunningWhenHidden = false;
    // The timers are queued before DoModal so that they fire inside its event loop; being parented
    // to the dialog, none can fire after it is destroyed.
    QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(GetDlgItem(&dlg, 245), Qt::LeftButton); });
    // Another window closing while the send window sits in the tray does not end the program.
    QTimer::singleShot(20, &dlg, [&] {
        // The extra dialog deletes itself on close; its closing must not end the modal loop.
        auto* other = new QDialog;
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->show();
        other->close();
    });
    QTimer::singleShot(50, &dlg, [&] {
        // Taken at 50 ms: the window must be hidden yet still exist, meaning the click at 0 ms
        // sent it to the tray and the loop kept running.
        stillRunningWhenHidden = !dlg.isVisible() && dlg.IsWindow();
        // Showing the window again before the close at 100 ms is why the stored Visible/Send value
        // is 1.
        frame.GetTray().OnTrayNotification(115, WM_LBUTTONDOWN);
    });
    QTimer::singleShot(100, &dlg, [&] { frame.OnCommand(kClose); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillRunningWhenHidden);
    EXPECT_EQ(ReadSetting("Visible", "Send"), "1");
}

TEST_F(MainFrameTest, WithoutATrayTheSendWindowShowsEvenWhenStartedMinimised)
{
    CSystemTray::SetTrayAvailableForTesting(false);
    // The setting is written before the frame and dialog are built, so they read it while starting
    // up.
    WriteSettings({{{"Misc", "MinimizeCheck"}, "1"}});
    CTestWspDlg dlg;
    CMainFrm frame(&dlg);
    ASSERT_TRUE(frame.LoadFrame()) << "the program runs on";
    EXPECT_FALSE(frame.HasTray());
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.GetArrangement().IsSendVisible());
    // Hidden without a tray, the window goes to the task bar, where the user finds it again.
    QTest::mouseClick(GetDlgItem(&dlg, 245), Qt::LeftButton);
    EXPECT_TRUE(dlg.isMinimized());
    // BringToFront must also restore a minimised window, the only way back when there is no tray
    // icon.
    dlg.GetArrangement().BringToFront();
    EXPECT_FALSE(dlg.isMinimized());
    EXPECT_TRUE(dlg.isVisible());
    frame.OnCommand(kClose);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

// Without a tray there is no tray menu: the send window's main menu (a right
// click on the window) offers what only the tray menu held, so the user can
// still keep windows on top and quit.
TEST_F(MainFrameTest, WithoutATrayTheMainMenuHoldsAlwaysOnTopAndClose)
{
    // Sends a synthetic mouse context-menu event at (5, 5) with its global position, then returns
    // whatever menu the dialog left open.
    const auto openMainMenu = [](CWspDlg& dlg) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dlg.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&dlg, &event);
        return dlg.GetOpenMenu();
    };
    {
        CTestWspDlg dlg;
        CMainFrm frame(&dlg);
        ASSERT_TRUE(frame.LoadFrame());
        ASSERT_TRUE(dlg.CreateModeless());
        dlg.FinishTransition();
        QMenu* menu = openMainMenu(dlg);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(FindMenuItem(menu, kClose), nullptr) << "with a tray, its menu holds Close";
        menu->hide();
    }

    CSystemTray::SetTrayAvailableForTesting(false);
    CTestWspDlg dlg;
    CMainFrm frame(&dlg);
    ASSERT_TRUE(frame.LoadFrame());
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    QMenu* menu = openMainMenu(dlg);
    ASSERT_NE(menu, nullptr);
    QAction* onTop = FindMenuItem(menu, ID_SEND_ONTOP);
    ASSERT_NE(onTop, nullptr);
    EXPECT_FALSE(onTop->isChecked());
    // Triggering the action stands in for a user click on it.
    onTop->trigger();
    EXPECT_TRUE(dlg.GetArrangement().IsSendOnTop());
    menu->hide();

    // The menu is opened a second time to check that its mark was set again from the new flag.
    menu = openMainMenu(dlg);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(FindMenuItem(menu, ID_SEND_ONTOP), nullptr);
    EXPECT_TRUE(FindMenuItem(menu, ID_SEND_ONTOP)->isChecked()) << "the mark follows the flag";
    QAction* close = FindMenuItem(menu, kClose);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(FromQString(close->text()), "&Close");
    close->trigger();
    EXPECT_TRUE(frame.IsClosed());
    EXPECT_EQ(dlg.result(), IDCANCEL);
}
