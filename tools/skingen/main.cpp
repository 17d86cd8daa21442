// Draws the default skin into a folder laid out as a program directory:
//
//   <out>/Button1?.img Button2?.img Resizing_*.img ChatBtn?.img   dialog strips
//   <out>/Request.mmc                                             chat-request clip
//   <out>/Send.wav Receive.wav Bell.wav Stamp.wav Ring.mms         sounds
//   <out>/Skin/Default.skn                                        skin description
//   <out>/Skin/Default/                                           backgrounds, toolbar
//       strips, stamp, link, network buttons, clips, and copies of the dialog strips
//
// Everything is drawn here; nothing is copied from elsewhere.
#include "SkinGen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

void WriteDescription(const QString& path)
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
    for (const char* line : lines)
        text.append(line).append("\r\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        skin::Fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tw_skingen <output folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString skinRoot = QDir(dir).filePath("Skin");
    const QString skinDir = QDir(skinRoot).filePath("Default");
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
    WriteDescription(QDir(skinRoot).filePath("Default.skn"));
    return 0;
}
