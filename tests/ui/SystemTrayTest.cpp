/*
 * Tests the tray icon control against a menu registered under its id, on a platform where the
 * tray's availability can be forced. The fixture registers a menu factory that counts its loads,
 * and it forces the tray to report itself available. It also records each command id the tray
 * issues. TearDown clears the override and flushes deferred deletes. Tests drive the control in
 * two ways: through OnTrayNotification with mouse message codes, or by emitting the activated
 * signal of its QSystemTrayIcon child. They then check the answer, the commands that reach the
 * handler, or what a parent target receives.
 */
#include "Artifacts.h"

#include "controls/SystemTray.h"
#include "platform/ui/Menus.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The id given to Create; OnTrayNotification answers 0 and issues nothing for any other id, as
// kTrayId + 1 shows below.
constexpr UINT kTrayId = 115;
// Create refuses WM_USER - 1, so the callback has to lie in the user message range.
constexpr UINT kCallback = WM_USER + 107;

// The tray menu's commands, by the numbers the frame gives them
// (CMainFrm::ID_APP_EXIT ..., and app/TrayCommands.h); this control test
// builds the same menu without the window layer, so it names them itself.
constexpr UINT kAppExit = 32771;
constexpr UINT kShow = 32772;
constexpr UINT kOption = 32773;
constexpr UINT kAppAbout = 32775;
constexpr UINT kSendOnTop = 32835;
constexpr UINT kBuddyOnTop = 32836;
constexpr UINT kConfirmOnTop = 32837;
constexpr UINT kChatOnTop = 32838;
// These two are not items of the menu built below, yet the tray keeps check marks for them, and
// kSendVisible serves as a default item chosen by command.
constexpr UINT kSendVisible = 32864;
constexpr UINT kConfirmVisible = 32866;

// A solid 16 by 16 pixmap gives Create and SetIcon an icon that is not null.
QIcon TestIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// The tray menu: one pop-up holding the items, as the frame registers it.
int g_menuLoads = 0;

// Each build by the factory adds one to g_menuLoads, so a test can see whether the tray loaded the
// menu again. By position inside the pop-up, 0 is About, 1 the separator and 2 Show, so
// SetMenuDefaultItem(2, TRUE) makes a left click send kShow.
void RegisterTrayMenu()
{
    RegisterMenu(kTrayId, [] {
        ++g_menuLoads;
        auto root = std::make_unique<QMenu>();
        // The root holds only this pop-up, at position 0, which is what GetSubMenu(..., 0) fetches
        // from the open menu.
        QMenu* popup = root->addMenu(QStringLiteral("Tray"));
        AppendMenuItem(popup, kAppAbout, "A&bout...");
        popup->addSeparator();
        AppendMenuItem(popup, kShow, "&Show");
        QMenu* onTop = popup->addMenu(QStringLiteral("&Always on top"));
        AppendMenuItem(onTop, kSendOnTop, "Send Window");
        AppendMenuItem(onTop, kBuddyOnTop, "Buddy Window");
        AppendMenuItem(onTop, kConfirmOnTop, "Confirm Window");
        AppendMenuItem(onTop, kChatOnTop, "Chat Window");
        AppendMenuItem(popup, kOption, "&Option...");
        popup->addSeparator();
        AppendMenuItem(popup, kAppExit, "&Close");
        return root;
    });
}

class SystemTrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTrayMenu();
        // Forces IsTrayAvailable to true so Create succeeds even where no system tray exists;
        // TearDown clears the override with nullopt.
        CSystemTray::SetTrayAvailableForTesting(true);
        m_tray.SetCommandHandler([this](UINT id) { m_commands.push_back(id); });
    }
    void TearDown() override
    {
        CSystemTray::SetTrayAvailableForTesting(std::nullopt);
        // Runs objects scheduled with deleteLater, such as menus closed during the test, before
        // the fixture and its tray are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CSystemTray m_tray;
    std::vector<UINT> m_commands;
};

} // namespace

// With the override at false, Create fails and the icon stays disabled: each setter returns FALSE,
// the getters give an empty tip and a null icon, and a click answers 0 without a command. The
// first check shows that, with no override, availability follows Qt's own answer.
TEST(SystemTrayNoDesktopTest, WithoutATrayCreateFailsAndTheIconStaysInert)
{
    EXPECT_EQ(CSystemTray::IsTrayAvailable(), QSystemTrayIcon::isSystemTrayAvailable());
    CSystemTray::SetTrayAvailableForTesting(false);
    CSystemTray tray;
    std::vector<UINT> commands;
    tray.SetCommandHandler([&](UINT id) { commands.push_back(id); });
    EXPECT_EQ(tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), FALSE);
    EXPECT_FALSE(tray.IsEnabled());
    EXPECT_EQ(tray.SetIcon(TestIcon()), FALSE);
    EXPECT_EQ(tray.SetTooltipText("Tandemwisp"), FALSE);
    EXPECT_TRUE(tray.GetTooltipText().IsEmpty());
    EXPECT_TRUE(tray.GetIcon().isNull());
    EXPECT_EQ(tray.OnTrayNotification(kTrayId, WM_LBUTTONDOWN), 0);
    EXPECT_TRUE(commands.empty());
    // This test has no fixture, so it clears the override itself.
    CSystemTray::SetTrayAvailableForTesting(std::nullopt);
}

