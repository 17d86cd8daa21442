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

constexpr UINT kTrayId = 115;
constexpr UINT kCallback = WM_USER + 107;

QIcon TestIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// The tray menu: one pop-up holding the items, as the frame registers it.
int g_menuLoads = 0;

void RegisterTrayMenu()
{
    RegisterMenu(kTrayId, [] {
        ++g_menuLoads;
        auto root = std::make_unique<QMenu>();
        QMenu* popup = root->addMenu(QStringLiteral("Tray"));
        AppendMenuItem(popup, 32775, "A&bout...");
        popup->addSeparator();
        AppendMenuItem(popup, 32772, "&Show");
        QMenu* onTop = popup->addMenu(QStringLiteral("&Always on top"));
        AppendMenuItem(onTop, 32835, "Send Window");
        AppendMenuItem(onTop, 32836, "Buddy Window");
        AppendMenuItem(onTop, 32837, "Confirm Window");
        AppendMenuItem(onTop, 32838, "Chat Window");
        AppendMenuItem(popup, 32773, "&Option...");
        popup->addSeparator();
        AppendMenuItem(popup, 32771, "&Close");
        return root;
    });
}

class SystemTrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTrayMenu();
        CSystemTray::SetTrayAvailableForTesting(true);
        m_tray.SetCommandHandler([this](UINT id) { m_commands.push_back(id); });
    }
    void TearDown() override
    {
        CSystemTray::SetTrayAvailableForTesting(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CSystemTray m_tray;
    std::vector<UINT> m_commands;
};

} // namespace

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
    EXPECT_EQ(m_tray.SetTooltipText(128), TRUE);
    EXPECT_EQ(m_tray.GetTooltipText(), "Tandemwisp");
    m_tray.HideIcon();
    EXPECT_FALSE(m_tray.IsVisible());
    m_tray.ShowIcon();
    EXPECT_TRUE(m_tray.IsVisible());
}

TEST_F(SystemTrayTest, AfterRemoveIconSettersFailAndChangeNothing)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.RemoveIcon();
    EXPECT_FALSE(m_tray.IsEnabled());
    EXPECT_EQ(m_tray.SetIcon(QIcon()), FALSE);
    EXPECT_EQ(m_tray.SetTooltipText("changed"), FALSE);
    EXPECT_TRUE(m_tray.GetTooltipText().IsEmpty());
    EXPECT_EQ(m_tray.SetNotificationWnd(nullptr), FALSE);
}

TEST_F(SystemTrayTest, CheckMarksAreKeptForTheSevenTogglesOnly)
{
    EXPECT_EQ(m_tray.GetMenuCheck(32835), FALSE);
    EXPECT_EQ(m_tray.GetMenuCheck(32864), TRUE);
    EXPECT_EQ(m_tray.SetMenuCheck(32836, TRUE), TRUE);
    EXPECT_EQ(m_tray.SetMenuCheck(32866, FALSE), TRUE);
    EXPECT_EQ(m_tray.SetMenuCheck(32771, TRUE), TRUE);
    EXPECT_EQ(m_tray.GetMenuCheck(32836), TRUE);
    EXPECT_EQ(m_tray.GetMenuCheck(32866), FALSE);
    EXPECT_EQ(m_tray.GetMenuCheck(32771), FALSE);
    EXPECT_EQ(m_tray.GetMenuCheck(32835), FALSE);
}

TEST_F(SystemTrayTest, SameDefaultItemDoesNotLoadTheMenuAgain)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    const int loads = g_menuLoads;
    EXPECT_EQ(m_tray.SetMenuDefaultItem(32864, FALSE), TRUE);
    EXPECT_EQ(g_menuLoads, loads + 1);
    EXPECT_EQ(m_tray.SetMenuDefaultItem(32864, FALSE), TRUE);
    EXPECT_EQ(g_menuLoads, loads + 1);
    UINT item = 0;
    BOOL byPosition = TRUE;
    m_tray.GetMenuDefaultItem(item, byPosition);
    EXPECT_EQ(item, 32864u);
    EXPECT_EQ(byPosition, FALSE);
}

