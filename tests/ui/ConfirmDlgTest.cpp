#include "Artifacts.h"
#include "SendWindowFixture.h"

#include "app/ConfirmDlg.h"
#include "controls/ResizingDlg.h"
#include "platform/ui/ControlId.h"

#include <QListWidget>
#include <QPointer>
#include <QTest>

// A confirm window beside a send window (which stands at 240,100 - 650,300).
class ConfirmDlgTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<CTestWspDlg>();
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
        m_dlg = new CConfirmDlg(m_owner.get());
        m_dlg->SetFrameRect(CRect(240, 50, 650, 100), FALSE);
        ASSERT_TRUE(m_dlg->Create());
    }
    void TearDown() override
    {
        delete m_dlg;
        m_owner->FinishTransition();
        m_owner.reset();
    }

    std::vector<CString> Rows() const
    {
        std::vector<CString> rows;
        for (int i = 0; i < m_dlg->GetItemCount(); ++i)
            rows.push_back(m_dlg->GetItemText(i));
        return rows;
    }

    std::unique_ptr<CTestWspDlg> m_owner;
    QPointer<CConfirmDlg> m_dlg;
};

TEST_F(ConfirmDlgTest, ReceiptRowsStaySortedAndClearEmptiesThem)
{
    EXPECT_EQ(GetWindowText(m_dlg), "Confirm List");
    QWidget* list = GetDlgItem(m_dlg, CConfirmDlg::IDC_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 390, 30));

    m_dlg->AddItem("-- Confirm message window -- ", CConfirmDlg::kTitleImage);
    m_dlg->AddItem("zoe has got the message. (09: 15: 02)", CConfirmDlg::kReceiptImage);
    m_dlg->AddItem("adam has got the message. (09: 15: 03)", CConfirmDlg::kReceiptImage);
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
    std::vector<CString> names;
    for (const CString& row : Rows())
        names.push_back(row.Left(row.Find(' ')));
    EXPECT_EQ(names, (std::vector<CString>{"Adam", "Bob", "bob", "Zed", "zoe"}));
    m_dlg->ClearList();

    // The list follows the window's size.
    m_dlg->resize(300, 120);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 280, 100));
}

TEST_F(ConfirmDlgTest, DocksToTheLeftRightAndTopEdgesButNotBelow)
{
    const CRect o = m_owner->GetWindowRect();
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
        m_dlg->Reposition();
        EXPECT_EQ(m_dlg->IsDocked(), c.docked ? TRUE : FALSE);
        EXPECT_EQ(m_dlg->pos(), c.expected);
        EXPECT_EQ(m_dlg->GetFrameRect(),
                  CRect(c.expected.x(), c.expected.y(), c.expected.x() + w, c.expected.y() + h));
    }
}

TEST_F(ConfirmDlgTest, DraggingNextToTheSendWindowSnapsFlush)
{
    const CRect o = m_owner->GetWindowRect();
    m_dlg->MoveWindow(o.left - 200 - 60, o.top + 20, 200, 60);
    // Drag by the body 54 pixels to the right: 6 pixels short of the edge.
    QTest::mousePress(m_dlg, Qt::LeftButton, {}, QPoint(100, 30));
    QTest::mouseMove(m_dlg, QPoint(154, 30));
    QTest::mouseRelease(m_dlg, Qt::LeftButton, {}, QPoint(154, 30));
    EXPECT_TRUE(m_dlg->IsDocked());
    EXPECT_EQ(m_dlg->GetWindowRect().right, o.left);
}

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
    EXPECT_FALSE(m_owner->IsConfirmVisible());
}

