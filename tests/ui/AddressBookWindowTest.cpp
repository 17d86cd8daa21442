/*
 * Tests that drive the address book's Qt dialogs (the book, the person editor, the group editor,
 * the member chooser and the computer finder) with simulated clicks and keys, then check what the
 * windows show and what the person and group files hold afterwards. Since DoModal blocks, each
 * test first queues its actions with Drive or OnNextModal, and the built actions (FillPerson,
 * SelectRow, Press, Then, ChooseMembers) run once a window is up. The fixture gives each test a
 * fresh temporary home with the default skin copied in, the home variable and current folder
 * pointing at it, and a scripted prompt. That prompt answers message boxes from the answers queued
 * with AnswerBox and records each question asked. The main test's steps run in order on shared
 * files, so each step starts from what the step before it left.
 */
#include "Artifacts.h"
#include "FittedColumns.h"
#include "ModalDriver.h"

#include "contacts/AddressBookDlg.h"
#include "contacts/GroupInfoDlg.h"
#include "contacts/ListCtrlEx.h"
#include "contacts/PersonalInfoDlg.h"
#include "contacts/SelectPersonDlg.h"
#include "contactscore/AddressBookFiles.h"
#include "contactsui/IPAddressCtrl.h"
#include "contactsui/NetworkBrowseDlg.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Action = std::function<void(QWidget*)>;

// Runs the actions one after another, each on the modal window shown when
// its turn comes: the next is armed before an action runs, since an action
// that opens a window returns only when that window closes. Release what it
// returns once the windows are closed.
std::shared_ptr<std::function<void(std::size_t)>> Drive(std::vector<Action> actions)
{
    // The stored function captures its own shared pointer, so it stays alive between modal windows
    // without any owner outside; that pointer and the function keep each other alive until the
    // caller assigns nullptr through the returned pointer.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [actions, next](std::size_t i) {
        // Past the last action nothing is armed; an empty list arms nothing at all.
        if (i >= actions.size())
            return;
        // Trace for actions a and b: next(0) arms a handler; when it fires it calls next(1), which
        // arms b's handler, and only then runs a. If a opens a nested window and blocks, b's
        // handler is already waiting for that window.
        OnNextModal([actions, next, i](QWidget* modal) {
            (*next)(i + 1);
            actions[i](modal);
        });
    };
    (*next)(0);
    // The caller must keep this until DoModal returns and then clear it; each test below assigns
    // nullptr to it right after DoModal.
    return next;
}

void Click(QWidget* window, int id)
{
    // ASSERT_ inside a void helper only returns from Click, so a missing or disabled control fails
    // the test but lets the caller go on; the streamed id tells which control failed.
    QWidget* control = GetDlgItem(window, id);
    ASSERT_NE(control, nullptr) << id;
    ASSERT_TRUE(control->isEnabled()) << id;
    // With no position given, QTest clicks the middle of the control.
    QTest::mouseClick(control, Qt::LeftButton);
}

// Types the numbers of a dotted address into the IP control's fields, one
// field each; fewer numbers leave the later fields blank.
void TypeAddress(CIPAddressCtrl* address, const char* text)
{
    // Example: "10.0" splits into "10" and "0", so fields 0 and 1 get those numbers and fields 2
    // and 3 are left empty. An empty text gives one empty part, so every field ends up empty.
    const QStringList numbers = QString::fromUtf8(text).split(QLatin1Char('.'));
    // Every field is cleared before typing, so a number already in the control (such as a preset
    // address) never mixes with the new one.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* field = address->GetField(i);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        if (i < numbers.size())
            QTest::keyClicks(field, numbers[i]);
    }
}

