/*
 * UI tests for the buddy pickers, each run against a throwaway program home that the fixture fills
 * with the default skin, a four-person address book, two buddies and a group "Team". A test queues
 * an action with OnNextModal and then opens the dialog modally, so the action drives the live
 * window with simulated keys and mouse clicks while DoModal waits. After the dialog closes, the
 * test checks the dialog's result and fields. It also checks the message boxes that the scripted
 * prompt recorded, answered from the answers queued with AnswerBox. The helpers below find
 * controls by id, replace edit text, read list rows as "name@address#picture" strings and join
 * picks for comparison.
 */
#include "Artifacts.h"
#include "ModalDriver.h"

#include "buddy/BuddyAddMemberDlg.h"
#include "buddy/BuddyGroupPage.h"
#include "buddy/BuddyPersonInfoDlg.h"
#include "buddy/BuddyPickList.h"
#include "buddy/BuddyPickerDialogs.h"
#include "buddy/BuddySelectPersonDlg.h"
#include "buddy/BuddySheet.h"
#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyList.h"
#include "contactsui/IPAddressCtrl.h"
#include "controls/XTabCtrl.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void Click(QWidget* window, int id)
{
    QWidget* control = GetDlgItem(window, id);
    // Both checks are assertions, so a missing or disabled control fails the test instead of
    // quietly absorbing a click; they only return from this helper, not from the caller.
    ASSERT_NE(control, nullptr) << id;
    ASSERT_TRUE(control->isEnabled()) << id;
    QTest::mouseClick(control, Qt::LeftButton);
}

void Type(QWidget* edit, const char* text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Ctrl+A then Delete empties the edit first, so the typed text replaces whatever was there,
    // and typing "" leaves the field blank.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

void TypeAddress(QWidget* dialog, const char* address)
{
    auto* control = GetDlgItemAs<CIPAddressCtrl>(dialog, CBuddyPersonInfoDlg::IDC_IPADDRESS);
    ASSERT_NE(control, nullptr);
    const QStringList parts = QString::fromLatin1(address).split(QLatin1Char('.'));
    // A missing part is typed as "", so "10.0" fills the fields with 10, 0, empty and empty.
    for (int i = 0; i < 4; ++i)
        Type(control->GetField(i), i < parts.size() ? parts[i].toLatin1().constData() : "");
}

CBuddyPickList* ListOf(QWidget* dialog, int id)
{
    return GetDlgItemAs<CBuddyPickList>(dialog, id);
}

// "Kim@10.0.0.1#0" per row: name, address and the picture (0 book, 1 buddy).
std::vector<std::string> Rows(CBuddyPickList* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        // The picture number is read from column 0's UserRole data, which the expected rows show
        // as 0 for an address-book person and 1 for a buddy.
        rows.push_back(
            (row->text(0) + "@" + row->text(1) + "#" + QString::number(row->data(0, Qt::UserRole).toInt()))
                .toStdString());
    }
    return rows;
}

// Checks or clears a row the ways a user does: Space on the current row, or
// a double click.
void ToggleBySpace(CBuddyPickList* list, int row)
{
    // Guards the index, because topLevelItem past the end gives no row.
    ASSERT_LT(row, list->topLevelItemCount());
    list->setFocus();
    // The row is made current first because Space acts on the current row.
    list->setCurrentItem(list->topLevelItem(row));
    QTest::keyClick(list, Qt::Key_Space);
}

void ToggleByDoubleClick(CBuddyPickList* list, int row)
{
    ASSERT_LT(row, list->topLevelItemCount());
    const QPoint centre = list->visualItemRect(list->topLevelItem(row)).center();
    // A double click is a press and release, then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    // Ends the second press, so the mouse is not left held down for the next action.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
}

std::string Picks(const std::vector<BUDDYPICK>& picks)
{
    std::string text;
    // Pairs are joined with commas and no leading separator, so no picks give "", the value the
    // cancel case expects.
    for (const BUDDYPICK& pick : picks)
        text += (text.empty() ? "" : ",") + pick.name + "@" + pick.ip;
    return text;
}

