/*
 * Tests the message-box sheet, its received and sent pages, and the files behind them. The fixture
 * copies the default skin into a temporary home, points an environment variable and the current
 * directory there, and initialises the program directory, so every CMessageBoxFiles and sheet in a
 * test uses that copy. Tests store messages with CMessageBoxFiles, open a CMailBoxSheet, drive it
 * with clicks and keys, and compare the list, the text view and, through OnDisk, the files. Modal
 * runs use OnNextModal callbacks, which act inside DoModal and must end the dialog so that it
 * returns.
 */
#include "Artifacts.h"
#include "FocusCycle.h"
#include "ModalDriver.h"

#include "app/MailBoxPage.h"
#include "app/MailBoxSheet.h"
#include "app/ReceivedPage.h"
#include "app/SentPage.h"
#include "appcore/MessageBoxFiles.h"
#include "controls/NewButton.h"
#include "controls/XPageSheet.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every message of a box as "title:body", read back from its two files.
std::vector<std::string> OnDisk(CMessageBoxFiles::Box which)
{
    const CMessageBoxFiles box(which);
    std::vector<BOXRECORD> records;
    EXPECT_TRUE(box.ReadIndex(records));
    std::vector<std::string> messages;
    // Messages are read by their position in the index, so the result follows index order.
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        BOXRECORD record;
        CString body;
        EXPECT_TRUE(box.ReadMessage(i, record, body)) << "index record " << i << " has no text record";
        messages.push_back(record.GetTitle() + ":" + body);
    }
    return messages;
}

std::vector<std::string> Titles(const QTreeWidget* list)
{
    std::vector<std::string> titles;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        titles.push_back(list->topLevelItem(row)->text(1).toStdString());
    return titles;
}

void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    // Scrolls first so the row is inside the viewport; a click at the rect of an off-screen row
    // would miss it.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

void ClickTab(CXPageSheet* tabs, int index)
{
    // Clicks the centre of the tab's own rectangle, given in the strip's coordinates.
    const CRect rect = tabs->GetTab(index)->GetRect();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, rect.ToQRect().center());
}

} // namespace

// A program directory holding the default skin (the pages' buttons) and the
// message boxes.
class MailBoxTest : public ::testing::Test
{
protected:
    // m_home's initialiser reads m_homeDir, which works only because m_homeDir is declared, and so
    // built, before it.
    MailBoxTest() : m_home("TANDEMWISP_HOME", m_homeDir.Path().c_str())
    {
        // The skin is copied before the current directory changes and InitProgramDirectory runs,
        // so both find it in the new home.
        std::filesystem::copy(TW_DEFAULT_SKIN_DIR, m_homeDir.Path().c_str(),
                              std::filesystem::copy_options::recursive);
        m_cwd = std::make_unique<ScopedCurrentDir>(m_homeDir.Path());
        InitProgramDirectory();
    }

    // Stores messages first to first + count - 1 as "t<n>" with body "b<n>".
    static void Store(CMessageBoxFiles::Box which, const char* who, int first, int count, int capacity = 50)
    {
        CMessageBoxFiles box(which);
        // The seconds of each date are n % 60, which keeps them two digits; capacity is passed to
        // every Store call unchanged.
        for (int n = first; n < first + count; ++n)
            ASSERT_TRUE(box.Store(who, StringFormat("t%d", n), StringFormat("Tue,08 Dec 09:12:%02d", n % 60),
                                  StringFormat("b%d", n), capacity));
    }

    TempDir m_homeDir;
    ScopedEnv m_home;
    std::unique_ptr<ScopedCurrentDir> m_cwd;
};

