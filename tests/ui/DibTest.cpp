/*
 * Tests CDib loading and drawing offscreen. Each test writes a strip of solid-colour frames with
 * SaveStrip into a temporary folder and loads it by path through CDib. It then draws into a white
 * RGB32 canvas with QPainter and checks the result pixel by pixel with AllPixels. Frames are
 * equal-width cells side by side: two 64-wide frames give a 128 x 65 picture. Some canvases are
 * kept with SaveArtifact.
 */
#include "Artifacts.h"
#include "SkinFixture.h"

#include "controls/Dib.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds the CString path of a file in the temporary folder; the file need not exist.
CString Path(const QTemporaryDir& dir, const char* name)
{
    return CString(dir.filePath(QString::fromUtf8(name)).toStdString());
}

// White is the untouched colour, so any pixel a draw reaches shows up against it.
QImage Canvas(int w, int h)
{
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// Returns false at the first pixel that differs; an image with no pixels gives true.
bool AllPixels(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

} // namespace

TEST(DibTest, MissingFileGivesAnEmptyPictureThatDrawsNothing)
{
    QTemporaryDir dir;
    const CDib dib(Path(dir, "Nothing.img"));
    EXPECT_FALSE(dib.IsLoaded());
    EXPECT_EQ(dib.GetSize(), CSize(0, 0));
    QImage canvas = Canvas(20, 20);
    QPainter painter(&canvas);
    // Every drawing form must return FALSE for a picture that did not load.
    EXPECT_EQ(dib.Draw(painter, 0, 0), FALSE);
    EXPECT_EQ(dib.Draw(painter, 0, 0, 20, 20), FALSE);
    EXPECT_EQ(dib.DrawFrame(0, 0, 0, 10, 10, painter), FALSE);
    painter.end();
    EXPECT_TRUE(AllPixels(canvas, Qt::white));
}

TEST(DibTest, StripWithImgNameIsReadByContentAndFrameOneIsTheRightHalf)
{
    QTemporaryDir dir;
    // Red then blue, each 64 x 65, so GetSize must report 128 x 65.
    ASSERT_TRUE(SaveStrip(dir.filePath(QStringLiteral("Stamp.img")), {Qt::red, Qt::blue}, 64, 65));
    const CDib dib(Path(dir, "Stamp.img"));
    ASSERT_TRUE(dib.IsLoaded());
    EXPECT_EQ(dib.GetSize(), CSize(128, 65));
    QImage canvas = Canvas(64, 65);
    QPainter painter(&canvas);
    // Frame 1 starts at x = 1 * 64 = 64, the blue half.
    EXPECT_EQ(dib.DrawFrame(0, 0, 1, 64, 65, painter), TRUE);
    painter.end();
    EXPECT_TRUE(AllPixels(canvas, Qt::blue));
    SaveArtifact(canvas, QStringLiteral("dib-frame-1-of-2"));
}

TEST(DibTest, FrameIndexOutsideTheStripDrawsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(
        SaveStrip(dir.filePath(QStringLiteral("Button1U.img")), {Qt::red, Qt::green, Qt::blue}, 10, 8));
    const CDib dib(Path(dir, "Button1U.img"));
    const struct
    {
        int index, w, h;
    } cases[] = {{-1, 10, 8},         {-7, 10, 8}, {3, 10, 8}, {1000000, 10, 8},
                 {2147483647, 10, 8}, {0, 31, 8},  {0, 0, 8},  {0, -10, 8}};
    for (const auto& c : cases) {
        // Only the rectangle form of frame 0 with w = 10 is a frame of the strip
        // (it takes the picture's own height).
        const bool wholeFrame = c.index == 0 && c.w == 10;
        QImage canvas = Canvas(40, 10);
        QPainter painter(&canvas);
        // The point form fails for every case here.
        EXPECT_EQ(dib.DrawFrame(0, 0, c.index, c.w, c.h, painter), FALSE) << c.index << " " << c.w;
        EXPECT_EQ(dib.DrawFrame(CRect(0, 0, 40, 10), c.index, c.w, painter), wholeFrame ? TRUE : FALSE)
            << c.index << " " << c.w;
        painter.end();
        if (!wholeFrame) {
            EXPECT_TRUE(AllPixels(canvas, Qt::white)) << c.index << " " << c.w;
        }
    }
    QImage last = Canvas(10, 8);
    QPainter painter(&last);
    // The last valid index, 2, still draws blue, so the refusals above come from the index and
    // width checks, not from a picture that failed to load.
    EXPECT_EQ(dib.DrawFrame(0, 0, 2, 10, 8, painter), TRUE);
    painter.end();
    EXPECT_TRUE(AllPixels(last, Qt::blue));
}

// A cell taller or a source wider than the picture draws what the picture
// holds and leaves the rest of the destination alone.
TEST(DibTest, ACellLargerThanThePictureDrawsWhatThePictureHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(SaveStrip(dir.filePath(QStringLiteral("Button1U.img")), {Qt::red, Qt::green}, 10, 8));
    const CDib dib(Path(dir, "Button1U.img"));
    QImage canvas = Canvas(12, 12);
    {
        QPainter painter(&canvas);
        // The 10 x 11 cell at (1, 1) meets an 8-row picture: green fills 10 x 8, rows 9 to 11 and
        // column 11 stay white.
        EXPECT_EQ(dib.DrawFrame(1, 1, 1, 10, 11, painter), TRUE);
    }
    EXPECT_TRUE(AllPixels(canvas.copy(1, 1, 10, 8), Qt::green));
    EXPECT_TRUE(AllPixels(canvas.copy(0, 9, 12, 3), Qt::white));
    EXPECT_TRUE(AllPixels(canvas.copy(11, 0, 1, 12), Qt::white));
    SaveArtifact(canvas, QStringLiteral("dib-cell-taller-than-strip"));

    // Stretched: what the picture holds keeps the scale of the whole source.
    QImage stretched = Canvas(20, 20);
    {
        QPainter painter(&stretched);
        // The source is frame 1 with height 10. Scaling 10 to 20 doubles it, so the 8 rows present
        // cover 16 and the last 4 rows stay white.
        const CRect source(10, 0, 20, 10); // two rows more than the picture holds
        EXPECT_EQ(dib.Draw(painter, CRect(0, 0, 20, 20), &source), TRUE);
    }
    EXPECT_TRUE(AllPixels(stretched.copy(0, 0, 20, 16), Qt::green));
    EXPECT_TRUE(AllPixels(stretched.copy(0, 16, 20, 4), Qt::white));

    // A source that starts outside the picture still draws nothing.
    QImage outside = Canvas(10, 10);
    {
        QPainter painter(&outside);
        // Row 8 is the first row past the 8-row picture.
        const CRect source(0, 8, 10, 12);
        EXPECT_EQ(dib.Draw(painter, CRect(0, 0, 10, 10), &source), FALSE);
    }
    EXPECT_TRUE(AllPixels(outside, Qt::white));
}

TEST(DibTest, LargerDestinationStretchesWithoutBlending)
{
    QTemporaryDir dir;
    ASSERT_TRUE(SaveStrip(dir.filePath(QStringLiteral("Two.bmp")), {Qt::black, Qt::white}, 1, 1));
    const CDib dib(Path(dir, "Two.bmp"));
    QImage canvas = Canvas(20, 10);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    // Each 1 x 1 source pixel becomes a 10 x 10 block. The red fill shows any pixel left undrawn,
    // and a blended seam would break the black and white halves.
    EXPECT_EQ(dib.Draw(painter, 0, 0, 20, 10), TRUE);
    painter.end();
    EXPECT_TRUE(AllPixels(canvas.copy(0, 0, 10, 10), Qt::black));
    EXPECT_TRUE(AllPixels(canvas.copy(10, 0, 10, 10), Qt::white));
    SaveArtifact(canvas, QStringLiteral("dib-stretched"));
}
