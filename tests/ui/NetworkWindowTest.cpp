#include "Artifacts.h"
#include "ModalDriver.h"
#include "NetworkTree.h"

#include "contactscore/AddressBookFiles.h"
#include "contactsui/IPAddressCtrl.h"
#include "contactsui/NetworkBrowseDlg.h"
#include "contactsui/NetworkDlg.h"
#include "contactsui/SelectDuplicatedPerson.h"
#include "contactsui/SelectIPDlg.h"
#include "contactsui/SelectNetworkDlg.h"
#include "platform/mailslot/NameService.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeMessageDraft.h"
#include "tests/support/FakeSkinSettings.h"
#include "tests/support/FakeWindowPlacement.h"
#include "tests/support/ProgramDirFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Copies of the name service that the windows browse: two in TEAM, one in
// OFFICE, on addresses of this test's own.
CNameServiceConfig Peer(const char* address, const char* name, const char* workgroup)
{
    return BrowsedPeer(address, name, workgroup, {"127.0.0.230", "127.0.0.231", "127.0.0.232"});
}

std::vector<CString> Children(const QTreeWidgetItem* item)
{
    std::vector<CString> names;
    for (int i = 0; item && i < item->childCount(); ++i)
        names.push_back(FromQString(item->child(i)->text(0)));
    return names;
}

// A double click as the mouse makes it: a click, then the second press.
void DoubleClick(QTreeWidget& tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    const QPoint at = tree.visualItemRect(item).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

std::vector<CString> Checked(const QTreeWidget& tree)
{
    CStringList list;
    CNetworkDlg::GetCheckedItems(tree, list);
    return std::vector<CString>(list.begin(), list.end());
}

} // namespace

// The network window, the computer finder and the pickers, with the send
// window played by fakes: they build no send window. The name-service copies
// they browse answer on addresses of this test's own and never broadcast.
class NetworkWindowTest : public ProgramDirFixture
{
protected:
    NetworkWindowTest()
    {
        m_browser = std::make_shared<CNameService>(Peer("127.0.0.233", "BROWSER", "ELSEWHERE"));
    }

    std::unique_ptr<CLanInfo> LanInfo() { return std::make_unique<CLanInfo>(m_browser, 500ms); }

    CNameService m_alpha{Peer("127.0.0.230", "ALPHA", "TEAM")};
    CNameService m_bravo{Peer("127.0.0.231", "BRAVO", "TEAM")};
    CNameService m_charlie{Peer("127.0.0.232", "CHARLIE", "OFFICE")};
    std::shared_ptr<CNameService> m_browser;
    CFakeMessageDraft m_draft;
    CFakeSkinSettings m_settings;
    CFakeWindowPlacement m_placement;
};

TEST_F(NetworkWindowTest, ListsWorkgroupsAndOpensEachToItsComputersOnce)
{
    CNetworkDlg network(m_draft, m_settings, m_placement, nullptr, LanInfo());
    ASSERT_TRUE(network.CreateModeless());
    ASSERT_TRUE(Answered());
    QTreeWidget& tree = *network.GetTree();
    EXPECT_EQ(Roots(tree), (std::vector<CString>{"OFFICE", "TEAM"}));
    QTreeWidgetItem* team = Find(tree, "TEAM");
    network.ExpandWorkgroup(team);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Children(team), (std::vector<CString>{"ALPHA", "BRAVO"}));
    // Opening it again asks nobody and adds nothing.
    team->setExpanded(false);
    team->setExpanded(true);
    network.ExpandWorkgroup(team);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Children(team), (std::vector<CString>{"ALPHA", "BRAVO"}));

    // The selected item shows in the send window's recipient box.
    tree.setCurrentItem(Find(tree, "BRAVO"));
    ASSERT_FALSE(m_draft.m_shownRecipientTexts.empty());
    EXPECT_EQ(m_draft.m_shownRecipientTexts.back(), "BRAVO");

    // OFFICE opened by a double click on it.
    QTreeWidgetItem* office = Find(tree, "OFFICE");
    DoubleClick(tree, office);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Children(office), std::vector<CString>{"CHARLIE"});
    EXPECT_TRUE(office->isExpanded());
    // A second double click closes it and asks nobody again.
    DoubleClick(tree, office);
    EXPECT_FALSE(office->isExpanded());
    EXPECT_EQ(Children(office), std::vector<CString>{"CHARLIE"});
    DoubleClick(tree, office);
    Toggle(tree, Find(tree, "ALPHA"));
    tree.setCurrentItem(Find(tree, "TEAM"));
    network.repaint();
    SaveArtifact(network, "network_window");
    network.DestroyWindow();
}

