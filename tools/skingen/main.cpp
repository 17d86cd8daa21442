// Draws the default skin into a folder laid out as a program directory:
//
//   <out>/Button1?.img Button2?.img Resizing_*.img ChatBtn?.img   dialog strips
//   <out>/Request.mmc                                             chat-request clip
//   <out>/Send.wav Receive.wav Bell.wav Stamp.wav Ring.mms         sounds
//   <out>/Skin/Default.skn                                        skin description
//   <out>/Skin/Default/                                           backgrounds, toolbar
//       strips, stamp, link, network buttons, clips, menu item pictures, and
//       copies of the dialog strips
//
// Given a name and a hue turn (degrees), it draws another skin instead: the
// same pictures with every colour's hue turned, titled and laid out under
// that name (<out>/Skin/<name>.skn and <out>/Skin/<name>/).
//
// Given --icons and a folder, it writes the program's icon instead, at the
// sizes of the desktop's icon theme: <out>/<N>x<N>/apps/tandemwisp.png.
//
// Everything is drawn here; nothing is copied from elsewhere.
#include "SkinGen.h"

#include "app/ProgramIcon.h"
#include "controls/AnimationClip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void WriteDescription(const QString& path, const QString& name)
{
    // Tag lines and value lines end in CR LF; "[Title  ]" has two blanks.
    const char* lines[] = {
        "Tandemwisp skin description",
        "[Version]",
        "3.0",
        "[Title  ]",
        "Default",
        "[Directory]",
        "Default/",
        "[CheckColor]",
        "120  64  20",
        "[TimeColor]",
        " 96  88  80",
        "[FromColor]",
        " 30  62 110",
        "[ToColor]",
        " 30  62 110",
        "[LinkPos]",
        "224  44 324  74",
        "[LinkURL]",
        "https://example.org/tandemwisp/",
    };
    QByteArray text;
    for (const char* line : lines) {
        // The title and the folder name the skin.
        if (QByteArray(line) == "Default")
            text.append(name.toUtf8()).append("\r\n");
        else if (QByteArray(line) == "Default/")
            text.append(name.toUtf8()).append("/\r\n");
        else
            text.append(line).append("\r\n");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        skin::Fail("cannot write " + path);
}

// Turns the hue of every pixel of image by degrees; greys and alpha stay.
QImage TurnedHue(QImage image, int degrees)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor colour = QColor::fromRgba(line[x]).toHsv();
            if (colour.hsvHue() >= 0)
                colour.setHsv((colour.hsvHue() + degrees) % 360, colour.hsvSaturation(), colour.value(),
                              colour.alpha());
            line[x] = colour.rgba();
        }
    }
    return image;
}

// Turns the hue of the skin's bitmaps and clips.
void TurnHue(const QString& skinDir, int degrees)
{
    QDirIterator pictures(skinDir, {"*.bmp", "*.img"}, QDir::Files);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        const QImage image(path, "BMP");
        if (image.isNull())
            skin::Fail("cannot read " + path);
        skin::SaveBitmap(TurnedHue(image, degrees), path);
    }
    QDirIterator clips(skinDir, {"*.mmc"}, QDir::Files);
    while (clips.hasNext()) {
        const QString path = clips.next();
        CAnimationClip clip;
        if (!clip.Load(path.toStdString()))
            skin::Fail("cannot read " + path);
        std::vector<QImage> frames;
        frames.reserve(static_cast<std::size_t>(clip.GetFrameCount()));
        for (int i = 0; i < clip.GetFrameCount(); ++i)
            frames.push_back(TurnedHue(clip.GetFrame(i), degrees));
        if (!clip.SetFrames(std::move(frames), clip.GetFrameDelay()) || !clip.Save(path.toStdString()))
            skin::Fail("cannot write " + path);
    }
}

// The program's icon in the layout of an icon theme (hicolor), at the sizes
// the icon is drawn at for windows and the tray and the larger ones menus use.
void WriteIcons(const QString& dir)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QDir(dir).filePath(QString("%1x%1/apps").arg(size));
        const QString path = QDir(folder).filePath("tandemwisp.png");
        if (!QDir().mkpath(folder) || !DrawProgramIcon(size).save(path, "PNG"))
            skin::Fail("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool icons = argc == 3 && std::strcmp(argv[1], "--icons") == 0;
    if (argc != 2 && argc != 4 && !icons) {
        std::fprintf(stderr, "usage: tw_skingen <output folder> [<skin name> <hue turn in degrees>]\n"
                             "       tw_skingen --icons <output folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (icons) {
        WriteIcons(QString::fromLocal8Bit(argv[2]));
        return 0;
    }

    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString skinRoot = QDir(dir).filePath("Skin");
    const QString name = argc == 4 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Default");
    const int hueTurn = argc == 4 ? ((std::atoi(argv[3]) % 360) + 360) % 360 : 0;
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        skin::Fail("bad skin name " + name);
    const QString skinDir = QDir(skinRoot).filePath(name);
    if (!QDir().mkpath(skinDir))
        skin::Fail("cannot create " + skinDir);

    const QImage send = skin::SendBackground();
    const QImage receive = skin::ReceiveBackground();
    const QImage network = skin::NetworkBackground();
    skin::SaveBitmap(send, QDir(skinDir).filePath("Send.bmp"));
    skin::SaveBitmap(receive, QDir(skinDir).filePath("Receive.bmp"));
    skin::SaveBitmap(network, QDir(skinDir).filePath("Network.bmp"));
    skin::WriteStrips(dir, skinDir, send, receive, network);
    skin::WriteClips(dir, skinDir, send, receive);
    skin::WriteSounds(dir);
    skin::WriteMenuPictures(skinDir);
    if (hueTurn != 0)
        TurnHue(skinDir, hueTurn);
    WriteDescription(QDir(skinRoot).filePath(name + ".skn"), name);
    return 0;
}
