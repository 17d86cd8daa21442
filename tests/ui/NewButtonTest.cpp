/*
 * Tests a skinned push button that draws each state (up, down, disabled, hover) from a strip of
 * frame cells. The fixture writes four three-frame strips into a temporary directory and places
 * buttons on a white window. After each mouse move, press or enable change, it reads the colour at
 * the button's centre and saves the window as an artifact. Because each cell has its own colour,
 * every check names both the picture and the frame index the button chose. The tests also cover
 * the dialog-button factories, fallbacks when a frame or file is absent, hover hand-over between
 * buttons, and keyboard focus.
 */
#include "Artifacts.h"
#include "SkinFixture.h"

#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Frame i of each strip has its own colour, so a pixel tells state and frame.
const QColor kUp[] = {QColor(200, 0, 0), QColor(220, 40, 40), QColor(240, 80, 80)};
const QColor kDown[] = {QColor(0, 120, 0), QColor(0, 160, 0), QColor(0, 200, 0)};
const QColor kDisabled[] = {QColor(90, 90, 90), QColor(120, 120, 120), QColor(150, 150, 150)};
const QColor kHover[] = {QColor(0, 0, 150), QColor(0, 0, 200), QColor(60, 60, 250)};
// The window fill colour: a centre pixel equal to it means the button drew nothing there.
const QColor kBackground(255, 255, 255);
// One cell's size; buttons are sized to exactly one cell so the centre pixel falls inside the
// chosen frame.
constexpr int kW = 24;
constexpr int kH = 12;

class NewButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every strip is written into this directory, so a failed temporary directory would make
        // each later check meaningless.
        ASSERT_TRUE(m_dir.isValid());
        // The U, D, X and H suffixes name the up, down, disabled and hover strips handed to
        // SetSkin in that order.
        Save("Button1U.img", kUp);
        Save("Button1D.img", kDown);
        Save("Button1X.img", kDisabled);
        Save("Button1H.img", kHover);
        // Without an auto-filled background, an undrawn button would not show kBackground
        // reliably.
        m_window.setAutoFillBackground(true);
        QPalette palette = m_window.palette();
        palette.setColor(QPalette::Window, kBackground);
        m_window.setPalette(palette);
        // Makes room for the pointer rest spot (95, 38), which lies inside the window but off
        // every button row (y 10 to 21).
        m_window.resize(100, 40);
    }

    void Save(const char* name, const QColor (&colours)[3])
    {
        ASSERT_TRUE(
            SaveStrip(m_dir.filePath(QString::fromUtf8(name)), {colours[0], colours[1], colours[2]}, kW, kH));
    }

    // Ends in a slash because callers append bare file names, as in Dir() + "Button1U.img".
    CString Dir() const { return CString(m_dir.path().toStdString()) + "/"; }

    // The four indices are the up, down, disabled and hover frame numbers. For example, x = 10
    // gives geometry (10, 10, 24, 12), whose centre (21, 15) is the pixel Shown reads.
    CNewButton* AddButton(int x, int nUp, int nDown, int nDisabled, int nHover)
    {
        // The window is the parent, so the window owns and deletes every added button.
        auto* button = new CNewButton("Send", &m_window);
        button->SetSkin(Dir(), "Button1U.img", "Button1D.img", "Button1X.img", "Button1H.img", kW, kH, nUp,
                        nDown, nDisabled, nHover);
        button->setGeometry(x, 10, kW, kH);
        return button;
    }

    void ShowWindow()
    {
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // The pointer may still stand where an earlier test left it.
        QTest::mouseMove(&m_window, QPoint(95, 38));
    }

    // The colour the button shows, saved as this state's artifact.
    QColor Shown(CNewButton& button, const char* artifact)
    {
        // Flushes the repaints queued by the last mouse or enable change before grabbing.
        QCoreApplication::processEvents();
        const QImage image = SaveArtifact(m_window, QString::fromUtf8(artifact));
        return image.pixelColor(button.geometry().center());
    }

    QTemporaryDir m_dir;
    QWidget m_window;
};

} // namespace

