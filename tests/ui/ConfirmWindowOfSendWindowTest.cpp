#include "Artifacts.h"
#include "SendWindowFixture.h"

#include "app/ConfirmDlg.h"
#include "controls/ResizingDlg.h"
#include "platform/ui/ControlId.h"

#include <QListWidget>
#include <QPointer>
#include <QTest>

// The send window's own confirm window, as the program makes it, docked
// under the send window's title row (the send window stands at 240,100 -
// 650,300).
class ConfirmWindowOfSendWindowTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<CTestWspDlg>();
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
    }
    void TearDown() override
    {
        m_owner->FinishTransition();
        m_owner.reset();
    }

    std::unique_ptr<CTestWspDlg> m_owner;
};

TEST_F(ConfirmWindowOfSendWindowTest, TheSendWindowsConfirmWindowStartsDockedUnderItsTitleRow)
{
    CConfirmDlg* own = FindTopLevel<CConfirmDlg>();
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

TEST_F(ConfirmWindowOfSendWindowTest, ADockedConfirmWindowFollowsTheDraggedSendWindowAndAnUndockedOneStays)
{
    CConfirmDlg* own = FindTopLevel<CConfirmDlg>();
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

TEST_F(ConfirmWindowOfSendWindowTest, AlwaysOnTopAndASecondStartActOnTheConfirmWindowItself)
{
    CConfirmDlg* own = FindTopLevel<CConfirmDlg>();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_owner->GetArrangement().SetConfirmOnTop(TRUE);
    EXPECT_TRUE(own->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(own->isVisible()) << "changing the stacking does not hide it";
    m_owner->GetArrangement().SetConfirmOnTop(FALSE);
    EXPECT_FALSE(own->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Hidden, it comes back with the send window when a second copy starts.
    m_owner->GetArrangement().ShowConfirmWindow(FALSE);
    EXPECT_FALSE(own->isVisible());
    m_owner->SendUserMessage(WM_WSP_BRING_TO_FRONT);
    EXPECT_TRUE(own->isVisible());
    EXPECT_TRUE(m_owner->GetArrangement().IsConfirmVisible());

    // Stored as on top, it starts on top.
    m_owner.reset();
    WriteSettings({{{"AlwaysOnTop", "Confirm"}, "1"}});
    m_owner = std::make_unique<CTestWspDlg>();
    ASSERT_TRUE(m_owner->CreateModeless());
    m_owner->FinishTransition();
    ASSERT_NE(FindTopLevel<CConfirmDlg>(), nullptr);
    EXPECT_TRUE(FindTopLevel<CConfirmDlg>()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
