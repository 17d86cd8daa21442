/*
 * Drives a colour picker button and its pop-up grid with mouse clicks and key presses, and checks
 * the colour it ends with and the notifications its parent receives. A Parent widget registers a
 * handler for each message numbered from CPN_SELCHANGE through CPN_SELENDCANCEL and appends each
 * one as a Note, so tests can compare whole sequences. The recorded sequences include CPN_DROPDOWN
 * and CPN_CLOSEUP, so both must fall inside that range. The fixture places the picker, with
 * control id 165, in a shown and exposed parent, and Open clicks it and returns the pop-up. The
 * last two tests build their own parent and picker and open the pop-up with DropDown instead.
 */
#include "Artifacts.h"

#include "controls/ColourPicker.h"
#include "controls/ColourPopup.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One notification as the parent saw it: the message, the colour carried in wParam and the
// sender's control id carried in lParam. Defaulted equality lets a test compare a whole note at
// once.
struct Note
{
    UINT message;
    COLORREF colour;
    int id;
    bool operator==(const Note&) const = default;
};

// The picker's parent: records every notification in order.
class Parent : public QWidget, public CUserMessageTarget
{
public:
    Parent()
    {
        // The loop depends on the notification codes being consecutive; a code outside the range
        // would go unrecorded, and the sequence checks would then fail.
        for (UINT m = CPN_SELCHANGE; m <= CPN_SELENDCANCEL; ++m)
            OnMessage(m, [this](const CUserMessage& msg) {
                notes.push_back(
                    {msg.message, static_cast<COLORREF>(msg.wParam), static_cast<int>(msg.lParam)});
                return LRESULT(0);
            });
    }
    // Drops colour and id so a test can compare only the order of notifications.
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> ids;
        for (const Note& n : notes)
            ids.push_back(n.message);
        return ids;
    }
    std::vector<Note> notes;
};

// Set as the picker's control id in SetUp; every note's id field is expected to equal it.
constexpr int kPickerId = 165;
const COLORREF kRed = RGB(255, 0, 0);

class ColourPickerTest : public ::testing::Test
{
protected:
    // The parent is shown and waited on until exposed before any click, so the picker's global
    // position is real and the pop-up can be placed under it.
    void SetUp() override
    {
        m_parent.resize(200, 60);
        m_picker = new CColourPicker(&m_parent);
        SetDlgCtrlID(m_picker, kPickerId);
        m_picker->setGeometry(10, 10, 30, 20);
        m_parent.move(100, 100);
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    // Returns null if the click opened no pop-up; each caller asserts on that before using the
    // result.
    CColourPopup* Open()
    {
        QTest::mouseClick(m_picker, Qt::LeftButton);
        return m_picker->GetPopup();
    }

    Parent m_parent;
    CColourPicker* m_picker = nullptr;
};

// Without a default box the pop-up is the grid plus the custom box. The grid is 8 cells of 18
// pixels per row, so its 40 cells run 0 to 39 over five rows.
TEST_F(ColourPickerTest, WithoutDefaultTextThePopupIsTheGridAndTheCustomBox)
{
    m_picker->SetDefaultText("");
    m_picker->SetColour(RGB(1, 2, 3)); // in no cell of the table
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(m_picker->IsActive());
    EXPECT_EQ(m_parent.Messages(), std::vector<UINT>{CPN_DROPDOWN});
    EXPECT_EQ(m_parent.notes[0].id, kPickerId);

    const int m = popup->GetMargin();
    // Eight 18-pixel columns plus a margin on each side: with a margin of 4 that would be 144 + 8
    // = 152.
    EXPECT_EQ(popup->width(), 8 * 18 + 2 * m);
    EXPECT_TRUE(popup->GetCellRect(CColourPopup::kDefaultBox).isEmpty());
    EXPECT_FALSE(popup->GetCellRect(CColourPopup::kCustomBox).isEmpty());
    EXPECT_EQ(popup->GetCellRect(0).topLeft(), QPoint(m, m));
    // 39 = 4 * 8 + 7, so cell 39 is in row 4, column 7.
    EXPECT_EQ(popup->GetCellRect(39).topLeft(), QPoint(m + 7 * 18, m + 4 * 18));
    EXPECT_GT(popup->GetCellRect(CColourPopup::kCustomBox).top(), popup->GetCellRect(39).bottom());
    // A colour outside the table marks "More Colours..." as chosen.
    EXPECT_EQ(popup->GetChosenIndex(), CColourPopup::kCustomBox);
    // The pop-up opens under the picker.
    EXPECT_EQ(popup->geometry().topLeft(), m_picker->mapToGlobal(QPoint(0, m_picker->height())));

    // The cell of a table colour is drawn in that colour.
    const QImage image = SaveArtifact(*popup, QStringLiteral("colour_popup"));
    // The test expects cells 16 and 13 to be pure red and pure blue; the image is also saved as an
    // artifact so it can be inspected.
    EXPECT_EQ(image.pixelColor(popup->GetCellRect(16).center()), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(popup->GetCellRect(13).center()), QColor(0, 0, 255));
    // Cancel closes the pop-up so the test leaves none open.
    popup->Cancel();
}

// The move onto the red cell sends CPN_SELCHANGE, and the click then sends CPN_CLOSEUP followed by
// CPN_SELENDOK carrying the new colour.
TEST_F(ColourPickerTest, ClickOnACellChoosesItsColour)
{
    m_picker->SetColour(RGB(255, 255, 255));
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetChosenIndex(), 39); // white
    // The QPointer becomes null when the pop-up is destroyed, so the test can observe the
    // self-deletion without touching a dangling pointer.
    QPointer<CColourPopup> alive(popup);
    const QPoint red = popup->GetCellRect(16).center();
    QTest::mouseMove(popup, red);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, red);
    // Lets the events queued by the click run before the picker's state is read.
    QApplication::processEvents();

    EXPECT_EQ(m_picker->GetColour(), kRed);
    EXPECT_FALSE(m_picker->IsActive());
    EXPECT_EQ(m_picker->GetPopup(), nullptr);
    const std::vector<UINT> expected{CPN_DROPDOWN, CPN_SELCHANGE, CPN_CLOSEUP, CPN_SELENDOK};
    EXPECT_EQ(m_parent.Messages(), expected);
    EXPECT_EQ(m_parent.notes.back(), (Note{CPN_SELENDOK, kRed, kPickerId}));
    // The pop-up deleted itself.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    // The picker's geometry is in parent coordinates, matching the grabbed parent image, so its
    // centre pixel shows the picker's new face colour.
    const QImage shown = SaveArtifact(m_parent, QStringLiteral("colour_picker_red"));
    EXPECT_EQ(shown.pixelColor(m_picker->geometry().center()), QColor(255, 0, 0));
}