TEST_F(NewButtonTest, ShowsUpDownHoverAndDisabledFrames)
{
    // Up uses frame 1, down frame 2, disabled frame 1 and hover frame 2, so each expected colour
    // below shows which index was used.
    CNewButton* button = AddButton(10, 1, 2, 1, 2);
    QSignalSpy clicked(button, &QPushButton::clicked);
    ShowWindow();
    EXPECT_EQ(Shown(*button, "new-button-up"), kUp[1]);

    QTest::mouseMove(button, QPoint(5, 5));
    EXPECT_TRUE(button->IsHovering());
    EXPECT_EQ(Shown(*button, "new-button-hover"), kHover[2]);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*button, "new-button-down"), kDown[2]);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    // Releasing over the button returns it to hover, not up.
    EXPECT_EQ(Shown(*button, "new-button-hover-after-click"), kHover[2]);

    QTest::mouseMove(&m_window, QPoint(95, 38));
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Shown(*button, "new-button-left"), kUp[1]);

    button->setEnabled(false);
    EXPECT_EQ(Shown(*button, "new-button-disabled"), kDisabled[1]);
    // A disabled button ignores the click, so the count stays at 1.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
}

// The dialog buttons take their size and their strips ("Button1" small,
// "Button2" large) from the program directory, showing the caption's cell.
TEST_F(NewButtonTest, DialogButtonsAreSizedAndDrawnFromTheirStrips)
{
    struct Case
    {
        const char* strips;
        int w, h, frame;
        const QColor (&colours)[3];
        // Matches both factories: parent, control id, caption, frame, x, y, as the geometry check
        // at 133 confirms for x and y.
        CNewButton* (*create)(QWidget*, int, const CString&, int, int, int);
    };
    // The small strips are 59×15 and the large 60×25. Button2 uses the hover colours so its frame
    // 2 differs from any Button1 colour.
    const Case cases[] = {{"Button1", 59, 15, 1, kUp, &CNewButton::CreateDialogButton},
                          {"Button2", 60, 25, 2, kHover, &CNewButton::CreateLargeDialogButton}};
    const CString before = GetProgramDirectory();
    // The factories find their strips through the program directory; it is restored at 138 so
    // later tests see the old value.
    SetProgramDirectory(FromQString(m_dir.path()));
    for (const Case& c : cases) {
        for (const char* state : {"U", "D", "X", "H"})
            ASSERT_TRUE(SaveStrip(m_dir.filePath(QString("%1%2.img").arg(c.strips, state)),
                                  {c.colours[0], c.colours[1], c.colours[2]}, c.w, c.h));
        CNewButton* button = c.create(&m_window, 1000, "Ok", c.frame, 10, 5);
        EXPECT_EQ(button->geometry(), QRect(10, 5, c.w, c.h)) << c.strips;
        EXPECT_EQ(GetDlgCtrlID(button), 1000) << c.strips;
        // Grabbing renders without showing the window; pixel (2, 2) lies inside the cell at index
        // c.frame.
        EXPECT_EQ(button->grab().toImage().pixelColor(2, 2), c.colours[c.frame]) << c.strips;
        delete button;
    }
    SetProgramDirectory(before);
}

TEST_F(NewButtonTest, IndexesBelowOneFallBackToTheUpFrame)
{
    // SetSkin with down 0, disabled -1 and hover 0: each takes the up index 2, so the test expects
    // kHover[2], kDown[2] and kDisabled[2].
    CNewButton* button = AddButton(10, 2, 0, -1, 0);
    ShowWindow();
    QTest::mouseMove(button, QPoint(5, 5));
    EXPECT_EQ(Shown(*button, "new-button-hover-index-defaulted"), kHover[2]);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*button, "new-button-down-index-defaulted"), kDown[2]);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    button->setEnabled(false);
    EXPECT_EQ(Shown(*button, "new-button-disabled-index-defaulted"), kDisabled[2]);
}