// A program directory with the default skin (the buttons' pictures), an
// address book of four persons (one reached by computer name only, two of
// one name), two buddies and a group "Team" holding one of them.
class BuddyPickersTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so m_homeDir exists before m_home reads its path.
    BuddyPickersTest() : m_home("TANDEMWISP_HOME", m_homeDir.Path().c_str())
    {
        std::filesystem::copy(TW_DEFAULT_SKIN_DIR, m_homeDir.Path().c_str(),
                              std::filesystem::copy_options::recursive);
        m_cwd = std::make_unique<ScopedCurrentDir>(m_homeDir.Path());
        // Runs only after the environment variable, the copied skin and the current directory all
        // point into the temporary home.
        InitProgramDirectory();

        CAddressBookFiles book;
        book.m_persons = {CAddressBookFiles::MakeBuddyPerson("Kim", "10.0.0.1"),
                          CAddressBookFiles::MakeSenderPerson("", "PC7", "10.0.0.7"),
                          CAddressBookFiles::MakeBuddyPerson("Lee", "10.0.0.4"),
                          CAddressBookFiles::MakeBuddyPerson("Lee", "10.0.0.2")};
        EXPECT_TRUE(book.Save());
        CBuddyList buddies;
        EXPECT_TRUE(buddies.Load());
        // The expected values are the positions the buddies take: Lee at 0 and Park at 1, with
        // Park alone in "Team".
        EXPECT_EQ(buddies.AddPerson(BUDDYREC::Make("Lee", "10.0.0.2")), 0);
        EXPECT_EQ(buddies.AddPerson(BUDDYREC::Make("Park", "10.0.0.3")), 1);
        EXPECT_EQ(buddies.AddToGroup("Team", {{"Park", "10.0.0.3"}}), std::vector<int>{1});
    }

    // Runs the dialog modally with the action acting on it; its result.
    static int Run(CSkinnedDialog& dialog, std::function<void(QWidget*)> action)
    {
        // The action is queued before DoModal, because DoModal returns only once the dialog is
        // closed; an action that never closes it leaves the test waiting.
        OnNextModal(std::move(action));
        return dialog.DoModal();
    }

    TempDir m_homeDir;
    ScopedEnv m_home;
    std::unique_ptr<ScopedCurrentDir> m_cwd;
    // m_scopedPrompt is declared after m_prompt, so it is built after and destroyed before the
    // prompt it refers to.
    CScriptedPrompt m_prompt;
    CScopedPrompt m_scopedPrompt{m_prompt};
};

} // namespace

