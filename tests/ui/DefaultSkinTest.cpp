/*
 * Checks the generated default skin as it lies on disk: bitmap strips, animation clips, sounds and
 * the text description. Paths resolve against TW_DEFAULT_SKIN_DIR. Cells are cut from a strip by
 * drawing one frame onto a magenta-filled image, and counts of dark pixels stand for drawn
 * captions. Later tests lay buttons onto the window backgrounds, compare clip frames, check the
 * description's keys and the link's place, and parse WAV headers by hand. The last test
 * round-trips a clip through its byte format and checks that damaged data is refused and leaves no
 * clip loaded.
 */
#include "controls/AnimationClip.h"
#include "controls/Dib.h"
#include "platform/base/Color.h"
#include "platform/ui/QtString.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Artifacts.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

// The generated default skin, laid out as a program directory: dialog strips,
// sounds and the request clip at the top, the description in Skin/, its
// pictures and clips in Skin/Default/.
namespace {

const QString kRoot = QStringLiteral(TW_DEFAULT_SKIN_DIR);
const QString kSkin = kRoot + QStringLiteral("/Skin/Default/");

// Names starting with a slash are taken as they are; any other name is joined to the skin root, so
// "Button1U.img" becomes kRoot/Button1U.img.
CString Path(const QString& name)
{
    return FromQString(name.startsWith('/') ? name : kRoot + '/' + name);
}

// A strip holds its cells side by side: full width is cellWidth times cells, and height is one
// cell's height.
struct Strip
{
    QString path;
    int cellWidth;
    int height;
    int cells;
};

// Every picture the windows read, with the cell size and count their callers use.
const Strip kStrips[] = {
    {"Skin/Default/Send.bmp", 410, 200, 1},
    {"Skin/Default/Receive.bmp", 410, 200, 1},
    {"Skin/Default/Network.bmp", 250, 305, 1},
    {"Skin/Default/NetworkButton.bmp", 70, 30, 4},
    // Up and hover: one cell per toolbar button; down: the disabled chat button adds cell 4.
    {"Skin/Default/ButtonU.bmp", 20, 20, 12},
    {"Skin/Default/ButtonH.bmp", 20, 20, 12},
    {"Skin/Default/ButtonD.bmp", 20, 20, 13},
    {"Skin/Default/StampButton.bmp", 64, 65, 4},
    {"Skin/Default/LinkButton.bmp", 100, 30, 3},
    {"Button1U.img", 59, 15, 12},
    {"Button1D.img", 59, 15, 12},
    {"Button1X.img", 59, 15, 12},
    {"Button1H.img", 59, 15, 12},
    {"Button2U.img", 60, 25, 7},
    {"Button2D.img", 60, 25, 7},
    {"Button2X.img", 60, 25, 7},
    {"Button2H.img", 60, 25, 7},
    {"Resizing_U.img", 5, 10, 3},
    {"Resizing_B.img", 5, 10, 3},
    {"Resizing_L.img", 10, 5, 3},
    {"Resizing_R.img", 10, 5, 3},
    {"Resizing_LU.img", 10, 10, 3},
    {"Resizing_RU.img", 10, 10, 3},
    {"Resizing_LB.img", 10, 10, 3},
    {"Resizing_RB.img", 10, 10, 3},
    {"Resizing_CloseU.img", 10, 10, 3},
    {"Resizing_CloseD.img", 10, 10, 3},
    {"ChatBtnU.img", 16, 16, 3},
    {"ChatBtnD.img", 16, 16, 3},
    {"ChatBtnH.img", 16, 16, 3},
};

// The magenta fill makes any pixel the frame leaves undrawn show up when cells are compared.
QImage Cell(const CDib& dib, int index, int w, int h)
{
    QImage cell(w, h, QImage::Format_RGB32);
    cell.fill(Qt::magenta);
    QPainter painter(&cell);
    dib.DrawFrame(0, 0, index, w, h, painter);
    return cell;
}

// Pixels clearly darker than their surroundings: caption or icon ink.
int InkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
    return count;
}

