/*
 * Checks the gradient progress bar by rendering it to an image and reading pixels: filled columns
 * must carry the colour of the band they fall in, and the rest the 3D face colour. Each test sets
 * size, range, colours and position, then calls Render, which saves the picture and returns it.
 * The later tests check CMemDC, which gathers drawing off-screen in target coordinates, copies
 * only its rectangle when it leaves scope, takes the clip box when given no rectangle, and draws
 * straight to a printer.
 */
#include "Artifacts.h"

#include "controls/GradientProgressCtrl.h"
#include "controls/MemDC.h"
#include "platform/ui/Gdi.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The colour the bar shows where it is not filled, taken from the system's 3D face colour.
QColor Face()
{
    return ToQColor(GetSysColor(COLOR_3DFACE));
}

// Where bands are narrower than a pixel, a pixel shows one of the first few bands.
bool Near(QColor a, QColor b)
{
    // A tolerance of 4 per channel: at width 97, 255 bands share about 2.6 bands per pixel, so
    // column 0 may show band 1 or 2, e.g. (254, 0, 1), instead of pure red.
    return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
           std::abs(a.blue() - b.blue()) <= 4;
}

QImage Render(CGradientProgressCtrl& bar, const char* artifact)
{
    // The returned image is what every pixel check reads.
    return SaveArtifact(bar, QString::fromUtf8(artifact));
}

} // namespace

TEST(GradientProgressCtrlTest, AtTheLowerBoundTheBarIsEmpty)
{
    CGradientProgressCtrl bar;
    bar.resize(100, 10);
    // Position stays at the lower bound, so no column in the middle row may be filled.
    bar.SetRange(0, 100);
    const QImage image = Render(bar, "gradient-empty");
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(image.pixelColor(x, 5), Face()) << x;
}

TEST(GradientProgressCtrlTest, FullBarShowsEveryBandAndItsLastColumn)
{
    // Red to blue is 255 bands; at 255 pixels each band is one column.
    CGradientProgressCtrl bar;
    bar.resize(255, 8);
    bar.SetPos(100);
    const QImage image = Render(bar, "gradient-full-255");
    for (int x = 0; x < 255; ++x)
        ASSERT_EQ(image.pixelColor(x, 4), QColor(255 - x, 0, x)) << x;

    // At widths where the band edges fall between pixels the last band still
    // reaches the right edge.
    for (int width : {305, 301, 97, 1000}) {
        bar.resize(width, 8);
        const QImage wide = Render(bar, "gradient-full-wide");
        // (1, 0, 254) is band 254, the last one, so the final column must hold it even when band
        // edges are fractional.
        EXPECT_EQ(wide.pixelColor(width - 1, 4), QColor(1, 0, 254)) << width;
        // Row 7 is the bottom row of the 8-pixel bar, so the gradient must reach the full height.
        EXPECT_TRUE(Near(wide.pixelColor(0, 7), QColor(255, 0, 0))) << width;
    }
}

TEST(GradientProgressCtrlTest, LastColumnIsFilledWhereBandEdgesRoundShort)
{
    // Seven bands over 61 pixels: 7 * (61 / 7.0) truncates to 60.
    CGradientProgressCtrl bar;
    bar.resize(61, 8);
    bar.SetStartColour(RGB(0, 0, 0));
    bar.SetEndColour(RGB(7, 0, 0));
    bar.SetPos(100);
    const QImage image = Render(bar, "gradient-seven-bands-full");
    // Column 60 lies past the truncated edge yet must take the last band, (6, 0, 0), rather than
    // the face colour.
    EXPECT_EQ(image.pixelColor(60, 4), QColor(6, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 4), QColor(0, 0, 0));
}

TEST(GradientProgressCtrlTest, HalfWayEndsAtTheBandEdgeAfterTheMiddle)
{
    // 255 bands over 100 pixels: column 50 lies in the band from 50 to 51.
    CGradientProgressCtrl bar;
    bar.resize(100, 10);
    bar.SetStartColour(0xFFFFC0);
    bar.SetEndColour(0xFF0000);
    bar.SetPos(50);
    const QImage image = Render(bar, "gradient-half");
    // Only Near is used at column 0 because several bands fall into one pixel at this width.
    EXPECT_TRUE(Near(image.pixelColor(0, 5), ToQColor(0xFFFFC0)));
    for (int x = 0; x <= 50; ++x)
        ASSERT_NE(image.pixelColor(x, 5), Face()) << x;
    for (int x = 51; x < 100; ++x)
        ASSERT_EQ(image.pixelColor(x, 5), Face()) << x;
}

TEST(GradientProgressCtrlTest, TheBandThatCrossesThePositionIsFilledToItsEdge)
{
    // Seven bands over 61 pixels start at 0, 8, 17, 26, 34, 43 and 52; band i
    // has the colour (i, 0, 0). The fill ends at the right edge of the band
    // holding the first column past the filled width, even when the filled
    // width falls right on a band edge.
    struct Case
    {
        int pos;
        int filledWidth; // pos * 61 / 100, truncated
        int end;         // first column of background
    };
    const Case cases[] = {
        {2, 1, 8}, {10, 6, 8}, {42, 25, 26}, {43, 26, 34}, {50, 30, 34}, {85, 51, 52}, {99, 60, 61},
    };
    CGradientProgressCtrl bar;
    bar.resize(61, 8);
    bar.SetStartColour(RGB(0, 0, 0));
    bar.SetEndColour(RGB(7, 0, 0));
    for (const Case& c : cases) {
        bar.SetPos(c.pos);
        const QImage image = Render(bar, "gradient-seven-bands");
        for (int x = 0; x < c.end; ++x) {
            // Maps a column to its band from the start columns listed above.
            const int band = x < 8 ? 0 : x < 17 ? 1 : x < 26 ? 2 : x < 34 ? 3 : x < 43 ? 4 : x < 52 ? 5 : 6;
            ASSERT_EQ(image.pixelColor(x, 7), QColor(band, 0, 0)) << "pos " << c.pos << ", x " << x;
        }
        for (int x = c.end; x < 61; ++x)
            ASSERT_EQ(image.pixelColor(x, 7), Face()) << "pos " << c.pos << ", x " << x;
    }
    bar.SetPos(50);
    Render(bar, "gradient-seven-bands-half");
}

