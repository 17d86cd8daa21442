#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

// Shared drawing vocabulary of the default-skin generator. Every picture is
// drawn at 100% scale for the exact pixel size its window expects.
namespace skin {

// The palette: a calm blue for the send side, a warm apricot for the receive
// side, and the three frame tints of the resizable windows.
namespace colors {
inline const QColor kInk(31, 45, 61);
inline const QColor kBlue(47, 111, 174);
inline const QColor kBlueDark(30, 78, 130);
inline const QColor kBlueLight(214, 230, 245);
inline const QColor kSendTop(236, 243, 251);
inline const QColor kSendBottom(205, 223, 242);
inline const QColor kSendLine(160, 190, 222);
inline const QColor kReceiveTop(255, 246, 236);
inline const QColor kReceiveBottom(246, 222, 196);
inline const QColor kReceiveLine(226, 186, 146);
inline const QColor kOrange(232, 128, 48);
inline const QColor kOrangeDark(184, 92, 26);
inline const QColor kGrey(150, 156, 164);
} // namespace colors

// The frame tints of the resizable windows, by frame image index: blue (buddy
// window, chat room), green (confirm list, private chat), yellow (room list).
struct FrameTint
{
    QColor light;
    QColor dark;
};
const std::vector<FrameTint>& FrameTints();

// An opaque picture of the given size.
QImage NewImage(int width, int height, const QColor& fill = Qt::white);
// The part of a background a control covers, so that a button drawn on it
// blends into the window pixel for pixel.
QImage Crop(const QImage& background, int x, int y, int width, int height);
// Side by side, left to right: a strip of equal cells.
QImage Strip(const std::vector<QImage>& cells);

QFont UiFont(int pixelSize, bool bold = false);
// The largest font up to pixelSize (not below 7) whose rendering of text fits in width.
QFont FittingFont(const QString& text, int width, int pixelSize, bool bold);
void Antialias(QPainter& painter);
QPainterPath RoundedRect(const QRectF& rect, qreal radius);
// A soft drop shadow under a rounded rectangle.
void DrawShadow(QPainter& painter, const QRectF& rect, qreal radius, int depth, int alpha);
// The program's mark: two interlaced wisps, drawn into rect.
void DrawMark(QPainter& painter, const QRectF& rect, const QColor& first, const QColor& second);

// Saves as a Windows bitmap (24 bits per pixel), whatever the extension; exits on failure.
void SaveBitmap(const QImage& image, const QString& path);
// Saves as a 32-bit Windows bitmap that keeps the alpha channel (transparent
// corners of a button that stands on windows of different colours).
void SaveBitmapWithAlpha(const QImage& image, const QString& path);

// Backgrounds of the send window, the receive view and the network window.
QImage SendBackground();
QImage ReceiveBackground();
QImage NetworkBackground();

// The link button's place on the send window, as the skin description gives it.
inline const QRect kLinkRect(224, 44, 100, 30);

// Toolbar icons of the main windows, one per cell of "ButtonU.bmp".
enum class Icon
{
    UserState,
    AutoWrite,
    Mailbox,
    Chat,
    Hide,
    Previous,
    Next,
    Store,
    Trash,
    Address,
    Attach,
    Style
};
void DrawIcon(QPainter& painter, Icon icon, const QColor& color);

enum class State
{
    Up,
    Down,
    Hover,
    Disabled
};
// A round 20 x 20 toolbar chip with its icon, drawn over the given background crop.
QImage ToolbarChip(const QImage& under, Icon icon, State state);
// The 64 x 65 postage stamp: send (reply = false) or reply.
QImage Stamp(const QImage& under, bool reply, bool pressed, qreal planeShift = 0, qreal shine = -1);
// A captioned push button of the dialogs.
QImage PushButton(int width, int height, const QString& caption, State state, const QImage& under);

// Writes every strip of the skin; dir is the program directory, skinDir the skin folder.
void WriteStrips(const QString& dir, const QString& skinDir, const QImage& send, const QImage& receive,
                 const QImage& network);
void WriteClips(const QString& dir, const QString& skinDir, const QImage& send, const QImage& receive);
void WriteSounds(const QString& dir);
// The 16 x 16 pictures of the menu items, with transparent backgrounds.
void WriteMenuPictures(const QString& skinDir);

[[noreturn]] void Fail(const QString& message);

} // namespace skin