TEST_F(ColourPickerTest, EscapeAfterMovingRestoresTheInitialColour)
{
    // From cell 11, Right goes to 12 and each Down adds 8, reaching 28. Each move sends
    // CPN_SELCHANGE with the hovered colour, so note 1 carries cell 12's colour. Escape must put
    // back the initial colour and report it in CPN_SELENDCANCEL.
    const COLORREF initial = RGB(0, 147, 0); // "Green", cell 11
    m_picker->SetColour(initial);
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(popup->GetHotIndex(), 28);
    QTest::keyClick(popup, Qt::Key_Escape);

    EXPECT_EQ(m_picker->GetColour(), initial);
    const std::vector<UINT> expected{CPN_DROPDOWN,  CPN_SELCHANGE, CPN_SELCHANGE,
                                     CPN_SELCHANGE, CPN_CLOSEUP,   CPN_SELENDCANCEL};
    EXPECT_EQ(m_parent.Messages(), expected);
    EXPECT_EQ(m_parent.notes[1].colour, CColourPopup::kColours[12].colour);
    EXPECT_EQ(m_parent.notes.back(), (Note{CPN_SELENDCANCEL, initial, kPickerId}));
}

// Runs twice with a scripted prompt. When answered, the dialog's colour is taken; when unanswered,
// the initial colour stays. Either way exactly one colour question is asked, and CPN_SELENDOK
// carries the result.
TEST_F(ColourPickerTest, MoreColoursTakesTheDialogsColourOrKeepsTheInitialOne)
{
    struct Case
    {
        bool answered;
        COLORREF expected;
    };
    const COLORREF initial = RGB(0, 0, 255);
    const COLORREF custom = RGB(12, 34, 56);
    for (const Case& c : {Case{true, custom}, Case{false, initial}}) {
        CScriptedPrompt prompt;
        CScopedPrompt scoped(prompt);
        if (c.answered)
            prompt.AnswerColor(custom);
        // Clears the notes left by the previous case, so back() belongs to this one.
        m_parent.notes.clear();
        m_picker->SetColour(initial);
        CColourPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        popup->ChangeSelection(CColourPopup::kCustomBox);
        QTest::keyClick(popup, Qt::Key_Return);

        EXPECT_EQ(m_picker->GetColour(), c.expected);
        ASSERT_EQ(prompt.Questions().size(), 1u);
        EXPECT_EQ(prompt.Questions()[0].kind, CScriptedPrompt::Kind::Color);
        EXPECT_EQ(m_parent.notes.back(), (Note{CPN_SELENDOK, c.expected, kPickerId}));
    }
}

// A click at -20,-20 in pop-up coordinates lands outside the pop-up. The hot cell moved to 5 must
// not be taken, so the colour stays red and the last note is CPN_SELENDCANCEL.
TEST_F(ColourPickerTest, ClickOutsideThePopupCancels)
{
    m_picker->SetColour(kRed);
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->ChangeSelection(5);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    QApplication::processEvents();
    EXPECT_EQ(m_picker->GetColour(), kRed);
    EXPECT_EQ(m_parent.notes.back().message, CPN_SELENDCANCEL);
    EXPECT_FALSE(m_picker->IsActive());
}