void Type(QWidget* window, int id, const char* text)
{
    // The IP control is tried first because it is not a line edit; the void call's result is
    // returned only to leave the helper.
    if (auto* address = GetDlgItemAs<CIPAddressCtrl>(window, id))
        return TypeAddress(address, text);
    auto* edit = GetDlgItemAs<QLineEdit>(window, id);
    ASSERT_NE(edit, nullptr) << id;
    // Select all, then Delete, replaces the whole text, so the result does not depend on what the
    // field held before.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The person editor: each non-empty way is switched on by its check box.
Action FillPerson(const char* name, const char* computer, const char* ip, const char* email,
                  const char* screenshot = nullptr)
{
    // Each text must be non-null: an empty text means the row's check box should be off, and its
    // field is left untouched.
    return [=](QWidget* editor) {
        ASSERT_NE(qobject_cast<CPersonalInfoDlg*>(editor), nullptr);
        Type(editor, CPersonalInfoDlg::IDC_NAME, name);
        // The rows are walked in the order computer, IP, e-mail, and that order decides which way
        // of sending becomes the default; in the main test Cy ends up sent by IP because the IP
        // row is switched on before the e-mail row.
        const struct
        {
            int check;
            int edit;
            const char* text;
        } rows[] = {{CPersonalInfoDlg::IDC_CHECK_COMPUTER, CPersonalInfoDlg::IDC_COMPUTER, computer},
                    {CPersonalInfoDlg::IDC_CHECK_IP, CPersonalInfoDlg::IDC_IPADDRESS, ip},
                    {CPersonalInfoDlg::IDC_CHECK_EMAIL, CPersonalInfoDlg::IDC_EMAIL, email}};
        for (const auto& row : rows) {
            auto* check = GetDlgItemAs<QCheckBox>(editor, row.check);
            // A click toggles the box, so it is clicked only when its state differs from what the
            // text asks for. The click lands 5 pixels from the left edge at half the height, not
            // in the middle as Click would do.
            if (check->isChecked() != (*row.text != 0))
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
            // The box is set before typing, since each field's enabled state follows its check
            // box, as the editor test below shows.
            if (*row.text)
                Type(editor, row.edit, row.text);
        }
        // The screenshot is taken with the fields filled, before Ok closes the editor.
        if (screenshot)
            SaveArtifact(*editor, screenshot);
        Click(editor, IDOK);
    };
}

// Selects the address book's row whose name is text, by a click when it is
// not selected yet (a click on the selected row chooses it).
Action SelectRow(const char* text)
{
    return [=](QWidget* book) {
        auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        // Matching is exact and on column 0 only, so a person and a group with the same name would
        // make the size check below fail.
        const QList<QTreeWidgetItem*> rows = list->findItems(QString::fromUtf8(text), Qt::MatchExactly, 0);
        ASSERT_EQ(rows.size(), 1) << text;
        // Scrolling first makes visualItemRect a point inside the viewport, so the click lands on
        // the row.
        list->scrollToItem(rows[0]);
        if (!rows[0]->isSelected())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
        // Run in a Then, this check keeps a failed click from going on to press a button with the
        // wrong row chosen.
        ASSERT_TRUE(rows[0]->isSelected()) << text;
    };
}

Action Press(int id)
{
    return [=](QWidget* window) { Click(window, id); };
}

Action Then(std::vector<Action> actions)
{
    // Runs several actions in one turn of Drive, all on the same window, without waiting for
    // another window to come up in between.
    return [=](QWidget* window) {
        for (const Action& action : actions)
            action(window);
    };
}

// The chooser: the named persons are selected on the left and moved right.
Action ChooseMembers(std::vector<const char*> names)
{
    return [=](QWidget* chooser) {
        ASSERT_NE(qobject_cast<CSelectPersonDlg*>(chooser), nullptr);
        // Each name must match exactly one candidate; the names are selected together and moved
        // with a single click.
        auto* left = GetDlgItemAs<QListWidget>(chooser, CSelectPersonDlg::IDC_CANDIDATES);
        for (const char* name : names) {
            const auto found = left->findItems(QString::fromUtf8(name), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name;
            found[0]->setSelected(true);
        }
        Click(chooser, CSelectPersonDlg::IDC_TO_RIGHT);
        auto* right = GetDlgItemAs<QListWidget>(chooser, CSelectPersonDlg::IDC_MEMBERS);
        // Checks that the persons just moved arrive selected on the right, one for each name.
        EXPECT_EQ(right->selectedItems().size(), static_cast<int>(names.size()));
        Click(chooser, IDOK);
    };
}

Action Screenshot(const char* name)
{
    return [=](QWidget* window) { SaveArtifact(*window, name); };
}

// "Ann,Bob" from the person file.
std::string PersonsOnDisk()
{
    // Persons come back in file order, which is the index that group members point at.
    std::vector<ADDRPERSON> persons;
    EXPECT_TRUE(CAddressBookFiles::ReadPersons(persons));
    std::string text;
    for (const ADDRPERSON& person : persons)
        text.append(text.empty() ? "" : ",").append(person.GetName());
    return text;
}

// "Pals=Ann:0;Team=Bob:1,Cy:2" from the group files; a member's person is
// checked to carry the member's name.
std::string GroupsOnDisk()
{
    std::vector<ADDRPERSON> persons;
    // Read without an EXPECT here, since PersonsOnDisk already checks the read; this copy is only
    // used for the index check below.
    CAddressBookFiles::ReadPersons(persons);
    std::string text;
    // A group with no members still shows as "Name=", as Pals does after Ann is deleted in the
    // main test.
    for (const CString& name : CAddressBookFiles::ListGroups()) {
        std::vector<ADDRMEMBER> members;
        EXPECT_TRUE(CAddressBookFiles::ReadGroup(name, members));
        text.append(text.empty() ? "" : ";").append(name).append("=");
        std::string list;
        for (const ADDRMEMBER& member : members) {
            list.append(list.empty() ? "" : ",")
                .append(member.GetName())
                .append(":")
                .append(std::to_string(member.personIndex));
            // The bound check comes first and guards the lookup, so a stale index fails the test
            // without reading past the vector.
            EXPECT_LT(member.personIndex, static_cast<int>(persons.size()));
            if (member.personIndex < static_cast<int>(persons.size())) {
                EXPECT_EQ(persons[member.personIndex].GetName(), member.GetName());
            }
        }
        text += list;
    }
    return text;
}

class AddressBookWindowTest : public ::testing::Test
{
protected:
    // m_homeDir is declared before m_home, so it is built first and its path exists when the
    // variable is set; the env value is a copy taken from the path.
    AddressBookWindowTest() : m_home("TANDEMWISP_HOME", m_homeDir.Path().c_str())
    {
        // The temporary home starts as a copy of the default skin tree, and the book's files are
        // then written there.
        std::filesystem::copy(TW_DEFAULT_SKIN_DIR, m_homeDir.Path().c_str(),
                              std::filesystem::copy_options::recursive);
        // Built in the body, after the copy. As a member declared after m_home and m_homeDir, it
        // is destroyed before them, so the old current folder is back before the folder is
        // removed.
        m_cwd = std::make_unique<ScopedCurrentDir>(m_homeDir.Path());
        // Called once the variable and the current folder both point at the temporary home.
        InitProgramDirectory();
        // A shown parent gives the dialogs an owner window at a fixed spot and size, so
        // screenshots are taken the same way on every run.
        m_parent.move(100, 100);
        m_parent.resize(300, 200);
        m_parent.show();
    }

    TempDir m_homeDir;
    ScopedEnv m_home;
    std::unique_ptr<ScopedCurrentDir> m_cwd;
    // The scripted prompt is declared before the scope that installs it, so it outlives that scope
    // on destruction.
    CScriptedPrompt m_prompt;
    CScopedPrompt m_scopedPrompt{m_prompt};
    QWidget m_parent;
};

} // namespace

// Each step opens the address book, acts through its windows, closes it, and
// finds the files on disk as given.
TEST_F(AddressBookWindowTest, PersonsAndGroupsAreKeptThroughTheWindows)
{
    // One step is a whole modal session of the book: queued answers, the actions, DoModal's
    // result, then the expected person file, group file, chosen names and last question.
    struct Step
    {
        const char* what;
        std::vector<int> answers; // scripted message-box answers
        std::vector<Action> actions;
        int result;
        const char* persons;
        const char* groups;
        const char* chosen; // names of the result
        const char* asked;  // the last message box's text, when one is asked
    };
    // Persons are written to file in the order they are added, and member indexes point into that
    // order. Example: deleting Ann (index 0) moves Robert, Cy and Dee from 1, 2, 3 to 0, 1, 2, and
    // Pals is left empty.
    const Step steps[] = {
        {"an empty book allows only adding",
         {},
         {[](QWidget* book) {
              // An empty book has nothing to choose, edit or delete, so only the add buttons are
              // enabled.
              EXPECT_FALSE(GetDlgItem(book, IDOK)->isEnabled());
              EXPECT_FALSE(GetDlgItem(book, CAddressBookDlg::IDC_EDIT)->isEnabled());
              EXPECT_FALSE(GetDlgItem(book, CAddressBookDlg::IDC_DELETE)->isEnabled());
              Click(book, CAddressBookDlg::IDC_ADD_PERSON);
          },
          FillPerson("Ann", "", "10.0.0.1", "", "person_editor"), Press(IDOK)},
         IDOK,
         "Ann",
         "",
         "Ann",
         ""},
        {"two more persons",
         {},
         {Press(CAddressBookDlg::IDC_ADD_PERSON), FillPerson("Bob", "BOBPC", "", ""),
          Press(CAddressBookDlg::IDC_ADD_PERSON), FillPerson("Cy", "", "10.0.0.3", "cy@example.org"),
          Press(IDOK)},
         IDOK,
         "Ann,Bob,Cy",
         "",
         "Cy",
         ""},
        {"a group of two chosen and one made in the group editor",
         {},
         {Press(CAddressBookDlg::IDC_ADD_GROUP),
          [](QWidget* editor) {
              ASSERT_NE(qobject_cast<CGroupInfoDlg*>(editor), nullptr);
              EXPECT_FALSE(GetDlgItem(editor, CGroupInfoDlg::IDC_ADD)->isEnabled());
              Type(editor, CGroupInfoDlg::IDC_GROUP_NAME, "Team");
              Click(editor, CGroupInfoDlg::IDC_ADD);
          },
          ChooseMembers({"Bob", "Cy"}), Press(CGroupInfoDlg::IDC_NEW), FillPerson("Dee", "", "10.0.0.4", ""),
          Then({Screenshot("group_editor"), Press(IDOK)}), Press(IDOK)},
         IDOK,
         "Ann,Bob,Cy,Dee",
         "Team=Bob:1,Cy:2,Dee:3",
         "Bob,Cy,Dee",
         ""},
        {"a second group of one name is refused, then named otherwise",
         {IDOK},
         {Press(CAddressBookDlg::IDC_ADD_GROUP),
          [](QWidget* editor) {
              Type(editor, CGroupInfoDlg::IDC_GROUP_NAME, "Team");
              Click(editor, CGroupInfoDlg::IDC_ADD);
          },
          ChooseMembers({"Ann"}),
          [](QWidget* editor) {
              // The refusal is a message box; its queued IDOK answer closes it, and the editor
              // stays open for a new name.
              Click(editor, IDOK); // refused: the name is taken
              ASSERT_TRUE(editor->isVisible());
              Type(editor, CGroupInfoDlg::IDC_GROUP_NAME, "Pals");
              Click(editor, IDOK);
          },
          Press(IDOK)},
         IDOK,
         "Ann,Bob,Cy,Dee",
         "Pals=Ann:0;Team=Bob:1,Cy:2,Dee:3",
         "Ann",
         "There is a group called \"Team\" already."},
        {"a renamed person is renamed in its groups",
         {},
         {SelectRow("Bob"), Press(CAddressBookDlg::IDC_EDIT), FillPerson("Robert", "BOBPC", "", ""),
          Then({SelectRow("Team"), Press(IDOK)})},
         IDOK,
         "Ann,Robert,Cy,Dee",
         "Pals=Ann:0;Team=Robert:1,Cy:2,Dee:3",
         "Robert,Cy,Dee",
         ""},
        {"a person deleted with the Delete key leaves its groups, the others keep their persons",
         {IDYES},
         {Then({SelectRow("Ann"),
                [](QWidget* book) {
                    // The Delete key in the list does the same as the delete button; the queued
                    // IDYES answers the question that lists Ann's groups.
                    QTest::keyClick(GetDlgItem(book, CAddressBookDlg::IDC_LIST), Qt::Key_Delete);
                },
                SelectRow("Team"), Press(IDOK)})},
         IDOK,
         "Robert,Cy,Dee",
         "Pals=;Team=Robert:0,Cy:1,Dee:2",
         "Robert,Cy,Dee",
         "Included in following groups.\n\n - Pals\n\nReally delete item?"},
        {"a renamed group leaves no file under its old name",
         {},
         {SelectRow("Team"), Press(CAddressBookDlg::IDC_EDIT),
          [](QWidget* editor) {
              Type(editor, CGroupInfoDlg::IDC_GROUP_NAME, "Crew");
              Click(editor, IDOK);
          },
          Then({SelectRow("Dee"), Press(IDOK)})},
         IDOK,
         "Robert,Cy,Dee",
         "Crew=Robert:0,Cy:1,Dee:2;Pals=",
         "Dee",
         ""},
        {"a group deleted, then Cancel: nothing changes",
         {IDYES},
         {Then({SelectRow("Pals"), Press(CAddressBookDlg::IDC_DELETE), Press(IDCANCEL)})},
         IDCANCEL,
         "Robert,Cy,Dee",
         "Crew=Robert:0,Cy:1,Dee:2;Pals=",
         "",
         "\nReally delete group?"},
        {"a group deleted, then Ok: its file goes",
         {IDYES},
         {Then({SelectRow("Pals"), Screenshot("address_book"), Press(CAddressBookDlg::IDC_DELETE),
                Press(IDOK)})},
         IDOK,
         "Robert,Cy,Dee",
         "Crew=Robert:0,Cy:1,Dee:2",
         "Cy", // the row that took the group's place
         "\nReally delete group?"},
        {"a sender added by another window while the book is open stays",
         {},
         {[](QWidget* book) {
              // Writes straight to the person file while the book is open; the step expects that
              // person kept after Ok, placed after Eve.
              ASSERT_TRUE(CAddressBookFiles::AppendPerson(
                  CAddressBookFiles::MakeSenderPerson("Sender", "SPC", "10.0.0.8")));
              Click(book, CAddressBookDlg::IDC_ADD_PERSON);
          },
          FillPerson("Eve", "", "10.0.0.5", ""), Press(IDOK)},
         IDOK,
         "Robert,Cy,Dee,Eve,Sender",
         "Crew=Robert:0,Cy:1,Dee:2",
         "Eve",
         ""},
        {"a double click on a person chooses it",
         {},
         {[](QWidget* book) {
             auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
             const auto rows = list->findItems(QStringLiteral("Cy"), Qt::MatchExactly, 0);
             ASSERT_EQ(rows.size(), 1);
             // A double click on a row closes the book with that person chosen, with no further
             // action.
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
         }},
         IDOK,
         "Robert,Cy,Dee,Eve,Sender",
         "Crew=Robert:0,Cy:1,Dee:2",
         "Cy",
         ""},
        {"rows show their whole text as tips; after header clicks mixed the rows the next person sorts every "
         "row by name",
         {},
         {[](QWidget* book) {
              // Checks both the dialog's member text for group 0 and the tooltip of the list's
              // third column on the first row.
              auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
              auto* dialog = qobject_cast<CAddressBookDlg*>(book);
              EXPECT_EQ(dialog->GetGroupMemberNames(0), "Robert, Cy, Dee");
              EXPECT_EQ(list->topLevelItem(0)->toolTip(2), "Robert, Cy, Dee");
              const auto eve = list->findItems(QStringLiteral("Eve"), Qt::MatchExactly, 0);
              EXPECT_EQ(eve.at(0)->toolTip(0), "Eve, 10.0.0.5");
              QHeaderView* header = list->header();
              // Two clicks on "E-mail address": descending, so the one e-mail
              // address comes before the group.
              for (int click = 0; click < 2; ++click)
                  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                    QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2),
                                    click * 600);
              EXPECT_EQ(list->GetSortColumn(), 1);
              EXPECT_FALSE(list->IsSortAscending());
              EXPECT_EQ(list->topLevelItem(0)->text(0), "Cy");
              Click(book, CAddressBookDlg::IDC_ADD_PERSON);
          },
          FillPerson("Abe", "", "10.0.0.6", ""),
          [](QWidget* book) {
              // After Abe is added the list is sorted by name ascending again, whatever header
              // sort came before; groups and persons are sorted together.
              auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
              std::string order;
              for (int i = 0; i < list->topLevelItemCount(); ++i)
                  order.append(order.empty() ? "" : ",").append(list->topLevelItem(i)->text(0).toStdString());
              EXPECT_EQ(order, "Abe,Crew,Cy,Dee,Eve,Robert,Sender");
              Click(book, IDOK);
          }},
         IDOK,
         "Robert,Cy,Dee,Eve,Sender,Abe",
         "Crew=Robert:0,Cy:1,Dee:2",
         "Abe",
         ""},
    };
    // Each step opens a new book on the files the step before it left.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Answers are queued before the book opens, because the message boxes come up while
        // DoModal blocks.
        for (int answer : step.answers)
            m_prompt.AnswerBox(answer);
        // Questions only grow, so counting them first lets the step check whether it asked one of
        // its own.
        const std::size_t asked = m_prompt.Questions().size();
        // Armed before DoModal, which returns only once the book closes; the driver is cleared
        // right after.
        auto driver = Drive(step.actions);
        CAddressBookDlg book(&m_parent);
        EXPECT_EQ(book.DoModal(), step.result);
        *driver = nullptr;
        EXPECT_EQ(PersonsOnDisk(), step.persons);
        EXPECT_EQ(GroupsOnDisk(), step.groups);
        std::string chosen;
        // The result list is read after the window has closed, from the dialog object still in
        // scope.
        for (const ADDRPERSON& person : book.GetResultList())
            chosen.append(chosen.empty() ? "" : ",").append(person.GetName());
        EXPECT_EQ(chosen, step.chosen);
        // When no question is expected, the count must not have grown at all.
        if (*step.asked) {
            ASSERT_GT(m_prompt.Questions().size(), asked);
            EXPECT_EQ(m_prompt.Questions().back().text, step.asked);
        } else {
            EXPECT_EQ(m_prompt.Questions().size(), asked);
        }
        // Checks that no file ending in ".new" remains in the book's folder once each step has
        // saved.
        for (const auto& entry : std::filesystem::directory_iterator(CAddressBookFiles::GetFolder().c_str()))
            EXPECT_FALSE(entry.path().string().ends_with(".new")) << entry.path();
    }
    // Every queued answer has been used, so no step queued more answers than it had message boxes.
    EXPECT_EQ(m_prompt.Unanswered(), 0);

    // The persons keep what the editor set.
    std::vector<ADDRPERSON> persons;
    // The person file is read again after all steps, so the order is Robert, Cy, Dee, Eve, Sender,
    // Abe.
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    ASSERT_EQ(persons.size(), 6u);
    EXPECT_EQ(persons[0].sendKind, kSendByComputer);
    EXPECT_EQ(persons[1].sendKind, kSendByIP); // Cy: the IP address was switched on before the e-mail
    EXPECT_EQ(persons[1].GetEmail(), "cy@example.org");
    EXPECT_EQ(persons[2].sendKind, kSendByIP); // Dee: only an IP address
    EXPECT_EQ(persons[2].GetComputer(), "");
    EXPECT_EQ(persons[2].GetIP(), "10.0.0.4");
}

