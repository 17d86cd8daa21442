#include "Artifacts.h"
#include "BuddyWindowFixture.h"
#include "FittedColumns.h"
#include "FocusCycle.h"
#include "ModalDriver.h"

#include "tests/support/Eventually.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

// The buddy window of a send window on 127.0.0.58, offscreen: buddies and
// groups added and deleted through its commands and kept in the program
// directory's BuddyList files, presence pictures, and docking. Its presence
// datagrams with a real peer are in BuddyPresenceOfSendWindowTest.cpp.
namespace {

TEST_F(BuddyWindowTest, MembersAreAddedRefusedTwiceDeletedAndKeptAcrossARestart)
{
    EXPECT_EQ(GetWindowText(Window()), "Buddy List");
    EXPECT_EQ(Sheet()->GetTab(0)->GetTitle(), "Member");
    EXPECT_EQ(Sheet()->GetTab(1)->GetTitle(), "Group");
    // The Add menu offers what the tab shown adds.
    std::unique_ptr<QMenu> menu = Window()->MakeAddMenu();
    ASSERT_NE(FindMenuItem(menu.get(), CBuddyListDlg::ID_NEW_MEMBER), nullptr);
    EXPECT_EQ(FindMenuItem(menu.get(), CBuddyListDlg::ID_NEW_MEMBER)->text(), "&New member...");
    EXPECT_NE(FindMenuItem(menu.get(), CBuddyListDlg::ID_IMPORT_ADDRESS_BOOK), nullptr);
    EXPECT_EQ(FindMenuItem(menu.get(), CBuddyListDlg::ID_NEW_GROUP), nullptr);

    AddMember("zoe", "10.0.0.3");
    AddMember("ann", "10.0.0.1");
    AddMember("ann", "10.0.0.2"); // same name, other address: another buddy
    EXPECT_EQ(PersonRows(), (Lines{"ann 10.0.0.1 0 1", "ann 10.0.0.2 0 2", "zoe 10.0.0.3 0 0"}));

    // The same name and address again is refused with a message.
    m_prompt.AnswerBox(IDOK);
    AddMember("ann", "10.0.0.1");
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "Same member already exist!");
    EXPECT_EQ(PersonFile(), (Lines{"zoe 10.0.0.3 0", "ann 10.0.0.1 0", "ann 10.0.0.2 0"}));

    // Importing from the address book adds each pick.
    m_answers.push_back({"", "", {{"bob", "10.0.0.4"}, {"cat", "10.0.0.5"}}});
    Window()->OnCommand(CBuddyListDlg::ID_IMPORT_ADDRESS_BOOK);
    EXPECT_EQ(PersonFile().size(), 5u);

    Restart();
    EXPECT_EQ(PersonRows(), (Lines{"ann 10.0.0.1 0 1", "ann 10.0.0.2 0 2", "bob 10.0.0.4 0 3",
                                   "cat 10.0.0.5 0 4", "zoe 10.0.0.3 0 0"}));

    // Deleting buddy 1 of 5 (in no group: no question) renumbers the later ones.
    Persons()->SelectRow(0);
    QTest::keyClick(Persons()->GetList(), Qt::Key_Delete);
    EXPECT_EQ(PersonRows(),
              (Lines{"ann 10.0.0.2 0 1", "bob 10.0.0.4 0 2", "cat 10.0.0.5 0 3", "zoe 10.0.0.3 0 0"}));
    EXPECT_EQ(PersonFile(), (Lines{"zoe 10.0.0.3 0", "ann 10.0.0.2 0", "bob 10.0.0.4 0", "cat 10.0.0.5 0"}));
    EXPECT_EQ(m_prompt.Questions().size(), 1u);
    Restart();
    EXPECT_EQ(PersonRows(),
              (Lines{"ann 10.0.0.2 0 1", "bob 10.0.0.4 0 2", "cat 10.0.0.5 0 3", "zoe 10.0.0.3 0 0"}));
}