TEST_F(NewButtonTest, DestroyingAHoveredButtonLeavesHoverWorkingForTheOthers)
{
    CNewButton* first = AddButton(10, 0, 0, 0, 0);
    CNewButton* second = AddButton(50, 0, 0, 0, 0);
    ShowWindow();
    QTest::mouseMove(first, QPoint(5, 5));
    ASSERT_TRUE(first->IsHovering());
    // The hovered button is deleted while hovered; the next move must still mark the second
    // button.
    delete first;
    QTest::mouseMove(second, QPoint(5, 5));
    EXPECT_TRUE(second->IsHovering());
    EXPECT_EQ(Shown(*second, "new-button-hover-after-other-destroyed"), kHover[0]);
}

TEST_F(NewButtonTest, MovingStraightOntoAnotherButtonMovesTheHover)
{
    CNewButton* first = AddButton(10, 0, 0, 0, 0);
    // The buttons touch (x 10 and 34), so the moves at 172 and 173 cross no background pixel
    // between them.
    CNewButton* second = AddButton(10 + kW, 0, 0, 0, 0);
    ShowWindow();
    QTest::mouseMove(first, QPoint(kW - 1, 5));
    QTest::mouseMove(second, QPoint(0, 5));
    EXPECT_FALSE(first->IsHovering());
    EXPECT_TRUE(second->IsHovering());
    EXPECT_EQ(Shown(*first, "new-button-pair-hover-second"), kUp[0]);
    EXPECT_EQ(Shown(*second, "new-button-pair-hover-second"), kHover[0]);
}

TEST_F(NewButtonTest, SkinWithoutHoverPictureKeepsTheUpFrameUnderThePointer)
{
    auto* button = new CNewButton("Ok", &m_window);
    // The overload without a hover picture: the test expects no hover state and the up frame under
    // the pointer.
    button->SetSkin(Dir(), "Button1U.img", "Button1D.img", "Button1X.img", kW, kH, 1, 0, 0);
    button->setGeometry(10, 10, kW, kH);
    ShowWindow();
    QTest::mouseMove(button, QPoint(5, 5));
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Shown(*button, "new-button-no-hover-skin"), kUp[1]);
}