TEST_F(SystemTrayTest, LeftClickSendsTheDefaultCommand)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.SetMenuDefaultItem(32864, FALSE);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_LBUTTONDOWN), 1);
    m_tray.SetMenuDefaultItem(2, TRUE);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId + 1, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(m_commands, (std::vector<UINT>{32864, 32772}));
}

TEST_F(SystemTrayTest, RightClickPopsUpTheMenuWithChecksAndItsChoiceBecomesACommand)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.SetMenuDefaultItem(0, TRUE);
    m_tray.SetMenuCheck(32836, TRUE);
    EXPECT_EQ(m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP), 1);
    QMenu* popup = GetSubMenu(m_tray.GetOpenMenu(), 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_EQ(GetMenuItemID(popup->defaultAction()), 32775u);
    EXPECT_TRUE(FindMenuItem(popup, 32836)->isChecked());
    EXPECT_FALSE(FindMenuItem(popup, 32835)->isChecked());
    SaveArtifact(*popup, QStringLiteral("tray-menu"));
    FindMenuItem(popup, 32773)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_commands.empty(); }));
    EXPECT_EQ(m_commands, (std::vector<UINT>{32773}));
    popup->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_tray.GetOpenMenu(), nullptr);
}

TEST_F(SystemTrayTest, SecondRightClickReplacesTheOpenMenu)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP);
    QMenu* first = m_tray.GetOpenMenu();
    m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP);
    QMenu* second = m_tray.GetOpenMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_tray.GetOpenMenu(), second) << "the new menu stays open";
    QMenu* popup = GetSubMenu(second, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    FindMenuItem(popup, 32771)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_commands.empty(); }));
    EXPECT_EQ(m_commands, (std::vector<UINT>{32771}));
}

// About... and Option... run modal dialogs. The command must run once the menu
// is done with the click: the dialog's loop deletes the menu, and a menu still
// on the stack then writes into freed memory.
TEST_F(SystemTrayTest, ACommandThatRunsAModalDialogRunsAfterTheMenuIsGone)
{
    ASSERT_EQ(m_tray.Create(nullptr, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    QPointer<QMenu> popup;
    bool menuGoneWhenRun = false;
    int dialogs = 0;
    m_tray.SetCommandHandler([&](UINT id) {
        m_commands.push_back(id);
        menuGoneWhenRun = popup.isNull();
        QDialog about;
        QTimer::singleShot(50, &about, [&about] { about.accept(); });
        about.exec();
        ++dialogs;
    });

    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(m_tray.OnTrayNotification(kTrayId, WM_RBUTTONUP), 1);
        popup = GetSubMenu(m_tray.GetOpenMenu(), 0);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QAction* about = FindMenuItem(popup, 32775);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(about).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs == round + 1; }, 5000)) << "round " << round;
        EXPECT_TRUE(menuGoneWhenRun) << "round " << round;
    }
    EXPECT_EQ(m_commands, (std::vector<UINT>{32775, 32775, 32775}));
    EXPECT_EQ(m_tray.GetOpenMenu(), nullptr);
}

TEST_F(SystemTrayTest, ClicksGoToTheParentTargetWhenOneIsGiven)
{
    CUserMessageTarget frame;
    std::vector<LPARAM> seen;
    frame.OnMessage(kCallback, [&](const CUserMessage& m) {
        seen.push_back(m.lParam);
        return 1;
    });
    ASSERT_EQ(m_tray.Create(&frame, kCallback, "Tandemwisp", TestIcon(), kTrayId), TRUE);
    m_tray.SetMenuDefaultItem(32864, FALSE);
    EXPECT_EQ(m_tray.GetNotificationWnd(), &frame);
    auto* icon = m_tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(seen, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_RBUTTONUP}));
    EXPECT_TRUE(m_commands.empty()) << "the parent handles the clicks";

    // Without a parent the icon handles its own clicks.
    EXPECT_EQ(m_tray.SetNotificationWnd(nullptr), TRUE);
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(m_commands, (std::vector<UINT>{32864}));
    EXPECT_EQ(seen.size(), 2u);
}