TEST_F(BuddyWindowTest, GroupsKeepTheirMembersFlagsAndFilesAcrossARestart)
{
    AddMember("ann", "10.0.0.1");
    SelectTab(1);
    std::unique_ptr<QMenu> menu = Window()->MakeAddMenu();
    ASSERT_NE(FindMenuItem(menu.get(), CBuddyListDlg::ID_NEW_GROUP), nullptr);
    EXPECT_EQ(FindMenuItem(menu.get(), CBuddyListDlg::ID_NEW_GROUP)->text(), "New Group...");

    // A group of an existing buddy and a new one; a second group holding ann too.
    m_answers.push_back({"team", "", {{"ann", "10.0.0.1"}, {"bob", "10.0.0.4"}}});
    Window()->OnCommand(CBuddyListDlg::ID_NEW_GROUP);
    m_answers.push_back({"lunch", "", {{"ann", "10.0.0.1"}}});
    Window()->OnCommand(CBuddyListDlg::ID_NEW_GROUP);
    // New members show picture 2 until the next poll.
    EXPECT_EQ(GroupLines(), (Lines{"lunch 0", "  ann 2 0", "team 0", "  ann 2 0", "  bob 2 1"}));
    EXPECT_EQ(PersonFile(), (Lines{"ann 10.0.0.1 1", "bob 10.0.0.4 1"}));
    EXPECT_EQ(GroupFile("team"), (Lines{"ann 10.0.0.1", "bob 10.0.0.4"}));

    Restart();
    EXPECT_EQ(GroupLines(), (Lines{"lunch 0", "  ann 0 0", "team 0", "  ann 0 0", "  bob 0 1"}));

    // Removing ann from one group keeps her flag; from the second clears it.
    QTreeWidget* tree = Groups()->GetTree();
    Groups()->SetCurrent(Groups()->FindGroup("team")->child(0));
    Groups()->OnCommand(CBuddyGroupPage::ID_DELETE_MEMBER);
    EXPECT_EQ(PersonFile(), (Lines{"ann 10.0.0.1 1", "bob 10.0.0.4 1"}));
    Groups()->SetCurrent(Groups()->FindGroup("lunch")->child(0));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(PersonFile(), (Lines{"ann 10.0.0.1 0", "bob 10.0.0.4 1"}));
    EXPECT_EQ(GroupLines(), (Lines{"lunch 0", "team 0", "  bob 0 1"}));

    // Add members to a group through its menu.
    Groups()->SetCurrent(Groups()->FindGroup("lunch"));
    m_answers.push_back({"", "", {{"ann", "10.0.0.1"}, {"cat", "10.0.0.5"}}});
    std::unique_ptr<QMenu> groupMenu = Groups()->MakeContextMenu();
    ASSERT_NE(FindMenuItem(groupMenu.get(), CBuddyGroupPage::ID_ADD_MEMBERS), nullptr);
    FindMenuItem(groupMenu.get(), CBuddyGroupPage::ID_ADD_MEMBERS)->trigger();
    Groups()->OnCommand(CBuddyGroupPage::ID_ADD_MEMBERS);
    EXPECT_EQ(GroupLines(), (Lines{"lunch 0", "  ann 2 0", "  cat 2 2", "team 0", "  bob 0 1"}));

    // Deleting a buddy in a group asks; No changes nothing, Yes removes it
    // from the person file, its groups and the tree, and renumbers.
    SelectTab(0);
    Persons()->SelectRow(0); // ann
    m_prompt.AnswerBox(IDNO);
    Persons()->OnDelete();
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text,
              "Included in following groups.\n\n- lunch\n\n\nReally delete item?");
    EXPECT_EQ(PersonFile().size(), 3u);
    m_prompt.AnswerBox(IDYES);
    Persons()->OnDelete();
    EXPECT_EQ(PersonFile(), (Lines{"bob 10.0.0.4 1", "cat 10.0.0.5 1"}));
    EXPECT_EQ(GroupLines(), (Lines{"lunch 0", "  cat 2 1", "team 0", "  bob 0 0"}));
    EXPECT_EQ(GroupFile("lunch"), (Lines{"cat 10.0.0.5"}));

    // Deleting a group asks, deletes its file and clears the flags of members
    // no other group holds.
    Groups()->SetCurrent(Groups()->FindGroup("team"));
    m_prompt.AnswerBox(IDYES);
    Groups()->OnCommand(CBuddyGroupPage::ID_DELETE_GROUP);
    EXPECT_EQ(m_prompt.Questions().back().caption, "Delete group   : team");
    EXPECT_FALSE(CBuddyFiles::GroupExists("team"));
    EXPECT_EQ(PersonFile(), (Lines{"bob 10.0.0.4 0", "cat 10.0.0.5 1"}));
    Restart();
    EXPECT_EQ(GroupLines(), (Lines{"lunch 0", "  cat 0 1"}));
}