// The file is split on CR LF, and each bracketed line is a key whose value is the next line. A key
// on the last line has no value and is skipped, and a repeated key keeps its last value. If the
// file cannot open, a failure is recorded and the map comes back empty.
std::map<CString, CString> ReadDescription(QString* raw = nullptr)
{
    QFile file(kRoot + "/Skin/Default.skn");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    if (raw)
        *raw = text;
    std::map<CString, CString> values;
    const QStringList lines = text.split("\r\n");
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith('[') && lines[i].endsWith(']'))
            values[FromQString(lines[i])] = FromQString(lines[i + 1]);
    return values;
}

} // namespace

// Every strip is checked at the root; paths not already under Skin/ are checked again inside
// Skin/Default/. Each file must begin with "BM" and measure cellWidth times cells by height; for
// example ButtonD.bmp must be 260 x 20.
TEST(DefaultSkinTest, EveryPictureIsABitmapOfTheSizeItsCallersCut)
{
    for (const Strip& strip : kStrips) {
        for (const QString& place : {QString(), QStringLiteral("Skin/Default/")}) {
            // The dialog strips sit in the program directory and, as part of a skin, in its folder too.
            if (!place.isEmpty() && strip.path.startsWith("Skin/"))
                continue;
            const QString name = place + strip.path;
            QFile file(kRoot + '/' + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(file.read(2), "BM") << name.toStdString() << " is an ordinary bitmap file";
            const CDib dib(Path(name));
            EXPECT_EQ(dib.GetSize(), CSize(strip.cellWidth * strip.cells, strip.height))
                << name.toStdString();
            SaveArtifact(dib.GetImage(), "skin_" + QString(name).replace('/', '_'));
        }
    }
}

TEST(DefaultSkinTest, StatesOfEveryButtonDifferAndEveryCaptionIsDrawn)
{
    for (const char* set : {"Button1", "Button2"}) {
        const int w = set == CString("Button1") ? 59 : 60;
        const int h = set == CString("Button1") ? 15 : 25;
        const CDib up(Path(QString(set) + "U.img"));
        const CDib down(Path(QString(set) + "D.img"));
        const CDib hover(Path(QString(set) + "H.img"));
        const CDib disabled(Path(QString(set) + "X.img"));
        // The cell count comes from the up strip: 708 / 59 = 12 for Button1. Every up cell must
        // differ from its down, hover and disabled cells and from each earlier up cell, and must
        // show more than 8 ink pixels.
        const int cells = up.GetSize().cx / w;
        for (int i = 0; i < cells; ++i) {
            const QImage u = Cell(up, i, w, h);
            EXPECT_NE(u, Cell(down, i, w, h)) << set << " frame " << i;
            EXPECT_NE(u, Cell(hover, i, w, h)) << set << " frame " << i;
            EXPECT_NE(u, Cell(disabled, i, w, h)) << set << " frame " << i;
            EXPECT_GT(InkPixels(u), 8) << set << " frame " << i << " shows its caption";
            for (int j = 0; j < i; ++j)
                EXPECT_NE(u, Cell(up, j, w, h)) << set << " frames " << i << " and " << j << " read alike";
        }
    }
    const CDib toolbarUp(Path("Skin/Default/ButtonU.bmp"));
    const CDib toolbarDown(Path("Skin/Default/ButtonD.bmp"));
    // The down strip has 13 cells against 12 up cells. From up cell 4 on, the matching down cell
    // is one further along, so up 4 maps to down 5 and up 11 to down 12.
    for (int i = 0; i < 12; ++i)
        EXPECT_GT(InkPixels(Cell(toolbarDown, i >= 4 ? i + 1 : i, 20, 20)), 15)
            << "down cell of up cell " << i;
    // Down cell 4 is the disabled chat button: fainter than chat's own down cell 3.
    EXPECT_LT(InkPixels(Cell(toolbarDown, 4, 20, 20)), InkPixels(Cell(toolbarDown, 3, 20, 20)));
    EXPECT_GT(InkPixels(Cell(toolbarUp, 0, 20, 20)), 0);
}

// The dialog buttons stand on white dialogs and on the buddy window's
// coloured bar: their rounded corners are transparent, their faces opaque.
TEST(DefaultSkinTest, DialogButtonCornersShowTheWindowBehind)
{
    // Filling the cell with this colour before drawing makes transparent corners read back as
    // exactly this colour.
    const QColor bar(107, 148, 173);
    for (const char* name : {"Button1U.img", "Button1H.img", "Button2U.img", "Button2D.img"}) {
        SCOPED_TRACE(name);
        const CDib strip(Path(name));
        ASSERT_TRUE(strip.IsLoaded());
        const bool small = QString(name).startsWith("Button1");
        const int w = small ? 59 : 60;
        const int h = small ? 15 : 25;
        QImage cell(w, h, QImage::Format_RGB32);
        cell.fill(bar);
        {
            QPainter painter(&cell);
            ASSERT_TRUE(strip.DrawFrame(0, 0, 0, w, h, painter));
        }
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(QColor(cell.pixel(corner)), bar) << corner.x() << "," << corner.y();
        EXPECT_NE(QColor(cell.pixel(w / 2, 1)), bar);
        // Reads the strip's own image, so an opaque face is checked without any background showing
        // through.
        EXPECT_EQ(qAlpha(strip.GetImage().pixel(w / 2, h / 2)), 255);
        SaveArtifact(cell.scaled(w * 4, h * 4), QString("skin_dialog_button_on_bar_") + name);
    }
}

// Each button's top-left and bottom-right pixels must match the background pixel beneath them at
// its place. Each button is then painted onto copies of the backgrounds, with the bell's first
// frame added, and the composed windows are saved.
TEST(DefaultSkinTest, ButtonsBlendIntoTheBackgroundWhereTheyStand)
{
    const CDib send(Path("Skin/Default/Send.bmp"));
    const CDib receive(Path("Skin/Default/Receive.bmp"));
    const CDib up(Path("Skin/Default/ButtonU.bmp"));
    const CDib stamp(Path("Skin/Default/StampButton.bmp"));
    struct Place
    {
        const CDib* strip;
        int cell;
        int w;
        int h;
        const CDib* background;
        int x;
        int y;
    };
    // Every button of the send window and the received-message window, at its place.
    const CDib link(Path("Skin/Default/LinkButton.bmp"));
    const Place places[] = {
        {&up, 0, 20, 20, &send, 291, 8},        {&up, 1, 20, 20, &send, 311, 8},
        {&up, 2, 20, 20, &send, 331, 8},        {&up, 3, 20, 20, &send, 351, 8},
        {&up, 4, 20, 20, &send, 377, 8},        {&up, 9, 20, 20, &send, 272, 164},
        {&up, 10, 20, 20, &send, 220, 8},       {&up, 11, 20, 20, &send, 240, 8},
        {&stamp, 0, 64, 65, &send, 335, 35},    {&link, 0, 100, 30, &send, 224, 44},
        {&up, 5, 20, 20, &receive, 294, 8},     {&up, 6, 20, 20, &receive, 314, 8},
        {&up, 7, 20, 20, &receive, 361, 6},     {&up, 8, 20, 20, &receive, 381, 6},
        {&stamp, 2, 64, 65, &receive, 335, 35},
    };
    // Drawing goes into converted copies, so the corner checks keep reading the untouched
    // backgrounds.
    QImage sendWindow = send.GetImage().convertToFormat(QImage::Format_RGB32);
    QImage receiveWindow = receive.GetImage().convertToFormat(QImage::Format_RGB32);
    for (const Place& p : places) {
        const QImage cell = Cell(*p.strip, p.cell, p.w, p.h);
        const QImage under = p.background->GetImage();
        // The corners of a round button show the window behind it.
        EXPECT_EQ(QColor(cell.pixel(0, 0)), QColor(under.pixel(p.x, p.y))) << p.x << "," << p.y;
        EXPECT_EQ(QColor(cell.pixel(p.w - 1, p.h - 1)), QColor(under.pixel(p.x + p.w - 1, p.y + p.h - 1)));
        QPainter painter(p.background == &send ? &sendWindow : &receiveWindow);
        p.strip->DrawFrame(p.x, p.y, p.cell, p.w, p.h, painter);
    }
    CAnimationClip bell;
    ASSERT_TRUE(bell.Load(Path("Skin/Default/Bell.mmc")));
    QPainter(&receiveWindow).drawImage(227, 7, bell.GetFrame(0));
    SaveArtifact(sendWindow, "skin_composed_send_window");
    SaveArtifact(receiveWindow, "skin_composed_receive_window");
}

// The window shows the bell's last frame once the clip has played: it is the
// bell at rest without sound strokes, the frame the clip starts with, while
// the frames between swing.
TEST(DefaultSkinTest, TheBellClipEndsAtRest)
{
    CAnimationClip bell;
    ASSERT_TRUE(bell.Load(Path("Skin/Default/Bell.mmc")));
    // With at least three frames, last - 1 is a frame other than the first and the last. With 9
    // frames, for example, last = 8, and frames 7 and 2 must differ from frame 0.
    const int last = bell.GetFrameCount() - 1;
    ASSERT_GE(last, 2);
    EXPECT_EQ(bell.GetFrame(last), bell.GetFrame(0));
    EXPECT_NE(bell.GetFrame(last - 1), bell.GetFrame(0));
    EXPECT_NE(bell.GetFrame(last / 4), bell.GetFrame(0));
    SaveArtifact(bell.GetFrame(last).scaled(120, 120), "skin_bell_last_frame");
}

TEST(DefaultSkinTest, DescriptionHasEveryKeyWithReadableValues)
{
    QString raw;
    const std::map<CString, CString> values = ReadDescription(&raw);
    EXPECT_TRUE(raw.endsWith("\r\n"));
    // The pattern finds any LF not preceded by a CR.
    EXPECT_FALSE(raw.contains(QRegularExpression("[^\r]\n"))) << "every line ends in CR LF";
    for (const char* key : {"[Version]", "[Title  ]", "[Directory]", "[CheckColor]", "[TimeColor]",
                            "[FromColor]", "[ToColor]", "[LinkPos]", "[LinkURL]"})
        EXPECT_EQ(values.count(key), 1u) << key;
    EXPECT_EQ(values.at("[Version]"), "3.0");
    EXPECT_EQ(values.at("[Title  ]"), "Default");
    EXPECT_TRUE(QDir(kRoot + "/Skin/" + ToQString(values.at("[Directory]"))).exists());
    EXPECT_EQ(values.at("[Directory]").Right(1), "/");
    for (const char* key : {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"})
        EXPECT_EQ(ColorToText(ColorFromText(values.at(key)), true), values.at(key)) << key;
    EXPECT_FALSE(values.at("[LinkURL]").IsEmpty());

    // The link button sits on the send window and covers none of its controls.
    int l = 0, t = 0, r = 0, b = 0;
    // LinkPos holds left, top, right and bottom. The rectangle must lie inside the 410 x 200 send
    // background, avoid every listed control area, and match a three-cell link strip: width times
    // 3 by height.
    ASSERT_EQ(std::sscanf(values.at("[LinkPos]").c_str(), "%3d %3d %3d %3d", &l, &t, &r, &b), 4);
    const QRect link(l, t, r - l, b - t);
    EXPECT_TRUE(QRect(0, 0, 410, 200).contains(link));
    const QRect controls[] = {{15, 15, 190, 170}, {295, 160, 100, 18}, {295, 138, 100, 18},
                              {272, 164, 20, 20}, {220, 8, 177, 20},   {335, 35, 64, 65}};
    for (const QRect& control : controls)
        EXPECT_FALSE(link.intersects(control));
    EXPECT_EQ(CDib(Path("Skin/Default/LinkButton.bmp")).GetSize(), CSize(3 * link.width(), link.height()));
}

// Each clip must load with its place's frame size, have at least 6 frames, and change between at
// least half of its frame count's worth of neighbouring pairs, using integer halving; 7 frames
// need 3 changes. A sheet of all frames is saved.
TEST(DefaultSkinTest, ClipsLoadWithTheFrameSizeOfTheirPlace)
{
    struct Clip
    {
        QString path;
        QSize frame;
    };
    const Clip clips[] = {
        {"Skin/Default/SendStamp.mmc", {64, 65}},
        {"Skin/Default/ReceiveStamp.mmc", {64, 65}},
        {"Skin/Default/Bell.mmc", {30, 30}},
        {"Skin/Default/AutoReply.mmc", {20, 20}},
        {"Request.mmc", {50, 50}},
        {"Skin/Default/Request.mmc", {50, 50}},
    };
    for (const Clip& c : clips) {
        CAnimationClip clip;
        ASSERT_TRUE(clip.Load(Path(c.path))) << clip.GetError();
        EXPECT_EQ(clip.GetFrameSize(), c.frame) << c.path.toStdString();
        EXPECT_GE(clip.GetFrameCount(), 6);
        int changes = 0;
        for (int i = 1; i < clip.GetFrameCount(); ++i)
            changes += clip.GetFrame(i) != clip.GetFrame(i - 1) ? 1 : 0;
        EXPECT_GE(changes, clip.GetFrameCount() / 2) << c.path.toStdString() << " moves";
        QImage sheet(c.frame.width() * clip.GetFrameCount(), c.frame.height(), QImage::Format_ARGB32);
        QPainter painter(&sheet);
        for (int i = 0; i < clip.GetFrameCount(); ++i)
            painter.drawImage(i * c.frame.width(), 0, clip.GetFrame(i));
        SaveArtifact(sheet, "skin_clip_" + QString(c.path).replace('/', '_'));
    }
}

// Reads a 44-byte WAV header by hand. The RIFF size must be the file size minus 8, format 1 means
// PCM, bits per sample sit at offset 34, and the data size at 40 must fill the rest of the file.
// Duration is bytes / (2 * rate * channels); 44100 bytes at 22050 Hz mono is 1 second.
TEST(DefaultSkinTest, SoundsAreShortSixteenBitWaves)
{
    for (const char* name : {"Send.wav", "Receive.wav", "Bell.wav", "Stamp.wav", "Ring.mms"}) {
        QFile file(kRoot + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray data = file.readAll();
        ASSERT_GT(data.size(), 44) << name;
        // Assembles an unsigned little-endian value from the given number of bytes at an offset.
        auto word = [&](int at, int bytes) {
            quint32 v = 0;
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<quint32>(static_cast<unsigned char>(data[at + i])) << (8 * i);
            return v;
        };
        EXPECT_EQ(data.mid(0, 4), "RIFF");
        EXPECT_EQ(word(4, 4), static_cast<quint32>(data.size() - 8));
        EXPECT_EQ(data.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(word(20, 2), 1u) << "PCM";
        EXPECT_EQ(word(34, 2), 16u) << "16 bits";
        const quint32 rate = word(24, 4);
        const quint32 bytes = word(40, 4);
        EXPECT_EQ(data.mid(36, 4), "data");
        EXPECT_EQ(bytes, static_cast<quint32>(data.size() - 44));
        const double seconds = bytes / (2.0 * rate * word(22, 2));
        EXPECT_GT(seconds, 0.1) << name;
        EXPECT_LE(seconds, 2.5) << name;
        int peak = 0;
        // Samples are signed 16-bit values from offset 44 in 2-byte steps. The peak must exceed
        // 3000 and stay below 32767.
        for (int i = 44; i + 1 < data.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<qint16>(word(i, 2)))));
        EXPECT_GT(peak, 3000) << name << " is audible";
        EXPECT_LT(peak, 32767) << name << " does not clip";
    }
}

// A three-frame 8 x 6 clip with a delay of 80 is turned into bytes and read back. FrameAt wraps
// after 3 * 80 = 240: 170 falls in frame 2, which covers 160 to 239, and 240 is frame 0 again.
TEST(AnimationClipTest, SavedClipsReadBackAndDamagedOnesAreRefusedWhole)
{
    std::vector<QImage> frames;
    for (int i = 0; i < 3; ++i) {
        QImage frame(8, 6, QImage::Format_ARGB32);
        frame.fill(QColor(40 * i, 100, 200 - 30 * i));
        frames.push_back(frame);
    }
    CAnimationClip clip;
    ASSERT_TRUE(clip.SetFrames(frames, 80));
    const QByteArray data = clip.ToData();
    CAnimationClip read;
    ASSERT_TRUE(read.LoadFromData(data)) << read.GetError();
    EXPECT_EQ(read.GetFrameCount(), 3);
    EXPECT_EQ(read.GetFrameDelay(), 80);
    EXPECT_EQ(read.GetFrame(2), frames[2]);
    EXPECT_TRUE(read.GetFrame(3).isNull());
    EXPECT_TRUE(read.GetFrame(-1).isNull());
    EXPECT_EQ(read.FrameAt(0), 0);
    EXPECT_EQ(read.FrameAt(170), 2);
    EXPECT_EQ(read.FrameAt(240), 0);
    EXPECT_EQ(read.FrameAt(100, 1, 2), 2);

    // Returns a copy with one byte changed, so each damage case below alters a single header field
    // or picture byte.
    auto patched = [&](int offset, char value) {
        QByteArray copy = data;
        copy[offset] = value;
        return copy;
    };
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case damaged[] = {
        {"empty", QByteArray()},
        {"header only", data.left(CAnimationClip::kHeaderSize)},
        {"truncated picture", data.left(data.size() - 5)},
        {"trailing bytes", data + "xx"},
        {"bad magic", patched(0, 'X')},
        {"future version", patched(4, 2)},
        {"no frames", patched(6, 0)},
        {"frame count not matching the picture", patched(6, 4)},
        {"zero width", patched(8, 0)},
        {"delay too short", patched(12, 1)},
        {"picture not a PNG", patched(CAnimationClip::kHeaderSize + 1, 'Q')},
    };
    // Each damaged load follows a good one, so IsEmpty shows that the refusal also cleared the
    // earlier clip.
    for (const Case& c : damaged) {
        ASSERT_TRUE(read.LoadFromData(data));
        EXPECT_FALSE(read.LoadFromData(c.bytes)) << c.what;
        EXPECT_FALSE(read.GetError().IsEmpty()) << c.what;
        EXPECT_TRUE(read.IsEmpty()) << c.what << ": nothing of a refused clip stays";
    }
    // SetFrames refuses an empty list and frames of differing sizes.
    EXPECT_FALSE(clip.SetFrames({}, 80));
    EXPECT_FALSE(
        clip.SetFrames({QImage(4, 4, QImage::Format_ARGB32), QImage(5, 4, QImage::Format_ARGB32)}, 80));

    TempDir dir;
    ASSERT_TRUE(clip.SetFrames(frames, 80));
    ASSERT_TRUE(clip.Save(dir / "clip.mmc"));
    EXPECT_TRUE(read.Load(dir / "clip.mmc"));
    // A missing file fails to load, and the error text names it.
    EXPECT_FALSE(read.Load(dir / "missing.mmc"));
    EXPECT_NE(read.GetError().Find("missing.mmc"), -1);
}