// Toggling a workgroup checks or clears every computer under it, from any
// state: it is never left partly checked with all its computers checked.
TEST_F(NetworkWindowTest, TogglingAWorkgroupChecksOrClearsAllItsComputers)
{
    CNetworkDlg network(m_draft, m_settings, m_placement, nullptr, LanInfo());
    ASSERT_TRUE(network.CreateModeless());
    ASSERT_TRUE(Answered());
    QTreeWidget& tree = *network.GetTree();
    QTreeWidgetItem* team = Find(tree, "TEAM");
    network.ExpandWorkgroup(team);
    ASSERT_TRUE(Answered());
    QTreeWidgetItem* alpha = Find(tree, "ALPHA");
    QTreeWidgetItem* bravo = Find(tree, "BRAVO");
    ASSERT_TRUE(alpha && bravo);

    struct Case
    {
        const char* what;
        std::vector<QTreeWidgetItem*> before; // toggled first
        Qt::CheckState workgroupBefore;
        Qt::CheckState after; // the workgroup and each computer after toggling it
        std::vector<CString> checked;
    } cases[] = {
        {"none checked", {}, Qt::Unchecked, Qt::Checked, {"TEAM"}},
        {"one of two checked", {alpha}, Qt::PartiallyChecked, Qt::Checked, {"TEAM"}},
        {"the other checked", {bravo}, Qt::PartiallyChecked, Qt::Checked, {"TEAM"}},
        {"both checked one by one", {alpha, bravo}, Qt::Checked, Qt::Unchecked, {}},
        {"checked then one cleared", {team, alpha}, Qt::PartiallyChecked, Qt::Checked, {"TEAM"}},
    };
    for (const Case& c : cases) {
        // Start clear.
        team->setCheckState(0, Qt::Unchecked);
        ASSERT_EQ(alpha->checkState(0), Qt::Unchecked) << c.what;
        for (QTreeWidgetItem* item : c.before)
            Toggle(tree, item);
        EXPECT_EQ(team->checkState(0), c.workgroupBefore) << c.what;
        Toggle(tree, team);
        EXPECT_EQ(team->checkState(0), c.after) << c.what;
        EXPECT_EQ(alpha->checkState(0), c.after) << c.what;
        EXPECT_EQ(bravo->checkState(0), c.after) << c.what;
        EXPECT_EQ(Checked(tree), c.checked) << c.what;
    }
    // A partly checked workgroup names its checked computers.
    team->setCheckState(0, Qt::Unchecked);
    Toggle(tree, bravo);
    EXPECT_EQ(Checked(tree), std::vector<CString>{"BRAVO"});
    network.DestroyWindow();
}

TEST_F(NetworkWindowTest, AWorkgroupCheckedBeforeItIsOpenedStaysWholeWhenOpened)
{
    CNetworkDlg network(m_draft, m_settings, m_placement, nullptr, LanInfo());
    ASSERT_TRUE(network.CreateModeless());
    ASSERT_TRUE(Answered());
    QTreeWidget& tree = *network.GetTree();
    QTreeWidgetItem* team = Find(tree, "TEAM");
    Toggle(tree, team);
    EXPECT_EQ(Checked(tree), std::vector<CString>{"TEAM"});
    network.ExpandWorkgroup(team);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(team->checkState(0), Qt::Checked);
    EXPECT_EQ(Find(tree, "ALPHA")->checkState(0), Qt::Checked);
    EXPECT_EQ(Find(tree, "BRAVO")->checkState(0), Qt::Checked);
    EXPECT_EQ(Checked(tree), std::vector<CString>{"TEAM"});
    network.DestroyWindow();
}