// The person editor's rows: each click on a check box, then the default way
// of sending and which inputs are enabled; then what Ok refuses.
TEST_F(AddressBookWindowTest, PersonEditorRowsChooseTheDefaultWayAndOkRefusesMissingAddresses)
{
    struct BoxClick
    {
        int check;
        const char* radio; // "computer", "ip", "email" or "none": the checked radio after the click
        bool computerOn, ipOn, emailOn;
    };
    // Each row is one click and the state after it. Example: IP on gives "ip"; computer on moves
    // the default to "computer"; e-mail on leaves it there; computer off falls back to "ip"; IP
    // off then leaves only "email".
    const BoxClick clicks[] = {
        {CPersonalInfoDlg::IDC_CHECK_IP, "ip", false, true, false},
        {CPersonalInfoDlg::IDC_CHECK_COMPUTER, "computer", true, true, false},
        {CPersonalInfoDlg::IDC_CHECK_EMAIL, "computer", true, true, true},
        {CPersonalInfoDlg::IDC_CHECK_COMPUTER, "ip", false, true, true},
        {CPersonalInfoDlg::IDC_CHECK_COMPUTER, "computer", true, true, true},
        {CPersonalInfoDlg::IDC_CHECK_COMPUTER, "ip", false, true, true},
        {CPersonalInfoDlg::IDC_CHECK_IP, "email", false, false, true},
        {CPersonalInfoDlg::IDC_CHECK_EMAIL, "email", false, false, false},
    };
    // Returns the first checked radio in the order computer, IP, e-mail, or "none" if none is
    // checked.
    const auto radio = [](QWidget* editor) -> std::string {
        const struct
        {
            int id;
            const char* name;
        } radios[] = {{CPersonalInfoDlg::IDC_RADIO_COMPUTER, "computer"},
                      {CPersonalInfoDlg::IDC_RADIO_IP, "ip"},
                      {CPersonalInfoDlg::IDC_RADIO_EMAIL, "email"}};
        for (const auto& r : radios)
            if (GetDlgItemAs<QRadioButton>(editor, r.id)->isChecked())
                return r.name;
        return "none";
    };
    // Four answers, one for each refusal that Ok raises below, in the order they are listed at the
    // end.
    for (int i = 0; i < 4; ++i)
        m_prompt.AnswerBox(IDOK);
    CPersonalInfoDlg editor(&m_parent);
    // A single action does the whole session in the editor, which only closes on the last Ok.
    auto driver = Drive({[&](QWidget* modal) {
        // Ok stays disabled until a name is typed.
        EXPECT_FALSE(GetDlgItem(modal, IDOK)->isEnabled()) << "no name yet";
        Type(modal, CPersonalInfoDlg::IDC_NAME, "Kim");
        EXPECT_TRUE(GetDlgItem(modal, IDOK)->isEnabled());
        for (const BoxClick& c : clicks) {
            SCOPED_TRACE(c.check);
            // SCOPED_TRACE gets the check box's id, since that is the only thing that tells the
            // rows apart.
            QTest::mouseClick(GetDlgItem(modal, c.check), Qt::LeftButton, {}, QPoint(5, 10));
            EXPECT_EQ(radio(modal), c.radio);
            EXPECT_EQ(GetDlgItem(modal, CPersonalInfoDlg::IDC_COMPUTER)->isEnabled(), c.computerOn);
            EXPECT_EQ(GetDlgItem(modal, CPersonalInfoDlg::IDC_IPADDRESS)->isEnabled(), c.ipOn);
            EXPECT_EQ(GetDlgItem(modal, CPersonalInfoDlg::IDC_EMAIL)->isEnabled(), c.emailOn);
        }
        // Every row off, then each row on without its text.
        Click(modal, IDOK);
        // The last table row leaves every row off, so the first Ok asked for any address; computer
        // on with an empty name then asks for the computer name.
        QTest::mouseClick(GetDlgItem(modal, CPersonalInfoDlg::IDC_CHECK_COMPUTER), Qt::LeftButton, {},
                          QPoint(5, 10));
        Click(modal, IDOK);
        Type(modal, CPersonalInfoDlg::IDC_COMPUTER, "KIMPC");
        QTest::mouseClick(GetDlgItem(modal, CPersonalInfoDlg::IDC_CHECK_IP), Qt::LeftButton, {},
                          QPoint(5, 10));
        // The IP field is cleared on purpose so that Ok, with the IP row on, asks for the IP
        // address.
        Type(modal, CPersonalInfoDlg::IDC_IPADDRESS, "");
        Click(modal, IDOK);
        Type(modal, CPersonalInfoDlg::IDC_IPADDRESS, "10.0.0.7");
        QTest::mouseClick(GetDlgItem(modal, CPersonalInfoDlg::IDC_CHECK_EMAIL), Qt::LeftButton, {},
                          QPoint(5, 10));
        // E-mail switched on with no text raises the fourth refusal, and the editor stays shown.
        Click(modal, IDOK);
        ASSERT_TRUE(modal->isVisible());
        Type(modal, CPersonalInfoDlg::IDC_EMAIL, "kim@example.org");
        Click(modal, IDOK);
    }});
    EXPECT_EQ(editor.DoModal(), IDOK);
    *driver = nullptr;
    std::vector<std::string> asked;
    for (const auto& question : m_prompt.Questions())
        asked.push_back(question.text);
    EXPECT_EQ(asked, (std::vector<std::string>{"Input address.", "Input computer name.", "Input IP address.",
                                               "Input E-mail address."}));
    const ADDRPERSON person = editor.GetPerson();
    EXPECT_EQ(person.GetName(), "Kim");
    EXPECT_EQ(person.GetComputer(), "KIMPC");
    EXPECT_EQ(person.GetIP(), "10.0.0.7");
    EXPECT_EQ(person.GetEmail(), "kim@example.org");
    // Computer stays the default way of sending, since it was on when the other rows were switched
    // on.
    EXPECT_EQ(person.sendKind, kSendByComputer);
    EXPECT_EQ(person.checkComputer + person.checkIP + person.checkEmail, 3);
}

