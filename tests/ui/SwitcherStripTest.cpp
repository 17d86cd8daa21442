/*
 * Tests CSwitcherWnd, a strip of tabs placed 24 pixels apart that shows seven at a time. On the
 * eighth tab it adds two stacked arrow buttons and scrolls by one slot. Each tab's x is the offset
 * plus 24 times its index, and tabs outside the strip are hidden. A click on a tab sends
 * WM_SELECT_MESSAGE to the owner with the tab's index, and StripOwner records each one. Removing a
 * tab renumbers the ones after it. When a scrolled strip loses its last tab, it scrolls back one
 * slot.
 */
#include "app/ReceiveMessageDlg.h"
#include "app/SwitcherButton.h"
#include "app/SwitcherWnd.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/SkinnedDialog.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A window holding a strip, as the received window does, that records the
// selections the strip sends it.
class StripOwner : public CSkinnedDialog
{
public:
    StripOwner()
    {
        // Records the index carried in wParam and answers 1.
        OnMessage(WM_SELECT_MESSAGE, [this](const CUserMessage& m) {
            m_selected.push_back(static_cast<int>(m.wParam));
            return LRESULT(1);
        });
        resize(220, 60);
        // The owner is passed as both arguments, so the strip sends its selections to this window.
        m_strip = new CSwitcherWnd(this, this);
        // A strip 190 wide and 20 high: the arrows' place at x 180 and the seven slots from 0 to
        // 144 follow from these numbers.
        m_strip->setGeometry(15, 20, 190, 20);
        show();
    }

    void Add(int count)
    {
        for (int i = 0; i < count; ++i)
            m_strip->AddButton(StringFormat("%d", m_strip->GetButtonCount() + 1));
    }

    std::vector<int> VisibleTabs() const
    {
        std::vector<int> visible;
        for (int i = 0; i < m_strip->GetButtonCount(); ++i)
            if (m_strip->GetButton(i)->isVisible())
                visible.push_back(i);
        return visible;
    }

    CSwitcherWnd* m_strip = nullptr;
    std::vector<int> m_selected;
};

} // namespace