TEST(GradientProgressCtrlTest, EqualColoursFillWithThatColourWithoutDividingByZero)
{
    CGradientProgressCtrl bar;
    bar.resize(100, 10);
    bar.SetStartColour(RGB(0, 128, 0));
    bar.SetEndColour(RGB(0, 128, 0));
    bar.SetPos(30);
    QImage image = Render(bar, "gradient-equal-colours");
    // With one colour the fill ends right at 30 * 100 / 100 = 30, and a full bar reaches column
    // 99.
    EXPECT_EQ(image.pixelColor(29, 5), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(30, 5), Face());
    bar.SetPos(100);
    image = Render(bar, "gradient-equal-colours-full");
    EXPECT_EQ(image.pixelColor(99, 5), QColor(0, 128, 0));
}

TEST(GradientProgressCtrlTest, RangeStepAndOddBounds)
{
    CGradientProgressCtrl bar;
    bar.resize(100, 10);
    bar.SetPos(70);
    bar.SetRange(50, 150);
    // SetPos(70) came before SetRange, so the position is reset to 50.
    EXPECT_EQ(bar.GetPos(), 50) << "a new range starts at its lower bound";
    bar.SetStep(25);
    bar.StepIt();
    bar.StepIt();
    // Two steps of 25 from 50 give 100, the middle of 50 to 150, so the fill matches the half-way
    // test: column 50 filled, 51 not.
    EXPECT_EQ(bar.GetPos(), 100);
    QImage image = Render(bar, "gradient-offset-range");
    EXPECT_NE(image.pixelColor(50, 5), Face()) << "the band holding the middle column";
    EXPECT_EQ(image.pixelColor(51, 5), Face());

    // An empty range must draw nothing filled.
    bar.SetRange(0, 0);
    bar.SetPos(0);
    image = Render(bar, "gradient-zero-range");
    EXPECT_EQ(image.pixelColor(0, 5), Face());
    bar.SetRange(-10, 0);
    bar.SetPos(0);
    image = Render(bar, "gradient-range-ending-at-zero");
    // At the upper bound of a range ending at 0 the bar is full, ending in the last band's colour.
    EXPECT_EQ(image.pixelColor(99, 5), QColor(1, 0, 254));
}

TEST(GradientProgressCtrlTest, PercentageIsWrittenInWhiteInTheMiddle)
{
    CGradientProgressCtrl bar;
    bar.resize(200, 20);
    bar.ShowPercent(TRUE);
    bar.SetPos(50);
    const QImage image = Render(bar, "gradient-percent");
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 80; x < 120; ++x)
            white += image.pixelColor(x, y) == QColor(255, 255, 255);
    // The text sits in the middle columns; the left 60 columns, filled with gradient, must hold no
    // pure white.
    EXPECT_GT(white, 5);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_NE(image.pixelColor(x, y), QColor(255, 255, 255));
}

TEST(MemDCTest, DrawsInTargetCoordinatesAndCopiesOnlyItsRectangle)
{
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        CMemDC memDC(painter, CRect(10, 10, 30, 30));
        EXPECT_TRUE(memDC.IsOffScreen());
        memDC->fillRect(0, 0, 40, 40, Qt::red);
        memDC->fillRect(20, 20, 5, 5, Qt::blue);
        // Drawing stays off-screen until memDC goes out of scope.
        EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::white))
            << "nothing reaches the target before the end";
    }
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(22, 22), QColor(Qt::blue));
    // Column 30 and row 30 stay white, so the rectangle's right and bottom edges are exclusive.
    EXPECT_EQ(target.pixelColor(30, 30), QColor(Qt::white));
    SaveArtifact(target, QStringLiteral("memdc-rect"));
}

TEST(MemDCTest, EmptyRectangleDrawsNothing)
{
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        // A zero-width rectangle, so nothing may reach the target.
        CMemDC memDC(painter, CRect(5, 5, 5, 9));
        memDC->fillRect(0, 0, 10, 10, Qt::red);
    }
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
    CGradientProgressCtrl bar;
    bar.resize(0, 10);
    bar.SetPos(50);
    // A zero-width bar must repaint without failing.
    bar.repaint();
}

TEST(MemDCTest, CoversTheClipBoxAndDrawsStraightToAPrinter)
{
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        painter.setClipRect(0, 0, 20, 40);
        CMemDC memDC(painter);
        // With no rectangle given, the buffer takes the painter's clip box.
        EXPECT_EQ(memDC.GetRect(), CRect(0, 0, 20, 40));
        memDC->fillRect(0, 0, 40, 40, Qt::green);
    }
    EXPECT_EQ(target.pixelColor(19, 39), QColor(Qt::green));
    // Column 20 lies outside the clip, so the copy leaves it white.
    EXPECT_EQ(target.pixelColor(20, 0), QColor(Qt::white));

    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    QPainter painter(&printer);
    CMemDC memDC(painter);
    // On a printer nothing is buffered: memDC hands back the caller's own painter.
    EXPECT_FALSE(memDC.IsOffScreen());
    EXPECT_EQ(&memDC.Painter(), &painter);
}
