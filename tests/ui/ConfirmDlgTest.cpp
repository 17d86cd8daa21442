/*
 * Tests a confirm-list dialog built over fake skin settings and a fake owner that supplies the
 * send window's rectangle. Each test creates the dialog with a preset frame rectangle, then
 * exercises its sorted rows, its docking against the send window's edges, and its keys and close
 * button. The dialog is held in a QPointer, so TearDown's delete is a no-op once the dialog is
 * already gone.
 */
#include "Artifacts.h"

#include "app/ConfirmDlg.h"
#include "controls/ResizingDlg.h"
#include "platform/ui/ControlId.h"
#include "tests/support/FakeSkinSettings.h"
#include "tests/support/FakeWindowPlacement.h"
#include "tests/support/ProgramDirFixture.h"

#include <QListWidget>
#include <QPointer>
#include <QTest>

// A confirm window beside a send window that stands at 240,100 - 650,300.
class ConfirmDlgTest : public ProgramDirFixture
{
protected:
    // The frame rectangle is set before Create; 240,50 - 650,100 ends exactly at the send window's
    // top edge of 100.
    void SetUp() override
    {
        m_dlg = new CConfirmDlg(&m_settings, &m_owner);
        m_dlg->SetFrameRect(CRect(240, 50, 650, 100), FALSE);
        ASSERT_TRUE(m_dlg->Create());
    }
    void TearDown() override { delete m_dlg; }

    // Reads the rows in display order, so the tests can check sorting.
    std::vector<CString> Rows() const
    {
        std::vector<CString> rows;
        for (int i = 0; i < m_dlg->GetItemCount(); ++i)
            rows.push_back(m_dlg->GetItemText(i));
        return rows;
    }

    CFakeSkinSettings m_settings;
    CFakeWindowPlacement m_owner;
    QPointer<CConfirmDlg> m_dlg;
};

// The list keeps a 10-pixel inset: in the 410 x 50 frame from SetUp it is 390 x 30, and after a
// resize to 300 x 120 it is 280 x 100.
TEST_F(ConfirmDlgTest, ReceiptRowsStaySortedAndClearEmptiesThem)
{
    EXPECT_EQ(GetWindowText(m_dlg), "Confirm List");
    QWidget* list = GetDlgItem(m_dlg, CConfirmDlg::IDC_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 390, 30));

    m_dlg->AddItem("-- Confirm message window -- ", CConfirmDlg::kTitleImage);
    m_dlg->AddItem("zoe has got the message. (09: 15: 02)", CConfirmDlg::kReceiptImage);
    m_dlg->AddItem("adam has got the message. (09: 15: 03)", CConfirmDlg::kReceiptImage);
    // adam arrived after zoe yet is listed before zoe, after the title row.
    EXPECT_EQ(Rows(),
              (std::vector<CString>{"-- Confirm message window -- ", "adam has got the message. (09: 15: 03)",
                                    "zoe has got the message. (09: 15: 02)"}))
        << "rows in text order, not arrival order";
    EXPECT_FALSE(m_dlg->GetList()->item(1)->icon().isNull());
    SaveArtifact(*m_dlg, "confirm_list");

    m_dlg->ClearList();
    EXPECT_EQ(m_dlg->GetItemCount(), 0);

    // Rows sort as people read them, whatever the case of a name.
    for (const char* name : {"Zed", "bob", "Adam", "zoe", "Bob"})
        m_dlg->AddItem(CString(name) + " has got the message. (09: 15: 02)", CConfirmDlg::kReceiptImage);
    // Each row's first word is the name. The expected order compares letters without case and puts
    // Bob before bob when only the case differs.
    std::vector<CString> names;
    for (const CString& row : Rows())
        names.push_back(row.Left(row.Find(' ')));
    EXPECT_EQ(names, (std::vector<CString>{"Adam", "Bob", "bob", "Zed", "zoe"}));
    m_dlg->ClearList();

    // The list follows the window's size.
    m_dlg->resize(300, 120);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 280, 100));
}