// Ok gives the checked names to the send window as its recipients, in the
// tree's order; Cancel gives nothing.
TEST_F(NetworkWindowTest, OkGivesTheCheckedNamesAsRecipientsAndCancelNone)
{
    {
        CNetworkDlg network(m_draft, m_settings, m_placement, nullptr, LanInfo());
        ASSERT_TRUE(network.CreateModeless());
        ASSERT_TRUE(Answered());
        QTreeWidget& tree = *network.GetTree();
        network.ExpandWorkgroup(Find(tree, "TEAM"));
        ASSERT_TRUE(Answered());
        Toggle(tree, Find(tree, "ALPHA"));
        Toggle(tree, Find(tree, "OFFICE"));
        QTest::mouseClick(GetDlgItem(&network, IDCANCEL), Qt::LeftButton);
        EXPECT_TRUE(m_draft.m_networkRecipients.empty());
    }
    CNetworkDlg network(m_draft, m_settings, m_placement, nullptr, LanInfo());
    ASSERT_TRUE(network.CreateModeless());
    ASSERT_TRUE(Answered());
    QTreeWidget& tree = *network.GetTree();
    network.ExpandWorkgroup(Find(tree, "TEAM"));
    ASSERT_TRUE(Answered());
    Toggle(tree, Find(tree, "ALPHA"));
    Toggle(tree, Find(tree, "OFFICE"));
    QTest::mouseClick(GetDlgItem(&network, IDOK), Qt::LeftButton);
    EXPECT_EQ(m_draft.m_networkRecipients, (std::vector<std::vector<CString>>{{"OFFICE", "ALPHA"}}));
    // Opened beside the send window, as the program places it.
    EXPECT_EQ(network.pos(), QPoint(240 + 250, 100 + 200));
}

// Beside a send window near the screen's bottom-right corner the window is
// moved in, so that it and its Ok and Cancel stand on the screen.
TEST_F(NetworkWindowTest, BesideASendWindowNearTheScreensCornerItStaysOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    m_placement.m_rcSend =
        CRect(area.right() - 420, area.bottom() - 210, area.right() - 10, area.bottom() - 10);
    CNetworkDlg network(m_draft, m_settings, m_placement, nullptr, LanInfo());
    ASSERT_TRUE(network.CreateModeless());
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(area.contains(network.frameGeometry()))
        << network.frameGeometry().x() << "," << network.frameGeometry().y();
    for (const int id : {IDOK, IDCANCEL}) {
        const QWidget* button = GetDlgItem(&network, id);
        EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << id;
    }
    network.DestroyWindow();
}

// The network is asked off the window's thread: the window opens at once with
// the wait cursor and goes on handling what is posted to it, and its tree
// fills when the names arrive; opening a workgroup likewise.
TEST_F(NetworkWindowTest, BrowsingLeavesTheWindowHandlingEventsUntilTheNamesArrive)
{
    const auto probe = [](QWidget* window, QTreeWidget*& tree, QTreeWidgetItem* workgroup) {
        auto seen = std::make_shared<std::optional<bool>>();
        QMetaObject::invokeMethod(
            window,
            [seen, &tree, workgroup] {
                // Still asking: nothing of the answer is in the tree yet.
                const bool asking = QGuiApplication::overrideCursor() != nullptr;
                *seen = asking && (workgroup ? workgroup->childCount() == 0 : tree->topLevelItemCount() == 0);
            },
            Qt::QueuedConnection);
        return seen;
    };
    CNetworkBrowseDlg finder(nullptr, LanInfo());
    ASSERT_TRUE(finder.CreateModeless());
    QTreeWidget* tree = finder.GetTree();
    const auto listing = probe(&finder, tree, nullptr);
    ASSERT_TRUE(Eventually([&] { return listing->has_value(); }));
    EXPECT_TRUE(**listing) << "the event waited for the workgroups";
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Roots(*tree), (std::vector<CString>{"OFFICE", "TEAM"}));

    QTreeWidgetItem* team = Find(*tree, "TEAM");
    finder.ExpandWorkgroup(team);
    const auto opening = probe(&finder, tree, team);
    ASSERT_TRUE(Eventually([&] { return opening->has_value(); }));
    EXPECT_TRUE(**opening) << "the event waited for the computers";
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Children(team), (std::vector<CString>{"ALPHA", "BRAVO"}));
    EXPECT_TRUE(team->isExpanded());
}