// A group record whose person record is gone shows as a member of no buddy:
// answers change nothing on it, and deleting it removes it from its group.
TEST_F(BuddyWindowTest, MemberWithoutBuddyRecordIsRemovedAndNeverLightsUp)
{
    AddMember("ann", "10.0.0.1");
    SelectTab(1);
    m_answers.push_back({"team", "", {{"ann", "10.0.0.1"}, {"ghost", "10.0.0.9"}}});
    Window()->OnCommand(CBuddyListDlg::ID_NEW_GROUP);
    // The person file loses ghost behind the program's back.
    {
        std::vector<BUDDYREC> records;
        ASSERT_TRUE(CBuddyFiles::ReadPersons(records));
        ASSERT_EQ(records.size(), 2u);
        ASSERT_TRUE(CBuddyFiles::RemoveRecord(CBuddyFiles::GetPersonPath(), 1));
    }
    Restart();
    SelectTab(1);
    EXPECT_EQ(GroupLines(), (Lines{"team 0", "  ann 0 0", "  ghost 0 -1"}));

    // An answer from an address no buddy has changes nothing.
    DeliverPresence("<{[BO]}>10.0.0.9", "10.0.0.9");
    DeliverPresence("<{[BO]}>10.0.0.77", "10.0.0.77");
    EXPECT_EQ(GroupLines(), (Lines{"team 0", "  ann 0 0", "  ghost 0 -1"}));

    // Private chat and send are greyed for it; Delete removes it from the file.
    Groups()->SetCurrent(Groups()->FindGroup("team")->child(1));
    std::unique_ptr<QMenu> menu = Groups()->MakeContextMenu();
    EXPECT_TRUE(FindMenuItem(menu.get(), CBuddyGroupPage::ID_DELETE_MEMBER)->isEnabled());
    EXPECT_FALSE(FindMenuItem(menu.get(), CBuddyGroupPage::ID_SEND_TO)->isEnabled());
    EXPECT_FALSE(FindMenuItem(menu.get(), CBuddyGroupPage::ID_PRIVATE_CHAT)->isEnabled());
    Groups()->OnCommand(CBuddyGroupPage::ID_DELETE_MEMBER);
    EXPECT_EQ(GroupLines(), (Lines{"team 0", "  ann 0 0"}));
    EXPECT_EQ(GroupFile("team"), (Lines{"ann 10.0.0.1"}));
    EXPECT_EQ(PersonFile(), (Lines{"ann 10.0.0.1 1"}));
}

// The menu key on the member page and a right click on the group page pop up
// the page's menu, for the row selected or the item clicked; its commands act
// on that row.
TEST_F(BuddyWindowTest, PageMenusPopUpForTheRowOrItemAndTheirCommandsActOnIt)
{
    AddMember("ann", "10.0.0.1");
    AddMember("bob", "10.0.0.2");
    const auto popUp = []() -> QMenu* { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };

    Window()->show();
    SelectTab(0);
    Persons()->SelectRow(0);
    QTest::keyClick(Persons()->GetList(), Qt::Key_Menu);
    QMenu* persons = popUp();
    ASSERT_NE(persons, nullptr);
    ASSERT_NE(FindMenuItem(persons, CBuddyPersonPage::ID_DELETE), nullptr);
    FindMenuItem(persons, CBuddyPersonPage::ID_DELETE)->trigger();
    persons->close();
    EXPECT_EQ(PersonRows(), (Lines{"bob 10.0.0.2 0 0"}));

    m_answers.push_back({"team", "", {{"bob", "10.0.0.2"}}});
    Window()->OnCommand(CBuddyListDlg::ID_NEW_GROUP);
    SelectTab(1);
    QTreeWidget* tree = Groups()->GetTree();
    const QPoint at = tree->visualItemRect(Groups()->FindGroup("team")).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &click);
    QMenu* groups = popUp();
    ASSERT_NE(groups, nullptr);
    EXPECT_NE(FindMenuItem(groups, CBuddyGroupPage::ID_ADD_MEMBERS), nullptr);
    EXPECT_EQ(FindMenuItem(groups, CBuddyGroupPage::ID_DELETE_MEMBER), nullptr);
    groups->close();

    // The menu key opens the menu of the item selected, wherever the page's
    // corner point falls in the tree.
    QTreeWidgetItem* bob = Groups()->FindGroup("team")->child(0);
    tree->setCurrentItem(bob);
    QTest::keyClick(tree, Qt::Key_Menu);
    QMenu* member = popUp();
    ASSERT_NE(member, nullptr);
    EXPECT_NE(FindMenuItem(member, CBuddyGroupPage::ID_DELETE_MEMBER), nullptr);
    EXPECT_EQ(FindMenuItem(member, CBuddyGroupPage::ID_ADD_MEMBERS), nullptr);
    member->close();
}