// Browse goes with the computer-name row and opens the computer finder; the
// computer chosen there fills the field.
TEST_F(AddressBookWindowTest, PersonEditorBrowseFillsTheComputerNameFromTheFinder)
{
    // Browse goes with the computer row, so it stays disabled until that row is on.
    CPersonalInfoDlg editor(&m_parent);
    QString finderCaption;
    auto driver = Drive({[&](QWidget* modal) {
                             EXPECT_FALSE(GetDlgItem(modal, CPersonalInfoDlg::IDC_BROWSE)->isEnabled());
                             QTest::mouseClick(GetDlgItem(modal, CPersonalInfoDlg::IDC_CHECK_COMPUTER),
                                               Qt::LeftButton, {}, QPoint(5, 10));
                             // Opens the finder and blocks; the second action below fills and
                             // closes the finder, and only then is the field read.
                             Click(modal, CPersonalInfoDlg::IDC_BROWSE);
                             EXPECT_EQ(GetDlgItemText(modal, CPersonalInfoDlg::IDC_COMPUTER), "ALPHA");
                             Click(modal, IDCANCEL);
                         },
                         [&](QWidget* modal) {
                             auto* finder = qobject_cast<CNetworkBrowseDlg*>(modal);
                             ASSERT_NE(finder, nullptr);
                             finderCaption = finder->windowTitle();
                             // The finder's tree is filled by hand with a workgroup and one
                             // computer under it, so the test does not depend on the network.
                             auto* workgroup = new QTreeWidgetItem({QStringLiteral("TEAM")});
                             finder->GetTree()->addTopLevelItem(workgroup);
                             auto* computer = new QTreeWidgetItem(workgroup, {QStringLiteral("ALPHA")});
                             finder->GetTree()->setCurrentItem(computer);
                             Click(modal, IDOK);
                         }});
    // The editor is cancelled, so only the finder's effect on the field is checked, never a saved
    // person.
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    *driver = nullptr;
    EXPECT_FALSE(finderCaption.isEmpty());
}