// A window closed while it asks closes at once: the ask is given up.
TEST_F(NetworkWindowTest, AWindowClosedWhileItAsksIsGoneWithoutItsAnswer)
{
    {
        CNetworkDlg network(m_draft, m_settings, m_placement, nullptr,
                            std::make_unique<CLanInfo>(m_browser, 60s));
        ASSERT_TRUE(network.CreateModeless());
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        network.DestroyWindow();
    } // a 60 s ask: only giving it up lets the window go
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(NetworkWindowTest, TheComputerFinderGivesOneComputerName)
{
    CNetworkBrowseDlg finder(nullptr, LanInfo());
    ASSERT_TRUE(finder.CreateModeless());
    ASSERT_TRUE(Answered());
    QTreeWidget& tree = *finder.GetTree();
    EXPECT_EQ(Roots(tree), (std::vector<CString>{"OFFICE", "TEAM"}));
    // Ok on a workgroup says what is wanted and stays open.
    tree.setCurrentItem(Find(tree, "TEAM"));
    m_prompt.AnswerBox(IDOK);
    QTest::mouseClick(GetDlgItem(&finder, IDOK), Qt::LeftButton);
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "Select computer name!");
    EXPECT_TRUE(finder.isVisible());
    finder.ExpandWorkgroup(Find(tree, "TEAM"));
    ASSERT_TRUE(Answered());
    finder.ExpandWorkgroup(Find(tree, "TEAM"));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Children(Find(tree, "TEAM")), (std::vector<CString>{"ALPHA", "BRAVO"}));
    tree.setCurrentItem(Find(tree, "BRAVO"));
    finder.repaint();
    SaveArtifact(finder, "network_browse_dlg");
    // A double click on a computer chooses it.
    DoubleClick(tree, Find(tree, "BRAVO"));
    EXPECT_EQ(finder.GetComputerName(), "BRAVO");
    EXPECT_FALSE(finder.isVisible());
}

namespace {

void AddPerson(const char* name, const char* ip, bool ipInUse)
{
    ADDRPERSON person;
    person.SetName(name);
    person.SetIP(ip);
    person.checkIP = ipInUse ? 1 : 0;
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(person));
}

} // namespace

TEST_F(NetworkWindowTest, TheAddressPickerListsPersonsReachedByAddressSortedByName)
{
    AddPerson("Mina", "10.0.0.3", true);
    AddPerson("Bo", "10.0.0.2", true);
    AddPerson("Off", "10.0.0.9", false); // its address row is switched off
    AddPerson("Ann", "10.0.0.1", true);
    CSelectIPDlg select;
    ASSERT_TRUE(select.CreateModeless());
    QTreeWidget& list = *select.GetList();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    std::vector<CString> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(FromQString(list.topLevelItem(i)->text(0) + " " + list.topLevelItem(i)->text(1)));
    EXPECT_EQ(rows, (std::vector<CString>{"Ann 10.0.0.1", "Bo 10.0.0.2", "Mina 10.0.0.3"}));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
    list.setCurrentItem(list.topLevelItem(1));
    // The columns are fitted to the rows once the window's events run.
    QCoreApplication::processEvents();
    for (int column = 0; column < 2; ++column)
        EXPECT_GE(list.columnWidth(column),
                  static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column));
    select.repaint();
    SaveArtifact(select, "select_ip_dlg");
    QTest::mouseClick(GetDlgItem(&select, IDOK), Qt::LeftButton);
    EXPECT_EQ(select.GetIP(), "10.0.0.2");
    EXPECT_EQ(select.GetName(), "Bo");

    // Ok without a selection chooses nobody.
    CSelectIPDlg none;
    ASSERT_TRUE(none.CreateModeless());
    none.GetList()->clearSelection();
    QTest::mouseClick(GetDlgItem(&none, IDOK), Qt::LeftButton);
    EXPECT_EQ(none.GetIP(), "");
    EXPECT_EQ(none.GetName(), "");
}