TEST_F(MailBoxTest, ShowsBothBoxesOnTheirPagesWithTheNewestMessageSelected)
{
    CMessageBoxFiles received(CMessageBoxFiles::receivedBox);
    ASSERT_TRUE(received.Store("alice", "Lunch?", "Tue,08 Dec 09:12:05", "Shall we eat at noon?", 50));
    ASSERT_TRUE(received.Store("bob", "Build is green", "Tue,08 Dec 10:40:11",
                               "The nightly build passed.\r\nRelease notes are on the share.", 50));
    ASSERT_TRUE(received.Store("carol", "Meeting moved", "Tue,08 Dec 11:02:47",
                               "The design review moves to room 4 at 15:00.\r\nBring the printouts.", 50));
    CMessageBoxFiles sent(CMessageBoxFiles::sentBox);
    ASSERT_TRUE(sent.Store("alice", "Re:Lunch?", "Tue,08 Dec 09:13:30", "Yes, at noon.", 50));
    ASSERT_TRUE(sent.Store("-(GROUP)-", "Coffee", "Tue,08 Dec 14:00:02", "Coffee in the kitchen.", 50));

    // With no page argument the sheet opens on the received page, index 0.
    CMailBoxSheet sheet("Message-box", nullptr);
    ASSERT_TRUE(sheet.CreateModeless());
    EXPECT_EQ(GetWindowText(&sheet), "Message-box");
    CXPageSheet* tabs = sheet.GetTabs();
    ASSERT_EQ(tabs->GetTabCount(), 2);
    EXPECT_EQ(tabs->GetTab(0)->GetTitle(), "Received message");
    EXPECT_EQ(tabs->GetTab(1)->GetTitle(), "Sent message");
    EXPECT_EQ(sheet.GetActivePage(), sheet.GetReceivedPage());

    struct Page
    {
        CMailBoxPage* page;
        int listId;
        int textId;
        int deleteId;
        const char* firstColumn;
        std::vector<std::string> titles;
        const char* newestWho;
        const char* newestBody;
        const char* artifact;
    } pages[] = {
        {sheet.GetReceivedPage(),
         CReceivedPage::IDC_LIST,
         CReceivedPage::IDC_TEXT,
         CReceivedPage::IDC_DELETE,
         "From",
         {"Lunch?", "Build is green", "Meeting moved"},
         "carol",
         "The design review moves to room 4 at 15:00.\nBring the printouts.",
         "mailbox-received-page"},
        {sheet.GetSentPage(),
         CSentPage::IDC_LIST,
         CSentPage::IDC_TEXT,
         CSentPage::IDC_DELETE,
         "To",
         {"Re:Lunch?", "Coffee"},
         "-(GROUP)-",
         "Coffee in the kitchen.",
         "mailbox-sent-page"},
    };
    // For each page, its tab is clicked and the other page must hide. Stored bodies use \r\n, but
    // the text view is expected to show \n.
    for (int i = 0; i < 2; ++i) {
        const Page& p = pages[i];
        SCOPED_TRACE(p.firstColumn);
        ClickTab(tabs, i);
        ASSERT_EQ(sheet.GetActivePage(), p.page);
        EXPECT_TRUE(p.page->isVisible());
        EXPECT_FALSE(pages[1 - i].page->isVisible());
        QTreeWidget* list = p.page->GetList();
        EXPECT_EQ(GetDlgItem(p.page, p.listId), list);
        EXPECT_EQ(GetDlgItem(p.page, p.textId), p.page->GetTextView());
        ASSERT_NE(GetDlgItemAs<CNewButton>(p.page, p.deleteId), nullptr);
        ASSERT_NE(GetDlgItemAs<CNewButton>(p.page, IDOK), nullptr);
        EXPECT_EQ(list->headerItem()->text(0).toStdString(), p.firstColumn);
        EXPECT_EQ(list->headerItem()->text(1), "Title");
        EXPECT_EQ(list->headerItem()->text(2), "Date");
        EXPECT_EQ(Titles(list), p.titles);
        // The newest message is the last row, so the only selected row is the row count minus one.
        EXPECT_EQ(p.page->GetSelectedRows(), std::vector<int>{static_cast<int>(p.titles.size()) - 1});
        EXPECT_EQ(list->currentItem()->text(0).toStdString(), p.newestWho);
        EXPECT_EQ(p.page->GetTextView()->toPlainText().toStdString(), p.newestBody);
        SaveArtifact(sheet, p.artifact);
    }
    EXPECT_EQ(sheet.GetSentPage()->GetList()->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(MailBoxTest, ClickingAMessageShowsItsWholeBody)
{
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    // A 2500-character body with a marker at its end checks that the view isn't cut short. Coming
    // back to the empty body last checks that the previous text is cleared.
    const CString longBody = CString(2500, 'x') + "end";
    ASSERT_TRUE(box.Store("dan", "empty", "d", "", 50));
    ASSERT_TRUE(box.Store("dan", "long", "d", longBody, 50));
    ASSERT_TRUE(box.Store("dan", "short", "d", "short body", 50));

    CMailBoxSheet sheet("Message-box", nullptr);
    ASSERT_TRUE(sheet.CreateModeless());
    CMailBoxPage* page = sheet.GetReceivedPage();
    const struct
    {
        int row;
        CString body;
    } clicks[] = {{0, ""}, {1, longBody}, {2, "short body"}, {0, ""}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.row);
        ClickRow(page->GetList(), click.row);
        EXPECT_EQ(page->GetSelectedRows(), std::vector<int>{click.row});
        EXPECT_EQ(FromQString(page->GetTextView()->toPlainText()), click.body);
    }
    EXPECT_TRUE(page->GetTextView()->isReadOnly());
}

TEST_F(MailBoxTest, DeleteRemovesTheSelectedMessagesFromBothFilesAndSelectsTheNext)
{
    Store(CMessageBoxFiles::sentBox, "erin", 0, 5);
    Store(CMessageBoxFiles::receivedBox, "frank", 0, 2);

    // The third argument 1 opens the sheet on the sent page.
    CMailBoxSheet sheet("Message-box", nullptr, 1);
    ASSERT_TRUE(sheet.CreateModeless());
    CMailBoxPage* page = sheet.GetSentPage();
    ASSERT_EQ(sheet.GetActivePage(), page);
    QTreeWidget* list = page->GetList();

    // Two rows picked with the mouse, deleted with the Delete button.
    ClickRow(list, 1);
    // Control adds row 3 to the selection without dropping row 1.
    ClickRow(list, 3, Qt::ControlModifier);
    ASSERT_EQ(page->GetSelectedRows(), (std::vector<int>{1, 3}));
    QTest::mouseClick(GetDlgItem(page, CSentPage::IDC_DELETE), Qt::LeftButton);
    EXPECT_EQ(OnDisk(CMessageBoxFiles::sentBox), (std::vector<std::string>{"t0:b0", "t2:b2", "t4:b4"}));
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"t0", "t2", "t4"}));
    EXPECT_EQ(page->GetSelectedRows(), std::vector<int>{1}) << "the row at the first deleted place";
    EXPECT_EQ(page->GetTextView()->toPlainText(), "b2");

    // The newest with the Delete key: the new newest is selected.
    ClickRow(list, 2);
    // Deleting the last row selects the row before it, which is now the newest.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(OnDisk(CMessageBoxFiles::sentBox), (std::vector<std::string>{"t0:b0", "t2:b2"}));
    EXPECT_EQ(page->GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(page->GetTextView()->toPlainText(), "b2");

    // Everything: an empty list, nothing selected, empty files.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A in the list selects every row.
    ASSERT_EQ(page->GetSelectedRows(), (std::vector<int>{0, 1}));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(OnDisk(CMessageBoxFiles::sentBox).empty());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(page->GetSelectedRows().empty());
    EXPECT_TRUE(page->GetTextView()->toPlainText().isEmpty());
    SaveArtifact(sheet, "mailbox-sent-page-emptied");
    // Delete with nothing left does nothing.
    QTest::mouseClick(GetDlgItem(page, CSentPage::IDC_DELETE), Qt::LeftButton);

    // The other box is untouched.
    EXPECT_EQ(OnDisk(CMessageBoxFiles::receivedBox), (std::vector<std::string>{"t0:b0", "t1:b1"}));
    // Only the sent box was emptied; the received page still lists its two messages.
    EXPECT_EQ(sheet.GetReceivedPage()->GetList()->topLevelItemCount(), 2);
}