// Answers set the pictures of the tab shown; a poll starts every picture afresh.
TEST_F(BuddyWindowTest, AnswersSetThePicturesOfTheTabShown)
{
    AddMember("ann", "10.0.0.1");
    AddMember("ann2", "10.0.0.1"); // the same address twice
    AddMember("bob", "10.0.0.2");
    SelectTab(1);
    m_answers.push_back({"team", "", {{"ann", "10.0.0.1"}, {"bob", "10.0.0.2"}}});
    Window()->OnCommand(CBuddyListDlg::ID_NEW_GROUP);
    Window()->Poll();
    SelectTab(0);

    struct Step
    {
        int tab;
        const char* datagram;
        const char* source;
        Lines persons;
        Lines groups;
    };
    const Step steps[] = {
        {0,
         "<{[BB]}>10.0.0.1",
         "10.0.0.1",
         {"ann 10.0.0.1 3 0", "ann2 10.0.0.1 3 1", "bob 10.0.0.2 0 2"},
         {"team 0", "  ann 0 0", "  bob 0 2"}},
        {0,
         "<{[BA]}>10.0.0.2",
         "10.0.0.2",
         {"ann 10.0.0.1 3 0", "ann2 10.0.0.1 3 1", "bob 10.0.0.2 2 2"},
         {"team 0", "  ann 0 0", "  bob 0 2"}},
        // The text cannot speak for another address: the source counts.
        {0,
         "<{[BO]}>10.0.0.2",
         "10.0.0.1",
         {"ann 10.0.0.1 1 0", "ann2 10.0.0.1 1 1", "bob 10.0.0.2 2 2"},
         {"team 0", "  ann 0 0", "  bob 0 2"}},
        {0,
         "<{[BO]}>",
         "10.0.0.2",
         {"ann 10.0.0.1 1 0", "ann2 10.0.0.1 1 1", "bob 10.0.0.2 2 2"},
         {"team 0", "  ann 0 0", "  bob 0 2"}},
        // On the group tab the persons stay as they were.
        {1,
         "<{[BF]}>10.0.0.2",
         "10.0.0.2",
         {"ann 10.0.0.1 1 0", "ann2 10.0.0.1 1 1", "bob 10.0.0.2 2 2"},
         {"team 1", "  ann 0 0", "  bob 0 2"}},
        {1,
         "<{[BB]}>10.0.0.1",
         "10.0.0.1",
         {"ann 10.0.0.1 1 0", "ann2 10.0.0.1 1 1", "bob 10.0.0.2 2 2"},
         {"team 1", "  ann 3 0", "  bob 0 2"}},
    };
    for (const Step& step : steps) {
        SelectTab(step.tab);
        DeliverPresence(step.datagram, step.source);
        EXPECT_EQ(PersonRows(), step.persons) << step.datagram << " from " << step.source;
        EXPECT_EQ(GroupLines(), step.groups) << step.datagram << " from " << step.source;
    }
    Window()->Poll();
    EXPECT_EQ(PersonRows(), (Lines{"ann 10.0.0.1 0 0", "ann2 10.0.0.1 0 1", "bob 10.0.0.2 0 2"}));
    EXPECT_EQ(GroupLines(), (Lines{"team 0", "  ann 0 0", "  bob 0 2"}));
}

