/*
 * Tests the check states of a two-level tree control, with workgroups as roots and computers as
 * their children. The fixture builds and shows the tree and keeps each item's handle by name. It
 * reads the states back as text in tree order: each item's number, which in the tables is 1 for
 * unchecked, 2 for checked and 3 for partly checked, and the names GetCheckedItems returns. A
 * click on a label or Space on the current item toggles that item; SetCheck applies a mode
 * directly. Either way the effect spreads between a workgroup and its computers.
 */
#include "Artifacts.h"

#include "controls/TreeCtrlEx.h"

#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Two workgroups, as the network window shows them: OFFICE with three
// computers and LAB with one.
class TreeCtrlExTest : public ::testing::Test
{
protected:
    TreeCtrlExTest()
    {
        m_tree.resize(240, 200);
        m_items["OFFICE"] = m_tree.InsertItem("OFFICE");
        for (const char* name : {"PC1", "PC2", "PC3"})
            m_items[name] = m_tree.InsertItem(name, m_items["OFFICE"]);
        m_items["LAB"] = m_tree.InsertItem("LAB");
        m_items["LAB1"] = m_tree.InsertItem("LAB1", m_items["LAB"]);
        // Children must be expanded to have on-screen rectangles for Click, and the window shown,
        // active and exposed for mouse and key events to reach it.
        m_tree.expandAll();
        m_tree.show();
        m_tree.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_tree));
    }

    // "OFFICE=3 PC1=2 ..." in tree order.
    std::string States() const
    {
        std::string text;
        for (const char* name : {"OFFICE", "PC1", "PC2", "PC3", "LAB", "LAB1"}) {
            if (!text.empty())
                text += ' ';
            // at() because the method is const; the number is GetCheckState's raw value.
            text += std::string(name) + '=' + std::to_string(m_tree.GetCheckState(m_items.at(name)));
        }
        return text;
    }
    std::string Checked() const
    {
        CStringList list;
        // A fully checked workgroup is listed by its own name only, otherwise its checked
        // computers are listed, so all three PCs checked read "OFFICE".
        m_tree.GetCheckedItems(list);
        std::string text;
        for (const CString& name : list)
            text.append(text.empty() ? "" : ",").append(name);
        return text;
    }
    // A press on the item's label.
    void Click(const char* name)
    {
        const QRect rect = m_tree.visualItemRect(m_items.at(name));
        // A point 12 pixels past the icon, on the label, where a press toggles; a press near the
        // row's right end only selects, as the last test shows.
        const QPoint label(rect.left() + m_tree.iconSize().width() + 12, rect.center().y());
        QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, label);
    }
    void Space(const char* name)
    {
        // Space acts on the current item, so it is made current first.
        m_tree.setCurrentItem(m_items.at(name));
        QTest::keyClick(&m_tree, Qt::Key_Space);
    }

    CTreeCtrlEx m_tree;
    // Item handles by name, filled once in the constructor.
    std::map<std::string, CTreeCtrlEx::HTREEITEM> m_items;
};

} // namespace

TEST_F(TreeCtrlExTest, ClicksAndKeysSpreadCheckStates)
{
    struct Step
    {
        const char* action; // "click", "space", or "mode N" for SetCheck
        const char* item;
        const char* states;
        const char* checked;
    };
    // Read across the table: clicking PC2 while OFFICE is 2 turns PC2 to 1 and OFFICE to 3, and
    // Checked falls back to "PC1,PC3". Clicking LAB1 makes LAB 2, since LAB1 is LAB's only
    // computer. A mode step sets the item and its computers alike; repeating mode 0 changes
    // nothing, yet SetCheck still reports TRUE.
    const Step steps[] = {
        {"click", "PC1", "OFFICE=3 PC1=2 PC2=1 PC3=1 LAB=1 LAB1=1", "PC1"},
        {"click", "PC2", "OFFICE=3 PC1=2 PC2=2 PC3=1 LAB=1 LAB1=1", "PC1,PC2"},
        {"space", "PC3", "OFFICE=2 PC1=2 PC2=2 PC3=2 LAB=1 LAB1=1", "OFFICE"},
        {"click", "PC2", "OFFICE=3 PC1=2 PC2=1 PC3=2 LAB=1 LAB1=1", "PC1,PC3"},
        {"click", "PC1", "OFFICE=3 PC1=1 PC2=1 PC3=2 LAB=1 LAB1=1", "PC3"},
        {"space", "PC3", "OFFICE=1 PC1=1 PC2=1 PC3=1 LAB=1 LAB1=1", ""},
        {"click", "OFFICE", "OFFICE=2 PC1=2 PC2=2 PC3=2 LAB=1 LAB1=1", "OFFICE"},
        {"click", "LAB1", "OFFICE=2 PC1=2 PC2=2 PC3=2 LAB=2 LAB1=2", "OFFICE,LAB"},
        {"click", "OFFICE", "OFFICE=1 PC1=1 PC2=1 PC3=1 LAB=2 LAB1=2", "LAB"},
        {"click", "PC2", "OFFICE=3 PC1=1 PC2=2 PC3=1 LAB=2 LAB1=2", "PC2,LAB"},
        // A partly checked workgroup toggled becomes checked with all its computers.
        {"space", "OFFICE", "OFFICE=2 PC1=2 PC2=2 PC3=2 LAB=2 LAB1=2", "OFFICE,LAB"},
        {"mode 1", "LAB", "OFFICE=2 PC1=2 PC2=2 PC3=2 LAB=1 LAB1=1", "OFFICE"},
        {"mode 0", "LAB", "OFFICE=2 PC1=2 PC2=2 PC3=2 LAB=2 LAB1=2", "OFFICE,LAB"},
        {"mode 0", "LAB", "OFFICE=2 PC1=2 PC2=2 PC3=2 LAB=2 LAB1=2", "OFFICE,LAB"},
    };
    ASSERT_EQ(States(), "OFFICE=1 PC1=1 PC2=1 PC3=1 LAB=1 LAB1=1");
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.action) + " " + step.item);
        const std::string action = step.action;
        if (action == "click")
            Click(step.item);
        else if (action == "space")
            Space(step.item);
        else
            EXPECT_TRUE(m_tree.SetCheck(m_items.at(step.item), std::stoi(action.substr(5))));
        EXPECT_EQ(States(), step.states);
        EXPECT_EQ(Checked(), step.checked);
    }
    SaveArtifact(m_tree, "tree_ctrl_ex");
    // A null item is refused.
    EXPECT_FALSE(m_tree.SetCheck(nullptr, CTreeCtrlEx::kToggle));
}