// The send window's own confirm window, as the program makes it.
TEST_F(ConfirmDlgTest, TheSendWindowsConfirmWindowStartsDockedUnderItsTitleRow)
{
    CConfirmDlg* own = m_owner->GetConfirmDlg();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsDocked());
    EXPECT_EQ(own->GetFrameRect(), CRect(240, 50, 650, 100));
    ASSERT_EQ(own->GetItemCount(), 1);
    EXPECT_EQ(own->GetItemText(0), "-- Confirm message window -- ");
    EXPECT_EQ(own->GetList()->item(0)->textAlignment(), int(Qt::AlignCenter));
    own->AddItem("Lee has got the message. (09: 15: 02)", CConfirmDlg::kReceiptImage);
    EXPECT_EQ(own->GetList()->item(1)->textAlignment(), int(Qt::AlignCenter));

    // The text of a row stands in the middle of the list: its first and
    // last dark pixels are about as far from the two edges.
    SaveArtifact(*own, "confirm_list_of_the_send_window");
    QListWidget* list = own->GetList();
    const QImage rows = own->grab(list->geometry()).toImage();
    const int y = list->visualItemRect(list->item(0)).center().y() + list->viewport()->y();
    int first = -1;
    int last = -1;
    for (int x = 20; x < rows.width(); ++x) {
        if (qGray(rows.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    ASSERT_GE(first, 0);
    EXPECT_LT(std::abs((first - 20) - (rows.width() - 1 - last)), 40) << first << " " << last;
}

TEST_F(ConfirmDlgTest, ADockedConfirmWindowFollowsTheDraggedSendWindowAndAnUndockedOneStays)
{
    CConfirmDlg* own = m_owner->GetConfirmDlg();
    ASSERT_NE(own, nullptr);
    const auto dragSendWindow = [&](QPoint by) {
        const QPoint start = m_owner->pos();
        QTest::mousePress(m_owner.get(), Qt::LeftButton, {}, QPoint(250, 120));
        QTest::mouseMove(m_owner.get(), QPoint(250, 120) + by);
        QTest::mouseRelease(m_owner.get(), Qt::LeftButton, {}, QPoint(250, 120) + by);
        ASSERT_TRUE(WaitFor([&] { return m_owner->pos() == start + by; }));
    };

    const QPoint docked = own->pos();
    dragSendWindow({40, 30});
    EXPECT_EQ(own->pos(), docked + QPoint(40, 30));
    EXPECT_EQ(own->GetFrameRect().TopLeft(), CPoint(docked.x() + 40, docked.y() + 30));
    EXPECT_TRUE(own->IsDocked());

    // Put aside by the user, it stays where it is.
    own->MoveWindow(20, 500, 300, 60);
    own->Reposition();
    EXPECT_FALSE(own->IsDocked());
    dragSendWindow({-30, 10});
    EXPECT_EQ(own->pos(), QPoint(20, 500));

    // Moved flush against the send window's left edge without recording it,
    // it records its place (docked) as soon as a drag of the send window starts.
    const CRect o = m_owner->GetWindowRect();
    own->MoveWindow(o.left - 300, o.top + 10, 300, 60);
    EXPECT_FALSE(own->IsDocked());
    dragSendWindow({10, 0});
    EXPECT_TRUE(own->IsDocked());
    EXPECT_EQ(own->pos(), QPoint(o.left - 300 + 10, o.top + 10));
}

TEST_F(ConfirmDlgTest, AlwaysOnTopAndASecondStartActOnTheConfirmWindowItself)
{
    CConfirmDlg* own = m_owner->GetConfirmDlg();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_owner->SetConfirmOnTop(TRUE);
    EXPECT_TRUE(own->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(own->isVisible()) << "changing the stacking does not hide it";
    m_owner->SetConfirmOnTop(FALSE);
    EXPECT_FALSE(own->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Hidden, it comes back with the send window when a second copy starts.
    m_owner->ShowConfirmWindow(FALSE);
    EXPECT_FALSE(own->isVisible());
    m_owner->SendUserMessage(WM_WSP_BRING_TO_FRONT);
    EXPECT_TRUE(own->isVisible());
    EXPECT_TRUE(m_owner->IsConfirmVisible());

    // Stored as on top, it starts on top.
    m_owner.reset();
    WriteSettings({{{"AlwaysOnTop", "Confirm"}, "1"}});
    m_owner = std::make_unique<CTestWspDlg>();
    ASSERT_TRUE(m_owner->CreateModeless());
    m_owner->FinishTransition();
    ASSERT_NE(m_owner->GetConfirmDlg(), nullptr);
    EXPECT_TRUE(m_owner->GetConfirmDlg()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