// Persons who share a name are told apart in the member chooser by their
// addresses, whether in the book or just made with New; other names stand
// alone.
TEST_F(AddressBookWindowTest, TheMemberChooserShowsTheAddressesOfPersonsWhoShareAName)
{
    CAddressBookFiles book;
    // Two Kims share a name and Lee will share one with the person made through New; Park shares
    // with no one.
    book.m_persons = {CAddressBookFiles::MakeBuddyPerson("Kim", "10.0.0.1"),
                      CAddressBookFiles::MakeBuddyPerson("Kim", "10.0.0.2"),
                      CAddressBookFiles::MakeBuddyPerson("Lee", "10.0.0.3"),
                      CAddressBookFiles::MakeBuddyPerson("Park", "10.0.0.4")};
    ASSERT_TRUE(book.Save());
    const auto texts = [](QWidget* chooser, int id) {
        std::vector<std::string> shown;
        auto* list = GetDlgItemAs<QListWidget>(chooser, id);
        // A missing list gives an empty vector instead of a crash, so the comparison below fails
        // with a message.
        for (int i = 0; list && i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString());
        return shown;
    };
    // Order: book, group editor (name typed, then New), person editor for the new Lee, back to the
    // group editor to press Add, the chooser, then Ok in the group editor and Ok in the book.
    auto driver = Drive({Press(CAddressBookDlg::IDC_ADD_GROUP),
                         [](QWidget* editor) {
                             Type(editor, CGroupInfoDlg::IDC_GROUP_NAME, "Pair");
                             Click(editor, CGroupInfoDlg::IDC_NEW);
                         },
                         FillPerson("Lee", "", "10.0.0.9", ""), Press(CGroupInfoDlg::IDC_ADD),
                         [&](QWidget* chooser) {
                             // Only names shared by more than one person carry an address, so
                             // "Park" is shown bare.
                             EXPECT_EQ(texts(chooser, CSelectPersonDlg::IDC_CANDIDATES),
                                       (std::vector<std::string>{"Kim (10.0.0.1)", "Kim (10.0.0.2)",
                                                                 "Lee (10.0.0.3)", "Park"}));
                             EXPECT_EQ(texts(chooser, CSelectPersonDlg::IDC_MEMBERS),
                                       std::vector<std::string>{"Lee (10.0.0.9)"});
                             // The chooser action is called directly inside this turn, with the
                             // same window.
                             ChooseMembers({"Kim (10.0.0.2)"})(chooser);
                         },
                         Press(IDOK), Press(IDOK)});
    CAddressBookDlg dialog(&m_parent);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    *driver = nullptr;
    // The members in the order they were added.
    EXPECT_EQ(GroupsOnDisk(), "Pair=Lee:4,Kim:1");
    // No message box comes up in this whole session.
    EXPECT_TRUE(m_prompt.Questions().empty());
}