TEST_F(TreeCtrlExTest, EachModeFromEachStateFollowsItsTable)
{
    // mode, state before, children in use, state after (of a root item with
    // children, before spreading to them).
    struct Case
    {
        int mode;
        int before;
        bool childInUse;
        int after;
    };
    // Mode 1 keeps 1 and turns 2 to 1. Mode 2 swaps 1 and 2, turns 3 to 2 and 4 to 3. Mode 3
    // follows the children: from 1 it gives 3 when PC2 is checked and 1 when none is. State 0
    // stays 0 under modes 0 and 2.
    const Case cases[] = {
        {0, 1, false, 2}, {0, 2, false, 2}, {0, 3, true, 4},  {0, 4, true, 4},  {1, 1, false, 1},
        {1, 2, true, 1},  {1, 3, true, 3},  {1, 4, true, 3},  {2, 1, false, 2}, {2, 2, true, 1},
        {2, 3, true, 2},  {2, 4, true, 3},  {3, 1, true, 3},  {3, 1, false, 1}, {3, 2, true, 3},
        {3, 2, false, 2}, {3, 3, true, 3},  {3, 3, false, 1}, {3, 4, true, 4},  {3, 4, false, 2},
        {0, 0, false, 0}, {2, 0, true, 0},
    };
    // A root item without children shows the item's own state; one child
    // keeps its state unless the item spreads to it.
    CTreeCtrlEx::HTREEITEM office = m_items["OFFICE"];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.before);
        // Each case starts from all computers at 1, with PC2 at 2 when a child is in use, and sets
        // OFFICE last so its state before SetCheck is exactly the chosen one.
        for (const char* pc : {"PC1", "PC2", "PC3"})
            m_tree.SetCheckState(m_items[pc], 1);
        if (c.childInUse)
            m_tree.SetCheckState(m_items["PC2"], 2);
        m_tree.SetCheckState(office, c.before);
        EXPECT_TRUE(m_tree.SetCheck(office, c.mode));
        EXPECT_EQ(m_tree.GetCheckState(office), c.after);
    }
}

TEST_F(TreeCtrlExTest, ArrowKeysMoveTheSelectionWithoutChecking)
{
    // Focus is needed for key clicks; Down moves from OFFICE to its first computer and on,
    // changing no state. Space then checks PC2, which makes OFFICE partly checked, 3.
    m_tree.setFocus();
    m_tree.setCurrentItem(m_items["OFFICE"]);
    QTest::keyClick(&m_tree, Qt::Key_Down);
    EXPECT_EQ(m_tree.currentItem(), m_items["PC1"]);
    QTest::keyClick(&m_tree, Qt::Key_Down);
    EXPECT_EQ(m_tree.currentItem(), m_items["PC2"]);
    EXPECT_EQ(States(), "OFFICE=1 PC1=1 PC2=1 PC3=1 LAB=1 LAB1=1");
    QTest::keyClick(&m_tree, Qt::Key_Space);
    EXPECT_EQ(States(), "OFFICE=3 PC1=1 PC2=2 PC3=1 LAB=1 LAB1=1");
    // A press right of the label selects without toggling.
    const QRect rect = m_tree.visualItemRect(m_items["PC3"]);
    QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 2, rect.center().y()));
    EXPECT_EQ(m_tree.GetCheckState(m_items["PC3"]), 1);
}