TEST(SwitcherStripTest, EighthTabBringsArrowsAndScrollsOneSlot)
{
    StripOwner owner;
    owner.Add(7);
    EXPECT_FALSE(owner.m_strip->HasScrollButtons());
    EXPECT_EQ(owner.m_strip->GetOffset(), 0);
    EXPECT_EQ(owner.VisibleTabs(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    owner.Add(1);
    ASSERT_TRUE(owner.m_strip->HasScrollButtons());
    // One slot of 24 pixels scrolled off to the left.
    EXPECT_EQ(owner.m_strip->GetOffset(), -24);
    // 144 = -24 + 24 * 7, the seventh slot.
    EXPECT_EQ(owner.m_strip->GetButton(7)->x(), 144) << "the new tab ends in the last visible slot";
    // The arrows fill the strip's last 10 pixels, one over the other in its 20-pixel height.
    EXPECT_EQ(owner.m_strip->GetScrollLeft()->geometry(), QRect(180, 0, 10, 10));
    EXPECT_EQ(owner.m_strip->GetScrollRight()->geometry(), QRect(180, 10, 10, 10));
    owner.Add(1);
    EXPECT_EQ(owner.m_strip->GetOffset(), -48);
    // At offset -48, tab 1 would sit at x -24 and tab 0 at -48, so both are hidden.
    EXPECT_EQ(owner.VisibleTabs(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8})) << "tabs scrolled off are hidden";

    // Right with the last tab in the last slot does nothing; left scrolls back
    // until tab 0 stands at the left edge.
    QTest::mouseClick(owner.m_strip->GetScrollRight(), Qt::LeftButton);
    EXPECT_EQ(owner.m_strip->GetOffset(), -48);
    QTest::mouseClick(owner.m_strip->GetScrollLeft(), Qt::LeftButton);
    EXPECT_EQ(owner.m_strip->GetOffset(), -24);
    EXPECT_FALSE(owner.m_strip->GetButton(8)->isVisible());
    // -24 + 24 * 1 = 0.
    EXPECT_EQ(owner.m_strip->GetButton(1)->x(), 0) << "a tab scrolled back in is placed again";
    QTest::mouseClick(owner.m_strip->GetScrollLeft(), Qt::LeftButton);
    QTest::mouseClick(owner.m_strip->GetScrollLeft(), Qt::LeftButton);
    // The first click reaches 0; the second changes nothing, since tab 0 already stands at the
    // left edge.
    EXPECT_EQ(owner.m_strip->GetOffset(), 0);
    QTest::mouseClick(owner.m_strip->GetScrollRight(), Qt::LeftButton);
    EXPECT_EQ(owner.m_strip->GetOffset(), -24);
}

TEST(SwitcherStripTest, RemovingTabsClosesGapsScrollsBackAndDropsArrows)
{
    StripOwner owner;
    owner.Add(9);
    ASSERT_EQ(owner.m_strip->GetOffset(), -48);
    // The last tab of a scrolled strip: the strip scrolls back one slot.
    ASSERT_TRUE(owner.m_strip->RemoveButton(8));
    // Eight tabs remain, and at -24 the last one, tab 7, again sits in the last slot at 144.
    EXPECT_EQ(owner.m_strip->GetOffset(), -24);
    // Another tab: the offset stays and the later tabs move up.
    ASSERT_TRUE(owner.m_strip->RemoveButton(2));
    EXPECT_EQ(owner.m_strip->GetOffset(), -24);
    EXPECT_EQ(owner.m_strip->GetButtonCount(), 7);
    // The tab that was index 3, labelled "4", now has index 2.
    EXPECT_EQ(owner.m_strip->GetButton(2)->GetIndex(), 2);
    EXPECT_EQ(owner.m_strip->GetButton(2)->GetText(), "4");
    EXPECT_FALSE(owner.m_strip->HasScrollButtons()) << "seven tabs need no arrows";
    // Index 7 equals the count of seven, so it is refused like a negative one.
    EXPECT_FALSE(owner.m_strip->RemoveButton(7));
    EXPECT_FALSE(owner.m_strip->RemoveButton(-1));
}

TEST(SwitcherStripTest, ClickSelectsOnceAndDraggingOffCancels)
{
    StripOwner owner;
    owner.Add(3);
    ASSERT_TRUE(owner.m_strip->SetActiveButton(0));
    EXPECT_FALSE(owner.m_strip->SetActiveButton(3)) << "an index equal to the count changes nothing";
    EXPECT_EQ(owner.m_strip->GetActiveButton(), 0);

    CSwitcherButton* second = owner.m_strip->GetButton(1);
    // (10, 10) lies inside the tab, so press and release both land on it.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(owner.m_selected, (std::vector<int>{1}));
    EXPECT_EQ(second->GetState(), CSwitcherButton::Active);
    EXPECT_EQ(owner.m_strip->GetButton(0)->GetState(), CSwitcherButton::Normal);

    // Clicking the active tab sends nothing.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(owner.m_selected.size(), 1u);

    // Pressed, then released outside: nothing, and the tab is normal again.
    CSwitcherButton* third = owner.m_strip->GetButton(2);
    QTest::mousePress(third, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(third->GetState(), CSwitcherButton::Pressed);
    // A move to a point outside the tab with the button still held returns the pressed tab to
    // Normal.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), third->mapToGlobal(QPointF(40, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(third, &move);
    EXPECT_EQ(third->GetState(), CSwitcherButton::Normal);
    QTest::mouseRelease(third, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(owner.m_selected.size(), 1u);
    EXPECT_EQ(third->GetState(), CSwitcherButton::Normal);
}

TEST(SwitcherStripTest, ClearingTheActiveTabLeavesTheNextPressAlone)
{
    StripOwner owner;
    owner.Add(3);
    ASSERT_TRUE(owner.m_strip->SetActiveButton(1));
    // The strip answers the message with 1 and records no active tab.
    EXPECT_EQ(owner.m_strip->SendUserMessage(WM_SWITCHER_CLEAR_ACTIVE), 1);
    EXPECT_EQ(owner.m_strip->GetActiveButton(), -1);
    // With no active tab, SetActiveButton only presses.
    ASSERT_TRUE(owner.m_strip->SetActiveButton(2));
    // Tab 1 keeps its Active look, because with no active tab recorded nothing releases it.
    EXPECT_EQ(owner.m_strip->GetButton(1)->GetState(), CSwitcherButton::Active);
    EXPECT_EQ(owner.m_strip->GetButton(2)->GetState(), CSwitcherButton::Active);
    EXPECT_EQ(owner.m_strip->GetActiveButton(), 2);
    // The arrows carry their command ids.
    owner.Add(5);
    ASSERT_TRUE(owner.m_strip->HasScrollButtons());
    EXPECT_EQ(GetDlgCtrlID(owner.m_strip->GetScrollLeft()), CSwitcherWnd::kScrollLeftId);
    EXPECT_EQ(GetDlgCtrlID(owner.m_strip->GetScrollRight()), CSwitcherWnd::kScrollRightId);
}

TEST(SwitcherStripTest, AStripOfThousandsOfTabsShowsSevenAndKeepsItsOrder)
{
    StripOwner owner;
    owner.Add(3000);
    // -24 * 2993 = -71832, which puts tab 2999 in the last slot.
    EXPECT_EQ(owner.m_strip->GetOffset(), -24 * (3000 - 7));
    EXPECT_EQ(owner.VisibleTabs(), (std::vector<int>{2993, 2994, 2995, 2996, 2997, 2998, 2999}));
    ASSERT_TRUE(owner.m_strip->SetActiveButton(2999));

    // A tab in the middle goes: the offset stays and the later tabs move up,
    // which leaves the last slot empty.
    ASSERT_TRUE(owner.m_strip->RemoveButton(1500));
    EXPECT_EQ(owner.m_strip->GetButtonCount(), 2999);
    // The active tab stays the same tab, and its index drops by one because an earlier tab went.
    EXPECT_EQ(owner.m_strip->GetActiveButton(), 2998);
    // Index 1500 now holds the tab that was added 1502nd.
    EXPECT_EQ(owner.m_strip->GetButton(1500)->GetText(), "1502");
    EXPECT_EQ(owner.m_strip->GetButton(1500)->GetIndex(), 1500);
    // Tab 2998 is at -71832 + 24 * 2998 = 120, the sixth slot, so the seventh slot is empty.
    EXPECT_EQ(owner.VisibleTabs(), (std::vector<int>{2993, 2994, 2995, 2996, 2997, 2998}));
    for (int i : owner.VisibleTabs())
        EXPECT_EQ(owner.m_strip->GetButton(i)->x(), owner.m_strip->GetOffset() + 24 * i);

    // Scrolled back to the start, the first seven show again.
    for (int i = 0; i < 3000; ++i)
        owner.m_strip->OnScrollLeft();
    EXPECT_EQ(owner.m_strip->GetOffset(), 0);
    EXPECT_EQ(owner.VisibleTabs(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // A click on a tab selects its message.
    QTest::mouseClick(owner.m_strip->GetButton(4), Qt::LeftButton, {}, QPoint(10, 10));
    // After scrolling back, tab 4 is at x 96, and the click sends its index.
    EXPECT_EQ(owner.m_selected, (std::vector<int>{4}));
}