TEST_F(MailBoxTest, AFullBoxShowsItsLastFiftyMessagesNewestInView)
{
    // 51 messages are stored with capacity 50, so the oldest, t0, is dropped and the list holds t1
    // to t50.
    Store(CMessageBoxFiles::receivedBox, "gina", 0, 51);
    CMailBoxSheet sheet("Message-box", nullptr);
    ASSERT_TRUE(sheet.CreateModeless());
    QTreeWidget* list = sheet.GetReceivedPage()->GetList();
    ASSERT_EQ(list->topLevelItemCount(), 50);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "t1");
    EXPECT_EQ(list->topLevelItem(49)->text(1), "t50");
    EXPECT_EQ(sheet.GetReceivedPage()->GetSelectedRows(), std::vector<int>{49});
    EXPECT_EQ(sheet.GetReceivedPage()->GetTextView()->toPlainText(), "b50");
    const QRect newest = list->visualItemRect(list->topLevelItem(49));
    EXPECT_TRUE(list->viewport()->rect().contains(newest)) << "the newest row is scrolled into view";
}

TEST_F(MailBoxTest, OkAndEnterOnEitherPageCloseTheMessageBoxAndEscapeClosesIt)
{
    Store(CMessageBoxFiles::receivedBox, "hank", 0, 2);
    const struct
    {
        const char* what;
        int page;
        Qt::Key key; // Qt::Key_unknown: click Ok
        int result;
    } cases[] = {
        {"Ok, received", 0, Qt::Key_unknown, IDOK},        {"Ok, sent", 1, Qt::Key_unknown, IDOK},
        {"Enter, received", 0, Qt::Key_Return, IDOK},      {"keypad Enter, sent", 1, Qt::Key_Enter, IDOK},
        {"Escape, received", 0, Qt::Key_Escape, IDCANCEL}, {"Escape, sent", 1, Qt::Key_Escape, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMailBoxSheet sheet("Message-box", nullptr, c.page);
        // Runs once the sheet is modal, inside DoModal, so the click or key acts on the live
        // dialog.
        OnNextModal([&](QWidget* modal) {
            ASSERT_EQ(modal, &sheet);
            if (c.key == Qt::Key_unknown)
                QTest::mouseClick(GetDlgItem(sheet.GetActivePage(), IDOK), Qt::LeftButton);
            else
                QTest::keyClick(sheet.GetActivePage()->GetList(), c.key);
            if (sheet.isVisible()) // the key did nothing: close it for the next case
                sheet.EndDialog(-1);
        });
        // Escape is expected to give IDCANCEL, and OK, Return and keypad Enter IDOK, on either
        // page.
        EXPECT_EQ(sheet.DoModal(), c.result);
    }
    // Each case opened and closed the box, and the received file still holds its two messages.
    EXPECT_EQ(OnDisk(CMessageBoxFiles::receivedBox).size(), 2u) << "the message box never adds or drops";
}

// Tab walks the tab strip and every control of the page shown, and back to
// the strip; Shift+Tab walks the same circle backwards.
TEST_F(MailBoxTest, TabAndShiftTabWalkStripAndPageInACircle)
{
    Store(CMessageBoxFiles::receivedBox, "hank", 0, 2);
    Store(CMessageBoxFiles::sentBox, "ivy", 0, 2);
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        CMailBoxSheet sheet("Message-box", nullptr, page);
        std::vector<QWidget*> forward;
        std::vector<QWidget*> backward;
        std::vector<QWidget*> stops;
        OnNextModal([&](QWidget* modal) {
            EXPECT_EQ(modal, &sheet);
            // Focus moves only within the active window, so the sheet is activated before the
            // cycles are walked.
            sheet.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
            forward = FocusCycle(sheet.GetTabs());
            backward = FocusCycle(sheet.GetTabs(), true);
            stops = TabStops(&sheet);
            EXPECT_EQ(sheet.GetTabs()->GetCurSel(), page) << "Tab never changes the page";
            sheet.EndDialog(IDCANCEL);
        });
        sheet.DoModal();
        // The forward cycle must have at least three stops, and as many stops as TabStops lists,
        // all covered.
        ASSERT_GE(forward.size(), 3u);
        EXPECT_TRUE(Covers(forward, stops));
        EXPECT_EQ(forward.size(), stops.size());
        // The first stop is the strip, and the next one lies inside the page that is shown.
        EXPECT_TRUE(sheet.GetTabs()->GetPage(page)->isAncestorOf(forward[1]));
        // Both cycles start at the strip; reversing the rest of the backward walk must give the
        // forward order.
        std::reverse(backward.begin() + 1, backward.end());
        EXPECT_EQ(backward, forward);
    }
}