TEST_F(BuddyPickersTest, ANewBuddyNeedsANameAndAnAddress)
{
    m_prompt.AnswerBox(IDOK);
    CBuddyPersonInfoDlg dialog;
    const int result = Run(dialog, [](QWidget* window) {
        auto* name = GetDlgItemAs<QLineEdit>(window, CBuddyPersonInfoDlg::IDC_NAME);
        EXPECT_FALSE(GetDlgItem(window, IDOK)->isEnabled());
        QTest::keyClick(window, Qt::Key_Return); // no name: Enter does nothing
        ASSERT_TRUE(window->isVisible());
        Type(name, std::string(40, 'n').c_str());
        // Forty characters typed leave exactly kMaxName, so the edit cuts input at that length.
        EXPECT_EQ(name->text().size(), CBuddyPersonInfoDlg::kMaxName);
        Type(name, "");
        EXPECT_FALSE(GetDlgItem(window, IDOK)->isEnabled());
        Type(name, "Choi");
        Click(window, IDOK); // 0.0.0.0 is refused
        ASSERT_TRUE(window->isVisible());
        TypeAddress(window, "10.0.0.9");
        SaveArtifact(*window, "buddy_person_info");
        Click(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strName, "Choi");
    EXPECT_EQ(dialog.GetIP(), "10.0.0.9");
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "Input IP address.");
}

// The address is typed as it reads, each key going wherever the focus is:
// "." ends a number and moves on, and a dotted address pasted into the
// first field fills all four.
TEST_F(BuddyPickersTest, ANewBuddysAddressIsTypedOrPastedWithDots)
{
    struct Case
    {
        const char* typed; // nullptr: paste `pasted` with Ctrl+V instead
        const char* pasted;
        const char* address;
    };
    // The "." after "10" moves to the second field, and the next "." lands in an empty field and
    // is ignored. In the five-number case, the result keeps only the first four numbers.
    const Case cases[] = {
        {"127.0.3.41", nullptr, "127.0.3.41"},
        {"255.255.255.255", nullptr, "255.255.255.255"},
        {"10..1.2.3", nullptr, "10.1.2.3"}, // "." in an empty field is ignored
        {"192.168.1.200.7", nullptr, "192.168.1.200"},
        {nullptr, "192.168.0.7", "192.168.0.7"},
        {nullptr, " 010.001.000.007 ", "10.1.0.7"},
    };
    for (const Case& c : cases) {
        const std::string what = c.typed ? c.typed : c.pasted;
        CBuddyPersonInfoDlg dialog;
        const int result = Run(dialog, [&c, &what](QWidget* window) {
            Type(GetDlgItem(window, CBuddyPersonInfoDlg::IDC_NAME), "Choi");
            auto* control = GetDlgItemAs<CIPAddressCtrl>(window, CBuddyPersonInfoDlg::IDC_IPADDRESS);
            control->GetField(0)->setFocus();
            // Keys are sent to QApplication::focusWidget, so the window must be active for the
            // focus to be reported and followed.
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << what;
            if (c.typed) {
                // Each key goes to the field that has the focus then.
                for (const char* key = c.typed; *key && QApplication::focusWidget(); ++key)
                    QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*key)));
            } else {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
                QTest::keyClick(control->GetField(0), Qt::Key_V, Qt::ControlModifier);
            }
            // No field may hold a multi-digit number starting with "0": a pasted "010" has to show
            // as "10".
            for (int i = 0; i < 4; ++i)
                EXPECT_FALSE(control->GetField(i)->text().startsWith(QLatin1Char('0')) &&
                             control->GetField(i)->text().size() > 1)
                    << what << " field " << i;
            Click(window, IDOK);
            if (window->isVisible()) // 0.0.0.0 was refused
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(result, IDOK) << what;
        EXPECT_EQ(std::string(dialog.GetIP()), c.address) << what;
    }
    // No case may raise a message box, since none was given an answer.
    EXPECT_TRUE(m_prompt.Questions().empty());
}

TEST_F(BuddyPickersTest, ANewGroupNeedsAnUnusedNameThatCanBeAFile)
{
    // One answer for each refused group name below.
    m_prompt.AnswerBox(IDOK);
    m_prompt.AnswerBox(IDOK);
    CBuddySelectPersonDlg dialog;
    const int result = Run(dialog, [](QWidget* window) {
        CBuddyPickList* list = ListOf(window, CBuddySelectPersonDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        // The person reached by computer name is not offered. Buddy Lee is
        // offered again: the first "Lee" row has another address.
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"Kim@10.0.0.1#0", "Lee@10.0.0.4#0", "Lee@10.0.0.2#0",
                                                        "Lee@10.0.0.2#1", "Park@10.0.0.3#1"}));
        EXPECT_FALSE(GetDlgItem(window, IDOK)->isEnabled());
        auto* name = GetDlgItemAs<QLineEdit>(window, CBuddySelectPersonDlg::IDC_GROUP_NAME);
        ToggleBySpace(list, 4);
        ToggleByDoubleClick(list, 0);
        ToggleByDoubleClick(list, 1);
        ToggleByDoubleClick(list, 1);
        ToggleBySpace(list, 2);
        ToggleBySpace(list, 3);
        // "Team" already exists, and "../Team" cannot be a file name; each raises one box and the
        // dialog stays open.
        for (const char* refused : {"Team", "../Team"}) {
            Type(name, refused);
            Click(window, IDOK);
            ASSERT_TRUE(window->isVisible()) << refused;
        }
        Type(name, "Pals");
        SaveArtifact(*window, "buddy_new_group");
        Click(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strGroupName, "Pals");
    EXPECT_EQ(Picks(dialog.GetPicks()), "Kim@10.0.0.1,Lee@10.0.0.2,Park@10.0.0.3");
    ASSERT_EQ(m_prompt.Questions().size(), 2u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "Same group already exist!");
    EXPECT_EQ(m_prompt.Questions()[1].text, "The group name \"../Team\" cannot be used as a file name.");
    // Choosing writes nothing: the caller makes the group.
    EXPECT_FALSE(CBuddyFiles::GroupExists("Pals"));
}