// Each case drops a 200 x 60 dialog near the send window. Gaps of 8, 5 and 9 pixels, or an overlap
// of 10, snap it flush to the left, right or top edge. A gap of 11, any place below, or a place
// wholly above and to the left leaves it undocked where it was dropped.
TEST_F(ConfirmDlgTest, DocksToTheLeftRightAndTopEdgesButNotBelow)
{
    const CRect o = m_owner.GetSendWindowRect();
    struct Case
    {
        const char* where;
        QPoint dropped;
        bool docked;
        QPoint expected;
    };
    const int w = 200;
    const int h = 60;
    const Case cases[] = {
        {"left, 8 pixels apart", {o.left - w - 8, o.top + 20}, true, {o.left - w, o.top + 20}},
        {"left, overlapping by 10", {o.left - w + 10, o.top + 20}, true, {o.left - w, o.top + 20}},
        {"right, 5 pixels apart", {o.right + 5, o.top + 30}, true, {o.right, o.top + 30}},
        {"above, 9 pixels apart", {o.left + 40, o.top - h - 9}, true, {o.left + 40, o.top - h}},
        {"below, 3 pixels apart", {o.left + 40, o.bottom + 3}, false, {o.left + 40, o.bottom + 3}},
        {"left, 11 pixels apart", {o.left - w - 11, o.top + 20}, false, {o.left - w - 11, o.top + 20}},
        {"left, but wholly above", {o.left - w - 2, o.top - h - 40}, false, {o.left - w - 2, o.top - h - 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        m_dlg->MoveWindow(c.dropped.x(), c.dropped.y(), w, h);
        // Docking is checked only after Reposition, which snaps the position and sets both the
        // docked state and the frame rectangle checked below.
        m_dlg->Reposition();
        EXPECT_EQ(m_dlg->IsDocked(), c.docked ? TRUE : FALSE);
        EXPECT_EQ(m_dlg->pos(), c.expected);
        EXPECT_EQ(m_dlg->GetFrameRect(),
                  CRect(c.expected.x(), c.expected.y(), c.expected.x() + w, c.expected.y() + h));
    }
}

// The dialog starts 60 pixels left of the send window; a 54-pixel drag leaves a 6-pixel gap, which
// is inside the snap distance, so on release its right edge lands on the send window's left edge.
TEST_F(ConfirmDlgTest, DraggingNextToTheSendWindowSnapsFlush)
{
    const CRect o = m_owner.GetSendWindowRect();
    m_dlg->MoveWindow(o.left - 200 - 60, o.top + 20, 200, 60);
    // Drag by the body 54 pixels to the right: 6 pixels short of the edge.
    QTest::mousePress(m_dlg, Qt::LeftButton, {}, QPoint(100, 30));
    QTest::mouseMove(m_dlg, QPoint(154, 30));
    QTest::mouseRelease(m_dlg, Qt::LeftButton, {}, QPoint(154, 30));
    EXPECT_TRUE(m_dlg->IsDocked());
    EXPECT_EQ(m_dlg->GetWindowRect().right, o.left);
}

// Escape, Return and Space are sent both to the dialog and to its list; none of them may close it
// or remove the row. Only the close button hides it, and it makes one ShowConfirmWindow 0 call on
// the owner.
TEST_F(ConfirmDlgTest, EscapeEnterAndSpaceDoNothingAndCloseHides)
{
    m_dlg->AddItem("row", CConfirmDlg::kReceiptImage);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(m_dlg, key);
        QTest::keyClick(m_dlg->GetList(), key);
    }
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->GetItemCount(), 1);

    ASSERT_NE(m_dlg->GetCloseButton(), nullptr);
    QTest::mouseClick(m_dlg->GetCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_owner.m_calls, std::vector<CString>{"ShowConfirmWindow 0"});
}