// With the parent 40 pixels above the screen bottom there is too little room below. The pop-up
// must end at or above the picker's top edge and still start on the screen.
TEST_F(ColourPickerTest, PickerNearTheBottomOfTheScreenOpensAbove)
{
    const QRect screen = m_picker->screen()->geometry();
    m_parent.move(screen.left() + 50, screen.bottom() - 40);
    QApplication::processEvents();
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const QRect pickerOnScreen(m_picker->mapToGlobal(QPoint(0, 0)), m_picker->size());
    EXPECT_LE(popup->geometry().bottom(), pickerOnScreen.top());
    EXPECT_GE(popup->geometry().top(), screen.top());
    popup->Cancel();
}

// Arrow keys move through the grid and the two boxes in a ring.
TEST(ColourPopupKeysTest, ArrowKeysMoveThroughGridAndBoxes)
{
    struct Case
    {
        bool withDefault;
        bool withCustom;
        int from;
        Qt::Key key;
        int to;
    };
    // D and C are the index values of the two boxes. The cases trace a ring: default box, then
    // cells 0 to 39, then the custom box, then back to the start, skipping any box that is absent.
    // Down and Up step 8 inside the grid, and leaving the grid goes to the next box or to cell 0
    // or 39, not to the same column.
    const int D = CColourPopup::kDefaultBox;
    const int C = CColourPopup::kCustomBox;
    const Case cases[] = {
        {true, true, 3, Qt::Key_Down, 11},   {true, true, 35, Qt::Key_Down, C},
        {false, true, 35, Qt::Key_Down, C},  {true, false, 35, Qt::Key_Down, D},
        {false, false, 35, Qt::Key_Down, 0}, {true, true, D, Qt::Key_Down, 0},
        {true, true, C, Qt::Key_Down, D},    {false, true, C, Qt::Key_Down, 0},
        {true, true, 11, Qt::Key_Up, 3},     {true, true, 3, Qt::Key_Up, D},
        {false, true, 3, Qt::Key_Up, C},     {false, false, 3, Qt::Key_Up, 39},
        {true, true, D, Qt::Key_Up, C},      {true, false, D, Qt::Key_Up, 39},
        {true, true, C, Qt::Key_Up, 39},     {true, true, 7, Qt::Key_Right, 8},
        {true, true, 39, Qt::Key_Right, C},  {true, false, 39, Qt::Key_Right, D},
        {true, true, D, Qt::Key_Right, 0},   {true, true, C, Qt::Key_Right, D},
        {true, true, 8, Qt::Key_Left, 7},    {true, true, 0, Qt::Key_Left, D},
        {false, true, 0, Qt::Key_Left, C},   {false, false, 0, Qt::Key_Left, 39},
        {true, true, D, Qt::Key_Left, C},    {true, true, C, Qt::Key_Left, 39},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh parent and picker, so box settings from one case never carry into
        // the next.
        Parent parent;
        auto* picker = new CColourPicker(&parent);
        // A null text leaves the box out here, just as the first test's empty default text did.
        picker->SetDefaultText(c.withDefault ? "Automatic" : nullptr);
        picker->SetCustomText(c.withCustom ? "More Colours..." : nullptr);
        parent.show();
        picker->DropDown();
        CColourPopup* popup = picker->GetPopup();
        ASSERT_NE(popup, nullptr);
        popup->ChangeSelection(c.from);
        QTest::keyClick(popup, c.key);
        EXPECT_EQ(popup->GetHotIndex(), c.to) << "from " << c.from << " key " << c.key << " default "
                                              << c.withDefault << " custom " << c.withCustom;
        popup->Cancel();
    }
}

// CLR_DEFAULT makes the default box the chosen entry. After moving away and back, Space selects
// that box, and both the picker and the last note report CLR_DEFAULT rather than a table colour.
TEST(ColourPopupKeysTest, DefaultEntryGivesTheDefaultMarker)
{
    Parent parent;
    auto* picker = new CColourPicker(&parent);
    picker->SetColour(CLR_DEFAULT);
    parent.resize(100, 40);
    parent.show();
    picker->DropDown();
    CColourPopup* popup = picker->GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetChosenIndex(), CColourPopup::kDefaultBox);
    QTest::keyClick(popup, Qt::Key_Right); // to cell 0, black
    QTest::keyClick(popup, Qt::Key_Up);    // back to the default box
    QTest::keyClick(popup, Qt::Key_Space);
    EXPECT_EQ(picker->GetColour(), CLR_DEFAULT);
    EXPECT_EQ(parent.notes.back().colour, CLR_DEFAULT);
}

} // namespace
