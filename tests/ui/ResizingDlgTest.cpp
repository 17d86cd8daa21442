/*
 * Checks how the skinned resizable window paints its frame, snaps and limits its size, moves, sets
 * pointer shapes and closes. SetUp writes ten two-cell strip images, one per frame piece, into a
 * temporary directory and points the current and program directories at it. Open creates a
 * TestWindow there, and the tests compare grabbed pixels with each piece's second cell. Because
 * every colour is distinct, a pixel shows which piece and which cell was drawn. Other tests drive
 * mouse presses and moves and read back the size, the position and the pointer shape. TearDown
 * puts back only the current directory.
 */
#include "Artifacts.h"
#include "SkinFixture.h"

#include "controls/ResizingDlg.h"
#include "core/ProgramDirectory.h"
#include "platform/base/Directories.h"
#include "platform/ui/ControlId.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

// Each piece in its own colour, cell 1 a shade darker than cell 0.
struct PieceColours
{
    // The file name the strip is saved under, and the key that Cell looks a piece up by.
    const char* name;
    // The tests expect cell1 wherever the piece is drawn; cell0 differs from it, so drawing the
    // wrong cell shows up as a colour mismatch.
    QColor cell0;
    QColor cell1;
    // The size of one cell in pixels, passed to SaveStrip. The top and bottom pieces are 10 high
    // and the side pieces 10 wide, matching the 10-pixel bands that ExpectFrameFullyPainted
    // checks.
    int w, h;
};

// No two entries share a colour, in either cell, and none matches kPanel or kFrame. A grabbed
// pixel therefore points to exactly one piece and cell.
const PieceColours kPieces[] = {
    {"Resizing_U.img", QColor(250, 0, 0), QColor(200, 0, 0), 5, 10},
    {"Resizing_B.img", QColor(0, 250, 0), QColor(0, 200, 0), 5, 10},
    {"Resizing_L.img", QColor(0, 0, 250), QColor(0, 0, 200), 10, 5},
    {"Resizing_R.img", QColor(250, 250, 0), QColor(200, 200, 0), 10, 5},
    {"Resizing_LU.img", QColor(250, 0, 250), QColor(200, 0, 200), 10, 10},
    {"Resizing_RU.img", QColor(0, 250, 250), QColor(0, 200, 200), 10, 10},
    {"Resizing_LB.img", QColor(120, 60, 0), QColor(100, 50, 0), 10, 10},
    {"Resizing_RB.img", QColor(60, 120, 0), QColor(50, 100, 0), 10, 10},
    {"Resizing_CloseU.img", QColor(30, 30, 30), QColor(20, 20, 20), 10, 10},
    {"Resizing_CloseD.img", QColor(90, 90, 90), QColor(80, 80, 80), 10, 10},
};

// Equals the RGB(255, 255, 224) that TestWindow::LayoutControls passes to SetPanel, so the centre
// of the window must show it.
const QColor kPanel(255, 255, 224);
// The colour the tests expect wherever no skin piece is drawn: in the plain frame, and in place of
// a missing piece.
const QColor kFrame(127, 127, 127);

// Finds the piece by comparing names as strings rather than pointers. An unknown name returns an
// invalid QColor, so a misspelled name makes the check fail instead of passing.
QColor Cell(const char* name, int cell)
{
    for (const auto& piece : kPieces)
        if (QString::fromUtf8(piece.name) == QString::fromUtf8(name))
            return cell == 0 ? piece.cell0 : piece.cell1;
    return {};
}

// Counts its Reposition and OnCloseButton calls in public fields that the tests read.
class TestWindow : public CResizingDlg
{
public:
    int closes = 0;
    int repositions = 0;

protected:
    // Writes the current window rectangle back as the frame rectangle. The body-drag test relies
    // on this when it finds GetFrameRect equal to where the window was moved.
    void Reposition() override
    {
        ++repositions;
        SetFrameRect(GetWindowRect(), IsDocked());
    }
    void LayoutControls() override
    {
        // Fills everything 10 pixels in from each edge, leaving only the four 10-pixel bands to
        // the frame. At 100x60 the panel spans (10,10) to (90,50).
        SetPanel(10, 10, GetWidth() - 10, GetHeight() - 10, RGB(255, 255, 224), FALSE);
    }
    void OnCloseButton() override
    {
        // Counts before hiding, so the close-button test can check both the count of 1 and that
        // the window is hidden.
        ++closes;
        hide();
    }
};

class ResizingDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All strips are written before any window exists. An ASSERT inside the loop ends SetUp at
        // the first strip that cannot be saved.
        ASSERT_TRUE(m_dir.isValid());
        for (const auto& piece : kPieces)
            ASSERT_TRUE(SaveStrip(m_dir.filePath(QString::fromUtf8(piece.name)), {piece.cell0, piece.cell1},
                                  piece.w, piece.h));
        // Kept so that TearDown can restore the current directory.
        m_previousDir = GetCurrentDirectory();
        SetCurrentDirectory(CString(m_dir.path().toStdString()));
        // The window finds the strips in this directory; the missing-pieces test deletes files
        // here and then sees kFrame in their place.
        SetProgramDirectory(CString(m_dir.path().toStdString()));
    }
    void TearDown() override { SetCurrentDirectory(m_previousDir); }

    // Creates the window at (x, y) with the given size, its pointer parked
    // away from it.
    void Open(TestWindow& window, int x, int y, int w, int h, bool skinned = true)
    {
        // 80x50 is the floor the drag tests stop at; for example, dragging a corner back to
        // (10,10) ends at 80x50.
        window.SetMinSize(80, 50);
        window.SetSkinned(skinned ? TRUE : FALSE);
        // Every pixel check expects cell1, so this choice must select the second cell of each
        // strip.
        window.SetFrameImage(1);
        // Set before CreateModeless, this rectangle places the window. Once the window exists, the
        // same call only changes the record, as FrameRectAfterCreationOnlyUpdatesTheRecord shows.
        window.SetFrameRect(CRect(x, y, x + w, y + h), TRUE);
        ASSERT_EQ(window.CreateModeless(), TRUE);
        // Grabbing before the window is exposed could capture it unpainted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static QImage Grab(TestWindow& window, const char* artifact)
    {
        // Runs pending events first, so queued repaints from a resize or a press reach the image.
        QCoreApplication::processEvents();
        return SaveArtifact(window, QString::fromUtf8(artifact));
    }

    // Every pixel of the four bands inside the window's shape shows a frame piece.
    static void ExpectFrameFullyPainted(TestWindow& window, const QImage& image)
    {
        const int w = window.GetWidth();
        const int h = window.GetHeight();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A pixel is in a band when it lies within 10 pixels of any edge. For a 103x62
                // window that means x in 0..9 or 93..102, or y in 0..9 or 52..61.
                const bool band = x < 10 || y < 10 || x >= w - 10 || y >= h - 10;
                // Pixels cut away by the rounded-corner mask, and pixels under the close button,
                // are skipped; every other band pixel must be cell1 of some piece.
                if (!band || !window.mask().contains(QPoint(x, y)) ||
                    window.GetCloseButton()->geometry().contains(x, y))
                    continue;
                const QColor shown = image.pixelColor(x, y);
                bool known = false;
                for (const auto& piece : kPieces)
                    known = known || shown == piece.cell1;
                ASSERT_TRUE(known) << "unpainted frame at " << x << "," << y << " of " << w << "x" << h;
            }
    }

    QTemporaryDir m_dir;
    CString m_previousDir;
};

} // namespace

TEST_F(ResizingDlgTest, SkinnedFrameDrawsTheChosenCellOfEachPiece)
{
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    const QImage image = Grab(window, "resizing-skinned-100x60");
    EXPECT_EQ(image.pixelColor(5, 5), Cell("Resizing_LU.img", 1));
    EXPECT_EQ(image.pixelColor(95, 5), Cell("Resizing_RU.img", 1));
    EXPECT_EQ(image.pixelColor(5, 55), Cell("Resizing_LB.img", 1));
    EXPECT_EQ(image.pixelColor(95, 55), Cell("Resizing_RB.img", 1));
    EXPECT_EQ(image.pixelColor(50, 2), Cell("Resizing_U.img", 1));
    EXPECT_EQ(image.pixelColor(50, 57), Cell("Resizing_B.img", 1));
    EXPECT_EQ(image.pixelColor(2, 30), Cell("Resizing_L.img", 1));
    EXPECT_EQ(image.pixelColor(97, 30), Cell("Resizing_R.img", 1));
    EXPECT_EQ(image.pixelColor(50, 30), kPanel);
    // The mask leaves out the outermost corner pixel.
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0))) << "round corners";
    ExpectFrameFullyPainted(window, image);

    auto* close = GetDlgItemAs<CNewButton>(&window, CResizingDlg::kCloseButtonId);
    ASSERT_NE(close, nullptr);
    // The button's right edge lies 15 pixels from the window's right edge: 100 - 15 - 10 = 75. The
    // 430-wide window in the corner-drag test gives 405 the same way.
    EXPECT_EQ(close->geometry(), QRect(75, 0, 10, 10));
    EXPECT_EQ(image.pixelColor(80, 5), Cell("Resizing_CloseU.img", 1));
}