TEST_F(BuddyPickersTest, AddingMembersOffersWhatTheGroupOrTheBuddyListLacks)
{
    struct Case
    {
        const char* what;
        bool import;
        std::vector<std::string> rows;
        std::vector<int> checked;
        int button;
        std::string picks;
    };
    const Case cases[] = {
        {"group mode: the group's own member is left out",
         false,
         {"Kim@10.0.0.1#0", "Lee@10.0.0.4#0", "Lee@10.0.0.2#0", "Lee@10.0.0.2#1"},
         {3, 0},
         IDOK,
         "Kim@10.0.0.1,Lee@10.0.0.2"},
        {"import mode: only book persons that are not buddies",
         true,
         {"Kim@10.0.0.1#0", "Lee@10.0.0.4#0"},
         {},
         IDOK,
         ""},
        {"cancel gives no picks", true, {"Kim@10.0.0.1#0", "Lee@10.0.0.4#0"}, {1}, IDCANCEL, ""},
    };
    for (const Case& c : cases) {
        CBuddyAddMemberDlg dialog;
        if (c.import)
            dialog.SetImportMode();
        else
            dialog.SetGroup("Team");
        const int result = Run(dialog, [&c](QWidget* window) {
            CBuddyPickList* list = ListOf(window, CBuddyAddMemberDlg::IDC_LIST);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(Rows(list), c.rows) << c.what;
            for (int row : c.checked)
                ToggleBySpace(list, row);
            // The picture is saved for one mode only, so the same file name is written once.
            if (!c.import)
                SaveArtifact(*window, "buddy_add_members");
            Click(window, c.button);
        });
        EXPECT_EQ(result, c.button) << c.what;
        EXPECT_EQ(Picks(dialog.GetPicks()), c.picks) << c.what;
    }
    EXPECT_TRUE(m_prompt.Questions().empty());
}

// The buddy window's group page asks through the dialogs for the members of
// its current group; a member or nothing current asks nothing.
TEST_F(BuddyPickersTest, MembersToAddAreOfferedForTheCurrentGroup)
{
    // "Crew" starts empty, so every buddy, Park included, is offered for it.
    ASSERT_TRUE(CBuddyFiles::CreateGroup("Crew"));
    QWidget parent;
    parent.resize(300, 300);
    CBuddySheet sheet;
    ASSERT_TRUE(sheet.Create(CXTabCtrl::kTabsBottom, CRect(0, 0, 300, 300), &parent, 0));
    ASSERT_TRUE(sheet.CreatePages());
    CBuddyGroupPage* page = sheet.GetGroupPage();
    QTreeWidgetItem* team = page->FindGroup("Team");
    ASSERT_NE(team, nullptr);
    ASSERT_EQ(team->childCount(), 1);

    CBuddyPickerDialogs pickers;
    std::vector<BUDDYPICK> picks;
    // With nothing current, and then with a member current, AskAddMembers returns false; no modal
    // action is queued for either call.
    EXPECT_FALSE(pickers.AskAddMembers(page, picks));
    page->SetCurrent(team->child(0));
    EXPECT_FALSE(pickers.AskAddMembers(page, picks));

    struct Case
    {
        QTreeWidgetItem* current;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {team, {"Kim@10.0.0.1#0", "Lee@10.0.0.4#0", "Lee@10.0.0.2#0", "Lee@10.0.0.2#1"}},
        {page->FindGroup("Crew"),
         {"Kim@10.0.0.1#0", "Lee@10.0.0.4#0", "Lee@10.0.0.2#0", "Lee@10.0.0.2#1", "Park@10.0.0.3#1"}},
    };
    for (const Case& c : cases) {
        page->SetCurrent(c.current);
        // The action is queued again for each case because each AskAddMembers opens a new dialog.
        OnNextModal([&c](QWidget* window) {
            CBuddyPickList* list = ListOf(window, CBuddyAddMemberDlg::IDC_LIST);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(Rows(list), c.rows);
            ToggleBySpace(list, 0);
            Click(window, IDOK);
        });
        ASSERT_TRUE(pickers.AskAddMembers(page, picks));
        // Row 0 is Kim in both cases, so both give the same single pick.
        EXPECT_EQ(Picks(picks), "Kim@10.0.0.1");
    }
}