TEST_F(SystemTrayTest, CreateShowsTheIconWithItsTipCutToTheBuffer)
{
    EXPECT_EQ(m_tray.Create(nullptr, WM_USER - 1, "Tandemwisp", TestIcon(), kTrayId), FALSE)
        << "the callback must be a user message";
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    EXPECT_TRUE(m_tray.IsVisible());
    EXPECT_EQ(m_tray.GetTooltipText(), "Tandemwisp");
    // 30 three-byte characters: 63 bytes keep 21 whole ones.
    CString korean;
    for (int i = 0; i < 30; ++i)
        korean += "메";
    EXPECT_EQ(m_tray.SetTooltipText(korean), TRUE);
    EXPECT_EQ(m_tray.GetTooltipText().GetLength(), 63);
    // Passing a number instead of text also succeeds; with 128 the tip reads "Tandemwisp" again.
    EXPECT_EQ(m_tray.SetTooltipText(128), TRUE);
    EXPECT_EQ(m_tray.GetTooltipText(), "Tandemwisp");
    // Hiding and showing only change IsVisible; no new Create is needed to show the icon again.
    m_tray.HideIcon();
    EXPECT_FALSE(m_tray.IsVisible());
    m_tray.ShowIcon();
    EXPECT_TRUE(m_tray.IsVisible());
}

TEST_F(SystemTrayTest, AfterRemoveIconSettersFailAndChangeNothing)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    // After RemoveIcon every setter fails, the tip reads empty and even SetNotificationWnd returns
    // FALSE.
    m_tray.RemoveIcon();
    EXPECT_FALSE(m_tray.IsEnabled());
    EXPECT_EQ(m_tray.SetIcon(QIcon()), FALSE);
    EXPECT_EQ(m_tray.SetTooltipText("changed"), FALSE);
    EXPECT_TRUE(m_tray.GetTooltipText().IsEmpty());
    EXPECT_EQ(m_tray.SetNotificationWnd(nullptr), FALSE);
}

// No Create is needed, since the tray holds check marks itself. On-top items start unchecked and
// kSendVisible checked; SetMenuCheck answers TRUE for kAppExit, yet GetMenuCheck for it still
// gives FALSE.
TEST_F(SystemTrayTest, CheckMarksAreKeptForTheSevenTogglesOnly)
{
    EXPECT_EQ(m_tray.GetMenuCheck(kSendOnTop), FALSE);
    EXPECT_EQ(m_tray.GetMenuCheck(kSendVisible), TRUE);
    EXPECT_EQ(m_tray.SetMenuCheck(kBuddyOnTop, TRUE), TRUE);
    EXPECT_EQ(m_tray.SetMenuCheck(kConfirmVisible, FALSE), TRUE);
    EXPECT_EQ(m_tray.SetMenuCheck(kAppExit, TRUE), TRUE);
    EXPECT_EQ(m_tray.GetMenuCheck(kBuddyOnTop), TRUE);
    EXPECT_EQ(m_tray.GetMenuCheck(kConfirmVisible), FALSE);
    EXPECT_EQ(m_tray.GetMenuCheck(kAppExit), FALSE);
    EXPECT_EQ(m_tray.GetMenuCheck(kSendOnTop), FALSE);
}

TEST_F(SystemTrayTest, SameDefaultItemDoesNotLoadTheMenuAgain)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    const int loads = g_menuLoads;
    // The first call loads the menu from its factory once; asking again for the same item and mode
    // keeps the loaded menu, so g_menuLoads stays at loads + 1.
    EXPECT_EQ(m_tray.SetMenuDefaultItem(kSendVisible, FALSE), TRUE);
    EXPECT_EQ(g_menuLoads, loads + 1);
    EXPECT_EQ(m_tray.SetMenuDefaultItem(kSendVisible, FALSE), TRUE);
    EXPECT_EQ(g_menuLoads, loads + 1);
    UINT item = 0;
    // Starting at TRUE shows that GetMenuDefaultItem writes FALSE back for a default chosen by
    // command.
    BOOL byPosition = TRUE;
    m_tray.GetMenuDefaultItem(item, byPosition);
    EXPECT_EQ(item, kSendVisible);
    EXPECT_EQ(byPosition, FALSE);
}

TEST_F(SystemTrayTest, LeftClickSendsTheDefaultCommand)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.SetMenuDefaultItem(kSendVisible, FALSE);
    // A left press answers 1 and sends the default command; with position 2 it sends kShow. A
    // press for another id answers 0, and a double click answers 1 but sends nothing, so only two
    // commands arrive.
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_LBUTTONDOWN), 1);
    m_tray.SetMenuDefaultItem(2, TRUE);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId + 1, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(m_commands, (std::vector<UINT>{kSendVisible, kShow}));
}