TEST_F(ResizingDlgTest, SizeOffTheGridLeavesNoUnpaintedFrame)
{
    // None of these widths is a multiple of 10, and 103, 101 and 124 are not multiples of 5
    // either, so the tiled pieces leave a remainder that still has to be covered.
    for (const QSize size : {QSize(103, 62), QSize(101, 59), QSize(124, 83)}) {
        TestWindow window;
        Open(window, 200, 150, size.width(), size.height());
        const QImage image = Grab(window, "resizing-off-grid");
        ExpectFrameFullyPainted(window, image);
    }
}

TEST_F(ResizingDlgTest, PlainFrameIsFourBandsOfTheFrameColour)
{
    TestWindow window;
    // The last argument turns the skin off, so every band point must be kFrame, whatever strips
    // are on disk.
    Open(window, 200, 150, 100, 60, false);
    const QImage image = Grab(window, "resizing-plain");
    for (const QPoint p :
         {QPoint(5, 5), QPoint(50, 2), QPoint(2, 30), QPoint(97, 30), QPoint(50, 57), QPoint(95, 55)})
        EXPECT_EQ(image.pixelColor(p), kFrame) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(50, 30), kPanel);
}

TEST_F(ResizingDlgTest, MissingPiecesShowTheFrameColour)
{
    // Removing only the top and bottom-right pieces shows that each missing piece falls back to
    // kFrame on its own, while the pieces that load, such as the left one, still draw.
    QFile::remove(m_dir.filePath(QStringLiteral("Resizing_U.img")));
    QFile::remove(m_dir.filePath(QStringLiteral("Resizing_RB.img")));
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    const QImage image = Grab(window, "resizing-missing-pieces");
    EXPECT_EQ(image.pixelColor(50, 2), kFrame);
    EXPECT_EQ(image.pixelColor(95, 55), kFrame);
    EXPECT_EQ(image.pixelColor(2, 30), Cell("Resizing_L.img", 1));
}

TEST_F(ResizingDlgTest, CornerDragSnapsToTheGridAndStopsAtTheMinimum)
{
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(97, 57));
    // The drag grows 100x60 by 333x23 to 433x83, and sizes snap down to a multiple of 5, giving
    // 430x80.
    QTest::mouseMove(&window, QPoint(97 + 333, 57 + 23));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(97 + 333, 57 + 23));
    EXPECT_EQ(window.GetWidth(), 430) << "433 ends at 430";
    EXPECT_EQ(window.GetHeight(), 80);
    EXPECT_EQ(window.GetWindowRect(), CRect(200, 150, 630, 230)) << "the top-left corner stays";
    EXPECT_EQ(window.GetCloseButton()->geometry(), QRect(405, 0, 10, 10));
    Grab(window, "resizing-after-corner-drag");

    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(427, 77));
    // Moving from (427,77) to (10,10) would leave 13x13, so both sides stop at the 80x50 minimum
    // from Open.
    QTest::mouseMove(&window, QPoint(10, 10));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window.GetWidth(), 80);
    EXPECT_EQ(window.GetHeight(), 50);
    ExpectFrameFullyPainted(window, Grab(window, "resizing-at-minimum"));
}

TEST_F(ResizingDlgTest, EdgesResizeOneWayAndLeftAndTopNever)
{
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    // A press on the right edge moves only the width: 100 + 22 = 120, while the 40-pixel vertical
    // move is ignored.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(98, 30));
    QTest::mouseMove(&window, QPoint(98 + 22, 30 + 40));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(98 + 22, 30 + 40));
    EXPECT_EQ(window.GetWidth(), 120);
    EXPECT_EQ(window.GetHeight(), 60);

    // A press on the bottom edge moves only the height: 60 + 17 = 77, which snaps down to 75,
    // while the 40-pixel horizontal move is ignored.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 58));
    QTest::mouseMove(&window, QPoint(90, 58 + 17));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(90, 58 + 17));
    EXPECT_EQ(window.GetWidth(), 120);
    EXPECT_EQ(window.GetHeight(), 75);

    // Pointer shapes: grips on the right and bottom only.
    QTest::mouseMove(&window, QPoint(118, 30));
    EXPECT_EQ(window.cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(&window, QPoint(50, 73));
    EXPECT_EQ(window.cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseMove(&window, QPoint(117, 72));
    EXPECT_EQ(window.cursor().shape(), Qt::SizeFDiagCursor);
    // The right grip runs up to the top, so the top-right corner resizes sideways only.
    QTest::mouseMove(&window, QPoint(118, 1));
    EXPECT_EQ(window.cursor().shape(), Qt::SizeHorCursor);
    // The left and top edges, and the top-left and bottom-left corners, have no grip, so they show
    // the arrow.
    for (const QPoint p : {QPoint(1, 30), QPoint(50, 1), QPoint(1, 1), QPoint(1, 65)}) {
        QTest::mouseMove(&window, p);
        EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor) << p.x() << "," << p.y();
    }
}