TEST_F(NetworkWindowTest, TheNetworkChooserTakesTheLanOrOneOutsideAddress)
{
    AddPerson("Ann", "10.20.30.40", true);
    CSelectNetworkDlg chooser;
    ASSERT_TRUE(chooser.CreateModeless());
    auto* address = GetDlgItemAs<CIPAddressCtrl>(&chooser, CSelectNetworkDlg::IDC_IPADDRESS);
    ASSERT_NE(address, nullptr);
    // Without an address to start with, the address row is off until "External network".
    EXPECT_FALSE(address->isEnabled());
    EXPECT_FALSE(GetDlgItem(&chooser, CSelectNetworkDlg::IDC_ADDRESSBOOK)->isEnabled());
    GetDlgItemAs<QAbstractButton>(&chooser, CSelectNetworkDlg::IDC_EXTERNAL)->click();
    EXPECT_TRUE(address->isEnabled());
    m_prompt.AnswerBox(IDOK);
    QTest::mouseClick(GetDlgItem(&chooser, IDOK), Qt::LeftButton);
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "Input IP address.");
    EXPECT_TRUE(chooser.isVisible());

    // "AddressBook" fills the four fields from the person picked.
    OnNextModal([](QWidget* picker) { QTest::mouseClick(GetDlgItem(picker, IDOK), Qt::LeftButton); });
    QTest::mouseClick(GetDlgItem(&chooser, CSelectNetworkDlg::IDC_ADDRESSBOOK), Qt::LeftButton);
    EXPECT_EQ(FromQString(address->GetField(0)->text() + "|" + address->GetField(1)->text() + "|" +
                          address->GetField(2)->text() + "|" + address->GetField(3)->text()),
              "10|20|30|40");
    chooser.repaint();
    SaveArtifact(chooser, "select_network_dlg");
    QTest::mouseClick(GetDlgItem(&chooser, IDOK), Qt::LeftButton);
    EXPECT_TRUE(chooser.IsExternal());
    EXPECT_EQ(chooser.GetAddress(), "10.20.30.40");

    // An address to start with is shown; the LAN chosen gives no address.
    CSelectNetworkDlg lan;
    lan.SetInitialIP("192.168.1.7");
    ASSERT_TRUE(lan.CreateModeless());
    auto* shown = GetDlgItemAs<CIPAddressCtrl>(&lan, CSelectNetworkDlg::IDC_IPADDRESS);
    EXPECT_TRUE(shown->isEnabled());
    EXPECT_EQ(shown->GetAddress(), "192.168.1.7");
    GetDlgItemAs<QAbstractButton>(&lan, CSelectNetworkDlg::IDC_INTERNAL)->click();
    EXPECT_FALSE(shown->isEnabled());
    QTest::mouseClick(GetDlgItem(&lan, IDOK), Qt::LeftButton);
    EXPECT_FALSE(lan.IsExternal());
    EXPECT_EQ(lan.GetAddress(), "");
}

TEST_F(NetworkWindowTest, TheDuplicateChooserGivesThePersonPicked)
{
    CSelectDuplicatedPerson chooser;
    chooser.SetPersons({"Park", "Park", "Park"}, {"10.0.0.1", "PARK-PC", "park@example.com"});
    ASSERT_TRUE(chooser.CreateModeless());
    QTreeWidget& list = *chooser.GetList();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
    EXPECT_EQ(FromQString(GetDlgItemAs<QLabel>(&chooser, CSelectDuplicatedPerson::IDC_TEXT)->text()),
              "Same items exist in address-book.\n\n Choose your recipient.");
    list.setCurrentItem(list.topLevelItem(1));
    QCoreApplication::processEvents();
    for (int column = 0; column < 2; ++column)
        EXPECT_GE(list.columnWidth(column),
                  static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column));
    chooser.repaint();
    SaveArtifact(chooser, "select_duplicated_person");
    QTest::mouseClick(GetDlgItem(&chooser, IDOK), Qt::LeftButton);
    EXPECT_EQ(chooser.GetSelected(), 1);
    EXPECT_EQ(chooser.GetResult(), "PARK-PC");

    // Ok with no row selected chooses nobody.
    CSelectDuplicatedPerson none;
    none.SetPersons({"Park", "Park"}, {"10.0.0.1", "10.0.0.2"});
    ASSERT_TRUE(none.CreateModeless());
    none.GetList()->clearSelection();
    QTest::mouseClick(GetDlgItem(&none, IDOK), Qt::LeftButton);
    EXPECT_EQ(none.GetSelected(), -1);
    EXPECT_EQ(none.GetResult(), "{[<CANCLED>]}");
}