// A book that could not be read whole is never written over: the user is told
// so when it opens, and again on OK when changes were made.
TEST_F(AddressBookWindowTest, ABookReadInPartSaysAtOpenAndOnOkThatChangesAreNotSaved)
{
    CAddressBookFiles book;
    book.m_persons = {CAddressBookFiles::MakeBuddyPerson("Kim", "10.0.0.1")};
    ADDRMEMBER kim;
    kim.SetName("Kim");
    book.m_groups = {{"Team", {kim}}};
    ASSERT_TRUE(book.Save());
    // The group file cannot be read; the persons can.
    const CString path = CAddressBookFiles::GetGroupPath("Team");
    // The saved bytes are kept both to be damaged and to compare against after each case.
    std::string bytes;
    {
        std::ifstream in(path.c_str(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The size check keeps the write at index 8 inside the file.
    ASSERT_GT(bytes.size(), 8u);
    bytes[8] = 9; // the file claims more records than it holds
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;

    const CString atOpen = "The address book could not be read whole. Changes made here cannot be saved.";
    const CString atOk = "The address book could not be read whole, so the changes were not saved.";
    const struct
    {
        const char* what;
        std::vector<Action> actions;
        std::vector<CString> told;
    } cases[] = {
        {"a person added",
         {Press(CAddressBookDlg::IDC_ADD_PERSON), FillPerson("Lee", "", "10.0.0.2", ""), Press(IDOK)},
         {atOpen, atOk}},
        {"nothing changed", {Then({SelectRow("Kim"), Press(IDOK)})}, {atOpen}},
    };
    // Both cases open the same damaged files; the check at the end makes sure neither case writes
    // over them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t asked = m_prompt.Questions().size();
        // Catches the file layer's own message box about the read error, so it does not block the
        // test.
        MessageBoxCapture fileErrors; // the read error, as the files report it
        auto driver = Drive(c.actions);
        CAddressBookDlg dialog(&m_parent);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        *driver = nullptr;
        std::vector<CString> told;
        // Only the questions this case added are collected, in the order they were asked.
        for (std::size_t i = asked; i < m_prompt.Questions().size(); ++i)
            told.push_back(m_prompt.Questions()[i].text);
        EXPECT_EQ(told, c.told);
        std::ifstream in(path.c_str(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << "the file is left as it was";
    }
}

// The IP row is the four-field IP control. Ok refuses an address typed only
// in part, with the row on or off, instead of storing another address or
// none; a blank control with the row off stores no address.
TEST_F(AddressBookWindowTest, PersonEditorRefusesAHalfTypedAddress)
{
    const struct
    {
        bool ipRow;
        const char* typed;
        bool refused;
        const char* stored;
    } cases[] = {
        {true, "10.0", true, ""}, {false, "10.0.5", true, ""}, {true, "10.0.0.9", false, "10.0.0.9"},
        {false, "", false, ""},   {true, "", true, ""},        {false, "192.168.1.2", false, "192.168.1.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Only a refusal raises a message box, so only those cases queue an answer for it.
        if (c.refused)
            m_prompt.AnswerBox(IDOK);
        CPersonalInfoDlg editor(&m_parent);
        // The preset address must show in the control; TypeAddress then clears every field, so
        // none of it stays.
        editor.SetIPAddress("10.1.1.1");
        bool refused = false;
        auto driver = Drive({[&](QWidget* modal) {
            auto* address = GetDlgItemAs<CIPAddressCtrl>(modal, CPersonalInfoDlg::IDC_IPADDRESS);
            ASSERT_NE(address, nullptr);
            EXPECT_EQ(address->GetAddress(), "10.1.1.1");
            Type(modal, CPersonalInfoDlg::IDC_NAME, "Lee");
            // E-mail gives the person an address, so the only refusal left for Ok to raise is the
            // IP one.
            Click(modal, CPersonalInfoDlg::IDC_CHECK_EMAIL);
            Type(modal, CPersonalInfoDlg::IDC_EMAIL, "lee@example.org");
            // Typed with the row on; then the row is switched off again unless it stays.
            QWidget* ipRow = GetDlgItem(modal, CPersonalInfoDlg::IDC_CHECK_IP);
            // The row is switched on before typing, since the IP fields follow the row's check
            // box.
            QTest::mouseClick(ipRow, Qt::LeftButton, {}, QPoint(5, 10));
            TypeAddress(address, c.typed);
            if (!c.ipRow)
                QTest::mouseClick(ipRow, Qt::LeftButton, {}, QPoint(5, 10));
            const std::size_t asked = m_prompt.Questions().size();
            Click(modal, IDOK);
            // A refusal shows only as a new question; without one, Ok closes the editor.
            refused = m_prompt.Questions().size() > asked;
            if (refused) {
                EXPECT_EQ(m_prompt.Questions().back().text, "Input IP address.");
                EXPECT_TRUE(modal->isVisible());
                // Cancel closes a refused editor, so DoModal returns IDCANCEL for exactly the
                // refused cases.
                Click(modal, IDCANCEL);
            }
        }});
        const int result = editor.DoModal();
        *driver = nullptr;
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(result, c.refused ? IDCANCEL : IDOK);
        if (!c.refused) {
            EXPECT_EQ(editor.GetPerson().GetIP(), c.stored);
        }
    }
}

// The chooser's buttons between its lists are arrow pictures, pointing the way
// they move persons, and a click on one moves the selected persons.
TEST_F(AddressBookWindowTest, TheMemberChooserMovesWithArrowPictures)
{
    CSelectPersonDlg chooser;
    ADDRMEMBER kim;
    kim.SetName("Kim");
    chooser.m_candidates = {kim};
    // Made modeless and shown so that the buttons can be grabbed as images and clicked without a
    // blocking DoModal.
    ASSERT_TRUE(chooser.CreateModeless());
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    SaveArtifact(chooser, "select_person_arrows");

    // An arrow is tall at its head and thin at its shaft: which way it points
    // shows in how much dark ink stands in the columns a third and two thirds
    // across the ink. Its head is on the side of the taller column.
    enum class Points
    {
        Nowhere,
        Left,
        Right
    };
    const auto pointing = [](QWidget* button) {
        const QImage image = button->grab().toImage();
        std::vector<int> heights(image.width(), 0);
        // Counts, for each pixel column, the pixels darker than gray level 100.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                heights[x] += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (heights[x] > 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        // The ink must span at least 6 columns, or there is no shaft to measure.
        if (first < 0 || last - first < 6)
            return Points::Nowhere;
        // Example: ink from x=4 to x=22 measures x=10 and x=16; heights 3 and 9 mean the head is
        // on the right, and equal heights give Nowhere.
        const int third = heights[first + (last - first) / 3];
        const int twoThirds = heights[first + 2 * (last - first) / 3];
        return twoThirds > third ? Points::Right : third > twoThirds ? Points::Left : Points::Nowhere;
    };
    auto* toRight = GetDlgItemAs<QPushButton>(&chooser, CSelectPersonDlg::IDC_TO_RIGHT);
    auto* toLeft = GetDlgItemAs<QPushButton>(&chooser, CSelectPersonDlg::IDC_TO_LEFT);
    ASSERT_NE(toRight, nullptr);
    ASSERT_NE(toLeft, nullptr);
    // The buttons carry pictures only, with no text.
    EXPECT_TRUE(toRight->text().isEmpty());
    EXPECT_TRUE(toLeft->text().isEmpty());
    EXPECT_EQ(pointing(toRight), Points::Right) << "the arrow to the group points right";
    EXPECT_EQ(pointing(toLeft), Points::Left) << "the arrow back points left";

    auto* candidates = GetDlgItemAs<QListWidget>(&chooser, CSelectPersonDlg::IDC_CANDIDATES);
    auto* members = GetDlgItemAs<QListWidget>(&chooser, CSelectPersonDlg::IDC_MEMBERS);
    // The selected person moves with one click each way, and the lists' counts show where it went.
    candidates->item(0)->setSelected(true);
    QTest::mouseClick(toRight, Qt::LeftButton);
    EXPECT_EQ(candidates->count(), 0);
    ASSERT_EQ(members->count(), 1);
    members->item(0)->setSelected(true);
    QTest::mouseClick(toLeft, Qt::LeftButton);
    EXPECT_EQ(members->count(), 0);
    EXPECT_EQ(candidates->count(), 1);
    chooser.DestroyWindow();
}

// The book's list keeps every column inside its own width: the longer texts
// give up width, and the IP address column shows its addresses whole.
TEST_F(AddressBookWindowTest, TheListKeepsEveryColumnInViewAndTheAddressesWhole)
{
    {
        // The files are saved inside this block, so the dialog opens on what is already on disk.
        CAddressBookFiles book;
        ADDRPERSON kim = CAddressBookFiles::MakeBuddyPerson("Kim Minsu", "192.168.100.200");
        kim.SetEmail("kim.minsu@example-trading.co.kr");
        kim.SetComputer("ACCOUNTING-PC-07");
        book.m_persons.push_back(kim);
        book.m_persons.push_back(CAddressBookFiles::MakeBuddyPerson("Lee", "127.0.0.1"));
        ASSERT_TRUE(book.Save());
    }
    // A single action, so OnNextModal is used directly and no driver needs clearing.
    OnNextModal([](QWidget* window) {
        using namespace FittedColumns;
        auto* list = GetDlgItemAs<CListCtrlEx>(window, CAddressBookDlg::IDC_LIST);
        ASSERT_NE(list, nullptr);
        // Processes pending events so that column widths are set before they are measured.
        QCoreApplication::processEvents();
        EXPECT_TRUE(WithinViewport(list));
        // The IP address is the last column.
        const int address = list->columnCount() - 1;
        EXPECT_GE(list->columnWidth(address), Natural(list, address));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < list->columnCount(); ++column)
                if (!list->topLevelItem(row)->text(column).isEmpty()) {
                    // Each non-empty cell must show more than 20 by InkInCell; the empty ones are
                    // skipped.
                    EXPECT_GT(InkInCell(list, row, column), 20) << row << " " << column;
                }
        SaveArtifact(*window, "address_book_columns");
        QTest::mouseClick(GetDlgItem(window, IDCANCEL), Qt::LeftButton);
    });
    CAddressBookDlg book(&m_parent);
    EXPECT_EQ(book.DoModal(), IDCANCEL);
}

// The boxes show names sorted, but the members come back in the order they
// came: the group's own first, then those moved in, in the order of moving;
// the one moved last is the one the group editor selects.
TEST_F(AddressBookWindowTest, TheMemberChooserKeepsMembersInTheOrderTheyCame)
{
    // Builds a member with a given name and index into the persons.
    const auto member = [](const char* name, int index) {
        ADDRMEMBER record;
        record.SetName(name);
        record.personIndex = index;
        return record;
    };
    const auto names = [](const std::vector<ADDRMEMBER>& records) {
        std::vector<std::string> texts;
        for (const ADDRMEMBER& record : records)
            texts.push_back(record.GetName().c_str());
        return texts;
    };
    CSelectPersonDlg chooser;
    // Zed is already a member; the three candidates come in as Bob, Ann, Cy, not in name order.
    chooser.m_members = {member("Zed", 0)};
    chooser.m_candidates = {member("Bob", 1), member("Ann", 2), member("Cy", 3)};
    ASSERT_TRUE(chooser.CreateModeless());
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    auto* left = GetDlgItemAs<QListWidget>(&chooser, CSelectPersonDlg::IDC_CANDIDATES);
    auto* right = GetDlgItemAs<QListWidget>(&chooser, CSelectPersonDlg::IDC_MEMBERS);
    // Cy moves first, then Ann, each alone, since the selection is cleared before each move.
    for (const char* name : {"Cy", "Ann"}) {
        left->clearSelection();
        left->findItems(name, Qt::MatchExactly).front()->setSelected(true);
        Click(&chooser, CSelectPersonDlg::IDC_TO_RIGHT);
    }
    // Bob comes in and goes back out again.
    left->findItems("Bob", Qt::MatchExactly).front()->setSelected(true);
    Click(&chooser, CSelectPersonDlg::IDC_TO_RIGHT);
    right->clearSelection();
    right->findItems("Bob", Qt::MatchExactly).front()->setSelected(true);
    Click(&chooser, CSelectPersonDlg::IDC_TO_LEFT);
    std::vector<std::string> shown;
    for (int row = 0; row < right->count(); ++row)
        shown.push_back(right->item(row)->text().toStdString());
    // The box shows the members sorted by name, not in the order they came.
    EXPECT_EQ(shown, (std::vector<std::string>{"Ann", "Cy", "Zed"}));
    SaveArtifact(chooser, "select_person_order");
    Click(&chooser, IDOK);
    // The result keeps the group's own member first, then the moved ones in the order they moved;
    // Bob, moved back out, is gone.
    EXPECT_EQ(names(chooser.m_members), (std::vector<std::string>{"Zed", "Cy", "Ann"}));
    // Index 2 is Ann's place in m_members, the one moved in last.
    EXPECT_EQ(chooser.m_nLastAdded, 2);
    EXPECT_EQ(names(chooser.m_candidates), std::vector<std::string>{"Bob"});
    chooser.DestroyWindow();
}

// The person editor heads its first section "Name" and labels the name field
// "Full name", as the address rows are headed "Address".
TEST_F(AddressBookWindowTest, PersonEditorLabelsTheNameFieldFullName)
{
    // Made modeless with no parent and destroyed at the end, since only the labels are read.
    CPersonalInfoDlg editor;
    ASSERT_TRUE(editor.CreateModeless());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(GetDlgItemText(&editor, CPersonalInfoDlg::IDC_NAME_LABEL), "Name");
    EXPECT_EQ(GetDlgItemText(&editor, CPersonalInfoDlg::IDC_FULL_NAME_LABEL), "Full name");
    QWidget* label = GetDlgItem(&editor, CPersonalInfoDlg::IDC_FULL_NAME_LABEL);
    QWidget* name = GetDlgItem(&editor, CPersonalInfoDlg::IDC_NAME);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(name, nullptr);
    // Label and field share one vertical center, so the label sits on the same line as the field.
    EXPECT_EQ(label->geometry().center().y(), name->geometry().center().y()) << "beside the name field";
    SaveArtifact(editor, "person_editor_labels");
    editor.DestroyWindow();
}