TEST_F(SystemTrayTest, RightClickPopsUpTheMenuWithChecksAndItsChoiceBecomesACommand)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.SetMenuDefaultItem(0, TRUE);
    m_tray.SetMenuCheck(kBuddyOnTop, TRUE);
    // A right button release answers 1 and opens the menu; its default comes from position 0,
    // About, and its marks from SetMenuCheck.
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP), 1);
    QMenu* popup = GetSubMenu(m_tray.GetOpenMenu(), 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_EQ(GetMenuItemID(popup->defaultAction()), kAppAbout);
    EXPECT_TRUE(FindMenuItem(popup, kBuddyOnTop)->isChecked());
    EXPECT_FALSE(FindMenuItem(popup, kSendOnTop)->isChecked());
    SaveArtifact(*popup, QStringLiteral("tray-menu"));
    FindMenuItem(popup, kOption)->trigger();
    // The chosen command reaches the handler only through the event loop, so the test waits for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_commands.empty(); }));
    EXPECT_EQ(m_commands, (std::vector<UINT>{kOption}));
    popup->hide();
    // Once hidden, the menu goes through deferred delete and GetOpenMenu gives null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_tray.GetOpenMenu(), nullptr);
}

TEST_F(SystemTrayTest, SecondRightClickReplacesTheOpenMenu)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP);
    QMenu* first = m_tray.GetOpenMenu();
    // The second right click builds a new menu rather than reusing the first; after deferred
    // deletes run, the second is still the open one and its items still issue commands.
    m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP);
    QMenu* second = m_tray.GetOpenMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_tray.GetOpenMenu(), second) << "the new menu stays open";
    QMenu* popup = GetSubMenu(second, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    FindMenuItem(popup, kAppExit)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_commands.empty(); }));
    EXPECT_EQ(m_commands, (std::vector<UINT>{kAppExit}));
}

// About... and Option... run modal dialogs. The command must run once the menu
// is done with the click: the dialog's loop deletes the menu, and a menu still
// on the stack then writes into freed memory.
TEST_F(SystemTrayTest, ACommandThatRunsAModalDialogRunsAfterTheMenuIsGone)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    // Watches the pop-up without owning it and turns null once the menu is deleted, which the
    // handler reads to learn whether the menu was already gone.
    QPointer<QMenu> popup;
    bool menuGoneWhenRun = false;
    int dialogs = 0;
    m_tray.SetCommandHandler([&](UINT id) {
        m_commands.push_back(id);
        menuGoneWhenRun = popup.isNull();
        QDialog about;
        // A timer owned by the dialog accepts it after 50 ms, so exec returns without a user.
        QTimer::singleShot(50, &about, [&about] { about.accept(); });
        about.exec();
        ++dialogs;
    });

    // Three rounds show the tray opens a fresh menu and runs the dialog each time, with
    // GetOpenMenu null at the end.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP), 1);
        popup = GetSubMenu(m_tray.GetOpenMenu(), 0);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QAction* about = FindMenuItem(popup, kAppAbout);
        // A real mouse click at About's centre, not trigger(), so the command starts from the
        // menu's own click handling.
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(about).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs == round + 1; }, 5000)) << "round " << round;
        EXPECT_TRUE(menuGoneWhenRun) << "round " << round;
    }
    EXPECT_EQ(m_commands, (std::vector<UINT>{kAppAbout, kAppAbout, kAppAbout}));
    EXPECT_EQ(m_tray.GetOpenMenu(), nullptr);
}

TEST_F(SystemTrayTest, ClicksGoToTheParentTargetWhenOneIsGiven)
{
    CUserMessageTarget frame;
    std::vector<LPARAM> seen;
    // The parent receives the callback message with the mouse message in lParam, and answers 1.
    frame.OnMessage(kCallback, [&](const CUserMessage& m) {
        seen.push_back(m.lParam);
        return 1;
    });
    ASSERT_EQ(m_tray.Create(&frame, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.SetMenuDefaultItem(kSendVisible, FALSE);
    EXPECT_EQ(m_tray.GetNotificationWnd(), &frame);
    // The QSystemTrayIcon is a child of the tray; emitting its activated signal takes the path a
    // click takes, Trigger mapping to WM_LBUTTONDOWN and Context to WM_RBUTTONUP.
    auto* icon = m_tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(seen, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_RBUTTONUP}));
    EXPECT_TRUE(m_commands.empty()) << "the parent handles the clicks";

    // Without a parent the icon handles its own clicks.
    EXPECT_EQ(m_tray.SetNotificationWnd(nullptr), TRUE);
    // Trigger now issues the default kSendVisible to the handler, and the parent's list stays at
    // two.
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(m_commands, (std::vector<UINT>{kSendVisible}));
    EXPECT_EQ(seen.size(), 2u);
}