// The tree is the check tree: a press on a name toggles it as a press on its
// box does, a workgroup spreads to its computers, and the box shows the state.
TEST_F(NetworkWindowTest, APressOnAnItemsNameTogglesItAndItsBoxShowsTheState)
{
    CNetworkDlg network(m_draft, m_settings, m_placement, nullptr, LanInfo());
    ASSERT_TRUE(network.CreateModeless());
    ASSERT_TRUE(Answered());
    CTreeCtrlEx& tree = *network.GetTree();
    QTreeWidgetItem* team = Find(tree, "TEAM");
    network.ExpandWorkgroup(team);
    ASSERT_TRUE(Answered());
    QTreeWidgetItem* alpha = Find(tree, "ALPHA");
    ASSERT_NE(alpha, nullptr);
    network.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&network));

    // Dark pixels in the item's check box, which a tick adds to.
    const auto inkInBox = [&](QTreeWidgetItem* item) {
        const QImage shown = tree.viewport()->grab().toImage();
        const QRect row = tree.visualItemRect(item);
        int ink = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.left() + 14; ++x)
                ink += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
        return ink;
    };
    const auto pressName = [&](QTreeWidgetItem* item, Qt::KeyboardModifiers keys = {}) {
        const QRect row = tree.visualItemRect(item);
        const QPoint label(row.left() + tree.iconSize().width() + 12, row.center().y());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, keys, label);
    };

    const int clear = inkInBox(alpha);
    pressName(alpha);
    EXPECT_EQ(tree.GetCheckState(alpha), 2);
    EXPECT_EQ(tree.GetCheckState(team), 3);
    EXPECT_GT(inkInBox(alpha), clear + 5);
    EXPECT_EQ(tree.currentItem(), alpha);
    ASSERT_FALSE(m_draft.m_shownRecipientTexts.empty());
    EXPECT_EQ(m_draft.m_shownRecipientTexts.back(), "ALPHA");
    EXPECT_EQ(Checked(tree), std::vector<CString>{"ALPHA"});

    pressName(team);
    EXPECT_EQ(tree.GetCheckState(team), 2);
    EXPECT_EQ(tree.GetCheckState(Find(tree, "BRAVO")), 2);
    EXPECT_EQ(Checked(tree), std::vector<CString>{"TEAM"});
    SaveArtifact(network, "network_window_checked_by_name");

    pressName(team);
    EXPECT_EQ(tree.GetCheckState(alpha), 1);
    EXPECT_EQ(inkInBox(alpha), clear);
    EXPECT_TRUE(Checked(tree).empty());
    network.DestroyWindow();
}

// In both choosers a first click on a row selects it and a second click on
// the selected row chooses it, as Ok does.
TEST_F(NetworkWindowTest, ASecondClickOnTheSelectedRowChoosesIt)
{
    const auto clickRow = [](QTreeWidget& list, int row) {
        QTreeWidgetItem* item = list.topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
    };

    CSelectDuplicatedPerson chooser;
    chooser.SetPersons({"Park", "Park", "Park"}, {"10.0.0.1", "PARK-PC", "park@example.com"});
    ASSERT_TRUE(chooser.CreateModeless());
    clickRow(*chooser.GetList(), 2);
    EXPECT_TRUE(chooser.isVisible()) << "the first click only selects";
    EXPECT_EQ(chooser.GetResult(), "");
    clickRow(*chooser.GetList(), 2);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.GetResult(), "park@example.com");

    AddPerson("Mina", "10.0.0.3", true);
    AddPerson("Bo", "10.0.0.2", true);
    CSelectIPDlg select;
    ASSERT_TRUE(select.CreateModeless());
    clickRow(*select.GetList(), 1);
    EXPECT_TRUE(select.isVisible());
    clickRow(*select.GetList(), 1);
    EXPECT_FALSE(select.isVisible());
    EXPECT_EQ(select.GetIP(), "10.0.0.3");
    EXPECT_EQ(select.GetName(), "Mina");
}