// The Add button's menu runs the new-member picker; the address book
// learns the new buddy too.
TEST_F(BuddyWindowTest, AddButtonRunsTheNewMemberPicker)
{
    Sheet()->SetPickers(std::make_unique<CBuddyPickerDialogs>());
    QTest::mouseClick(Window()->GetAddButton(), Qt::LeftButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* item = FindMenuItem(menu, CBuddyListDlg::ID_NEW_MEMBER);
    ASSERT_NE(item, nullptr);
    OnNextModal([](QWidget* window) {
        QTest::keyClicks(GetDlgItemAs<QLineEdit>(window, CBuddyPersonInfoDlg::IDC_NAME), "Choi");
        auto* address = GetDlgItemAs<CIPAddressCtrl>(window, CBuddyPersonInfoDlg::IDC_IPADDRESS);
        const char* const fields[] = {"10", "0", "0", "9"};
        for (int i = 0; i < 4; ++i)
            QTest::keyClicks(address->GetField(i), fields[i]);
        GetDlgItemAs<QAbstractButton>(window, IDOK)->click();
    });
    item->trigger();
    menu->close();
    EXPECT_EQ(PersonRows(), (Lines{"Choi 10.0.0.9 0 0"}));
    EXPECT_EQ(CAddressBookFiles::LookupName(
                  "Choi", [](const std::vector<CString>&, const std::vector<CString>&) { return 0; }),
              "10.0.0.9");
}

TEST_F(BuddyWindowTest, DockingRules)
{
    // The owner at 240,100 - 650,300; a window 140 x 200.
    const CRect owner(240, 100, 650, 300);
    struct Case
    {
        const char* where;
        CRect dropped;
        std::optional<CRect> docked;
    };
    const Case cases[] = {
        {"left edge, 8 px off", CRect(92, 150, 232, 350), CRect(100, 150, 240, 350)},
        {"left edge, overlapping 10", CRect(110, 50, 250, 250), CRect(100, 50, 240, 250)},
        {"right edge, 10 px off", CRect(660, 120, 800, 320), CRect(650, 120, 790, 320)},
        {"top edge, 5 px above", CRect(300, -105, 440, 95), CRect(300, -100, 440, 100)},
        {"left, 11 px off", CRect(89, 150, 229, 350), std::nullopt},
        {"left edge but wholly above", CRect(100, -120, 240, 80), std::nullopt},
        {"bottom edge", CRect(300, 305, 440, 505), std::nullopt},
        {"far away", CRect(900, 600, 1040, 800), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CRect> docked = CBuddyListDlg::DockedRect(owner, c.dropped);
        ASSERT_EQ(docked.has_value(), c.docked.has_value()) << c.where;
        if (docked) {
            EXPECT_EQ(docked->left, c.docked->left) << c.where;
            EXPECT_EQ(docked->top, c.docked->top) << c.where;
            EXPECT_EQ(docked->right, c.docked->right) << c.where;
            EXPECT_EQ(docked->bottom, c.docked->bottom) << c.where;
        }
    }
}

TEST_F(BuddyWindowTest, CloseHidesTheWindowAndTheSendWindowShowsItAgain)
{
    ASSERT_TRUE(Window()->isVisible());
    Window()->GetCloseButton()->click();
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_FALSE(m_owner->GetArrangement().IsBuddyVisible());
    EXPECT_TRUE(Window()->IsTimerRunning(CBuddyListDlg::kPollTimer));
    // A second start brings it back, as "Show -> Buddy Window" does.
    m_owner->GetArrangement().BringToFront();
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(m_owner->GetArrangement().IsBuddyVisible());
    Window()->GetCloseButton()->click();
    m_owner->OnCommand(CWspDlg::ID_SHOW_BUDDY);
    EXPECT_TRUE(Window()->isVisible());
    // "Always on top -> Buddy Window" changes its stacking.
    m_owner->GetArrangement().SetBuddyOnTop(TRUE);
    EXPECT_TRUE(Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_owner->GetArrangement().SetBuddyOnTop(FALSE);
    EXPECT_FALSE(Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Escape, Enter and Space do nothing.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(Persons()->GetList(), key);
        QTest::keyClick(Window(), key);
    }
    EXPECT_TRUE(Window()->isVisible());
}

// The buddies' names and addresses show whole, the names taking the rest of
// the width; in a window as small as a first run gives it, too narrow for
// both, the list scrolls sideways.
// In a small window the names give up width and every column stays in the
// list: the addresses whole while the window leaves room for them, and
// readable in part in the narrowest.
TEST_F(BuddyWindowTest, AddressesShowInASmallWindow)
{
    using namespace FittedColumns;
    AddMember("Ann Lee", "127.0.0.1");
    AddMember("Bob Kim", "192.168.100.200");
    SelectTab(0);
    for (const QSize size : {QSize(140, 200), QSize(200, 300), QSize(260, 300)}) {
        Window()->resize(size);
        QCoreApplication::processEvents();
        QTreeWidget* list = Persons()->GetList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(WithinViewport(list)) << size.width();
        EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width()) << size.width();
        if (size.width() >= 200) {
            EXPECT_GE(list->columnWidth(1), Natural(list, 1)) << size.width();
        }
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                EXPECT_GT(InkInCell(list, row, column), 20) << size.width() << " " << row << " " << column;
        SaveArtifact(*Window(), QString("buddy_window_addresses_%1").arg(size.width()));
    }
}

TEST_F(BuddyWindowTest, ScreenshotsOfBothPagesWithPresentAndAbsentBuddies)
{
    AddMember("Ann Lee", "10.0.0.1");
    AddMember("Bob Kim", "10.0.0.2");
    AddMember("Cat Roe", "10.0.0.3");
    AddMember("Dan Oh", "10.0.0.4");
    SelectTab(1);
    m_answers.push_back({"Friends", "", {{"Ann Lee", "10.0.0.1"}, {"Dan Oh", "10.0.0.4"}}});
    Window()->OnCommand(CBuddyListDlg::ID_NEW_GROUP);
    m_answers.push_back({"Office", "", {{"Bob Kim", "10.0.0.2"}, {"Cat Roe", "10.0.0.3"}}});
    Window()->OnCommand(CBuddyListDlg::ID_NEW_GROUP);
    Groups()->GetTree()->expandAll();
    Window()->resize(200, 300);
    Window()->Poll();

    SelectTab(0);
    DeliverPresence("<{[BO]}>10.0.0.1", "10.0.0.1");
    DeliverPresence("<{[BA]}>10.0.0.2", "10.0.0.2");
    DeliverPresence("<{[BB]}>10.0.0.3", "10.0.0.3");
    const QImage persons = SaveArtifact(*Window(), "buddy_window_persons");
    EXPECT_EQ(persons.size(), QSize(200, 300));

    SelectTab(1);
    DeliverPresence("<{[BO]}>10.0.0.1", "10.0.0.1");
    DeliverPresence("<{[BB]}>10.0.0.3", "10.0.0.3");
    SaveArtifact(*Window(), "buddy_window_groups");
    // At the size a first run gives it.
    SelectTab(0);
    Window()->resize(140, 200);
    SaveArtifact(*Window(), "buddy_window_small");

    // The four status pictures differ from each other.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(CBuddyStatusIcons::Draw(a).toImage(), CBuddyStatusIcons::Draw(b).toImage()) << a << b;
}

} // namespace

// Tab walks the tab strip, every control of the page shown and the window's
// others, and back to the strip; Shift+Tab walks the same circle backwards.
TEST_F(BuddyWindowTest, TabAndShiftTabWalkStripPageAndButtonsInACircle)
{
    AddMember("Ann Lee", "127.0.0.1");
    Window()->show();
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        SelectTab(page);
        const std::vector<QWidget*> forward = FocusCycle(Sheet());
        std::vector<QWidget*> backward = FocusCycle(Sheet(), true);
        ASSERT_GE(forward.size(), 2u);
        EXPECT_TRUE(Covers(forward, TabStops(Window())));
        EXPECT_EQ(forward.size(), TabStops(Window()).size());
        EXPECT_TRUE(Sheet()->GetCurPage()->isAncestorOf(forward[1]));
        std::reverse(backward.begin() + 1, backward.end());
        EXPECT_EQ(backward, forward);
        EXPECT_EQ(Sheet()->GetCurSel(), page);
    }
}