TEST_F(NewButtonTest, MissingPictureAndNoPictureIndexDrawNothing)
{
    auto* missing = new CNewButton("Ok", &m_window);
    // The up file does not exist, so nothing is drawn even though the other pictures load.
    missing->SetSkin(Dir(), "Missing.img", "Button1D.img", "Button1X.img", "", kW, kH, 0, 0, 0, 0);
    missing->setGeometry(10, 10, kW, kH);
    const CDib up(Dir() + "Button1U.img");
    auto* none = new CNewButton("Ok", &m_window);
    // Up index -1 draws nothing at rest. Down index 5 lies beyond the three-cell strip, so
    // pressing draws nothing either.
    none->SetImages(&up, &up, &up, nullptr, kW, kH, -1, 5, -1, -1);
    none->setGeometry(50, 10, kW, kH);
    ShowWindow();
    EXPECT_EQ(Shown(*missing, "new-button-missing-picture"), kBackground);
    EXPECT_EQ(Shown(*none, "new-button-no-picture-index"), kBackground);
    QTest::mousePress(none, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*none, "new-button-index-beyond-strip"), kBackground);
    QTest::mouseRelease(none, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(NewButtonTest, AStateWithoutAPictureKeepsTheUpPicture)
{
    // Each state in turn has no picture: no frame (-1), or a file that is missing.
    const CDib up(Dir() + "Button1U.img");
    const CDib down(Dir() + "Button1D.img");
    const CDib disabled(Dir() + "Button1X.img");
    const CDib hover(Dir() + "Button1H.img");
    const CDib missing(Dir() + "Missing.img");
    struct Case
    {
        const char* artifact;
        const CDib* down;
        const CDib* disabled;
        const CDib* hover;
        int nDown, nDisabled, nHover;
    };
    const Case cases[] = {
        {"new-button-no-frame", &down, &disabled, &hover, -1, -1, -1},
        {"new-button-missing-file", &missing, &missing, &missing, 1, 1, 1},
    };
    // Places the buttons at x 10, 40 and 70, the values printed at 245 when a check fails.
    int x = 10;
    for (const Case& c : cases) {
        auto* button = new CNewButton("Ok", &m_window);
        button->SetImages(&up, c.down, c.disabled, c.hover, kW, kH, 1, c.nDown, c.nDisabled, c.nHover);
        button->setGeometry(x, 10, kW, kH);
        x += 30;
    }
    // A skin by file names whose pressed and hover pictures are not there.
    auto* named = new CNewButton("Ok", &m_window);
    named->SetSkin(Dir(), "Button1U.img", "Missing.img", "Missing.img", "Missing.img", kW, kH, 2, 1, 1, 1);
    named->setGeometry(x, 10, kW, kH);
    ShowWindow();

    const auto buttons = m_window.findChildren<CNewButton*>();
    ASSERT_EQ(buttons.size(), 3);
    for (CNewButton* button : buttons) {
        // The named skin uses up index 2, the other two use 1. Every state without a picture is
        // expected to show the up strip at that index.
        const QColor upColour = button == named ? kUp[2] : kUp[1];
        const std::string name = QString::number(button->x()).toStdString();
        QTest::mouseMove(button, QPoint(5, 5));
        EXPECT_EQ(Shown(*button, "new-button-no-picture-hover"), upColour) << name;
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*button, "new-button-no-picture-down"), upColour) << name;
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        // Moves the pointer away before disabling, so the disabled check is not mixed with hover.
        QTest::mouseMove(&m_window, QPoint(95, 38));
        button->setEnabled(false);
        EXPECT_EQ(Shown(*button, "new-button-no-picture-disabled"), upColour) << name;
    }
}

TEST_F(NewButtonTest, PreloadedPicturesWithNullHoverUseTheUpPicture)
{
    const CDib up(Dir() + "Button1U.img");
    const CDib down(Dir() + "Button1D.img");
    const CDib disabled(Dir() + "Button1X.img");
    auto* button = new CNewButton("Ok", &m_window);
    // The hover picture is null but the hover index is 2. The test expects kUp[2]: the up picture
    // drawn at the hover index, not at the up index 0.
    button->SetImages(&up, &down, &disabled, nullptr, kW, kH, 0, 1, 2, 2);
    button->setGeometry(10, 10, kW, kH);
    ShowWindow();
    EXPECT_EQ(Shown(*button, "new-button-preloaded-up"), kUp[0]);
    QTest::mouseMove(button, QPoint(5, 5));
    EXPECT_EQ(Shown(*button, "new-button-preloaded-hover"), kUp[2]);
}

TEST_F(NewButtonTest, TabNeverStopsOnAButtonAndSpaceNeverPressesIt)
{
    // The skinned buttons show no focus, so the keyboard passes them by.
    auto* first = new QLineEdit(&m_window);
    first->setGeometry(0, 0, 20, 10);
    CNewButton* button = AddButton(30, 0, 0, 0, 0);
    auto* second = new QLineEdit(&m_window);
    second->setGeometry(60, 0, 20, 10);
    QSignalSpy clicked(button, &QPushButton::clicked);
    ShowWindow();
    m_window.activateWindow();
    first->setFocus();
    // The button is built with no focus policy, which is why Tab skips it.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    // Four rounds of Tab then Space: Space goes to whichever line edit holds the focus, never to
    // the button.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), button) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(QApplication::focusWidget(), button) << "a click does not take the focus either";
    // The mouse click left the focus on a line edit, so this Space cannot press the button a
    // second time.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1) << "only the mouse click";
}