TEST_F(ResizingDlgTest, AnEdgeDragSnapsBothSidesToTheGridAndTheMinimum)
{
    // The side the edge does not move ends on the grid and at least at the
    // minimum (80 x 50) too.
    struct Case
    {
        QSize opened;
        QPoint grip;
        QPoint by;
        QSize ends;
    };
    // The expected sizes snap down to a multiple of 5 and are then raised to the minimum. For
    // example, 103 + 22 = 125 stays, 62 becomes 60, 100 - 3 = 97 becomes 95, 43 is raised to 50,
    // and 72 is raised to 80.
    const Case cases[] = {
        {{103, 62}, {100, 30}, {22, 9}, {125, 60}}, // right edge, height off the grid
        {{103, 62}, {50, 60}, {9, 14}, {100, 75}},  // bottom edge, width off the grid
        {{100, 43}, {97, 20}, {-3, 0}, {95, 50}},   // right edge, height below the minimum
        {{72, 60}, {30, 58}, {0, 3}, {80, 60}},     // bottom edge, width below the minimum
    };
    for (const Case& c : cases) {
        TestWindow window;
        Open(window, 200, 150, c.opened.width(), c.opened.height());
        QTest::mousePress(&window, Qt::LeftButton, {}, c.grip);
        QTest::mouseMove(&window, c.grip + c.by);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, c.grip + c.by);
        EXPECT_EQ(QSize(window.GetWidth(), window.GetHeight()), c.ends) << c.grip.x() << "," << c.grip.y();
        // The recorded size and the widget's actual size must agree after the drag.
        EXPECT_EQ(window.size(), c.ends);
        ExpectFrameFullyPainted(window, Grab(window, "resizing-edge-drag-snapped"));
    }
}

TEST_F(ResizingDlgTest, DraggingTheBodyOrTheLeftEdgeMovesTheWindow)
{
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    // A press on the left edge moves the window instead of resizing it. The (40,25) move takes
    // (200,150) to (240,175) at the same 100x60 size.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(2, 30));
    QTest::mouseMove(&window, QPoint(2 + 40, 30 + 25));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(2, 30));
    EXPECT_EQ(window.GetWindowRect(), CRect(240, 175, 340, 235));
    EXPECT_EQ(window.GetFrameRect(), CRect(240, 175, 340, 235)) << "the window recorded where it stands";
    EXPECT_GT(window.repositions, 0);
    // Open passed TRUE to SetFrameRect, and the move leaves that flag set.
    EXPECT_TRUE(window.IsDocked());
}

TEST_F(ResizingDlgTest, FrameRectAfterCreationOnlyUpdatesTheRecord)
{
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    // Once the window exists, the new rectangle is only recorded: the window keeps its 200,150 to
    // 300,210 geometry.
    window.SetFrameRect(CRect(0, 0, 300, 300), FALSE);
    EXPECT_EQ(window.GetWindowRect(), CRect(200, 150, 300, 210));
    EXPECT_EQ(window.GetFrameRect(), CRect(0, 0, 300, 300));
}

TEST_F(ResizingDlgTest, CloseButtonCallsTheWindowsCloseAction)
{
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    // (80,5) in the window is the middle of the 10x10 button at x 75; while the button is pressed,
    // it shows the CloseD strip.
    QTest::mousePress(window.GetCloseButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Grab(window, "resizing-close-pressed").pixelColor(80, 5), Cell("Resizing_CloseD.img", 1));
    // OnCloseButton runs on release rather than on press, exactly once.
    QTest::mouseRelease(window.GetCloseButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ResizingDlgTest, SwitchingTheSkinOffRedrawsPlain)
{
    TestWindow window;
    Open(window, 200, 150, 100, 60);
    window.SetSkinned(FALSE);
    // Clearing the skin alone does not repaint the frame; UpdateFrame triggers the redraw that the
    // top-edge pixel check reads.
    window.UpdateFrame();
    EXPECT_EQ(Grab(window, "resizing-skin-switched-off").pixelColor(50, 2), kFrame);
}
