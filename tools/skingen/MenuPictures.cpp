/*
 * Draws the 16 x 16 menu-item pictures and writes them as 32-bit bitmaps that keep their
 * transparency. Every picture goes through MenuPicture, which hands a cleared, antialiased canvas
 * to a drawing callback. FromIcon and Person reuse the 20 x 20 toolbar icons by shifting them onto
 * the smaller canvas. Lock and the inline lambdas draw their own shapes in picture coordinates.
 * WriteMenuPictures first builds the whole table of file names and pictures, then saves each entry
 * into the skin folder.
 */
#include "SkinGen.h"

#include <QDir>

namespace skin {

namespace {

// This is the side of every menu picture in pixels; all the hand-placed coordinates below assume 0
// to 16.
constexpr int kSize = 16;

// A transparent 16 x 16 picture drawn by draw, antialiased, with the pen of
// the toolbar icons.
QImage MenuPicture(const std::function<void(QPainter&)>& draw)
{
    // The image is ARGB32 filled with transparency, so every pixel that draw leaves untouched
    // stays see-through when it is saved with alpha.
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Antialias(p);
    // draw runs once, before the image is returned, so callbacks that capture locals by reference
    // use them only while those locals exist.
    draw(p);
    return image;
}

// A toolbar icon (drawn on a 20 x 20 grid) with its centre on the picture's.
QImage FromIcon(Icon icon, const QColor& color)
{
    return MenuPicture([&](QPainter& p) {
        // Shifting by (-2, -2) moves the icon grid's centre (10, 10) onto the picture's centre (8,
        // 8). The outer two pixels of the 20 x 20 grid fall off the canvas.
        p.translate(-2, -2);
        DrawIcon(p, icon, color);
    });
}

// All strokes use round caps and joins, with 1.6 px as the default width.
QPen Pen(const QColor& color, qreal width = 1.6)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A person with a small badge drawn by badge at the lower right.
QImage Person(const QColor& color, const std::function<void(QPainter&)>& badge)
{
    return MenuPicture([&](QPainter& p) {
        p.save();
        // The person sits one pixel left of FromIcon's placement, centred at (7, 8), which leaves
        // the lower right free for the badge. restore returns the badge to plain picture
        // coordinates.
        p.translate(-3, -2);
        DrawIcon(p, Icon::UserState, color);
        p.restore();
        // A null badge, as for the normal state, leaves only the person.
        if (badge)
            badge(p);
    });
}

QImage Lock(bool closed)
{
    const QColor color = closed ? colors::kOrange : colors::kBlue;
    return MenuPicture([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(3.5, 7.5, 9, 6.5), 1.5, 1.5);
        p.setPen(Pen(color));
        p.setBrush(Qt::NoBrush);
        // Closed: the shackle in both posts; open: lifted off the right one.
        const qreal lift = closed ? 0 : 2.5;
        QPainterPath shackle;
        shackle.moveTo(5, 7.8);
        shackle.lineTo(5, 5.5);
        // arcTo starts at 180° and sweeps -180°, passing over the top of a 6-wide circle from x =
        // 5 to x = 11. arcTo also joins the current point to the arc's start. Closed: the arc ends
        // at (11, 5.5) and the right post drops to 7.8, just inside the body's top edge at 7.5.
        // Open: lift = 2.5 raises the arc to end at (11, 3), the left post stretches up to y = 3,
        // and the right post stops at 5.0, above the body.
        shackle.arcTo(QRectF(5, 2.5 - lift, 6, 6), 180, -180);
        shackle.lineTo(11, closed ? 7.8 : 5.5 - lift + 2);
        p.drawPath(shackle);
    });
}

} // namespace

void WriteMenuPictures(const QString& skinDir)
{
    const QColor blue = colors::kBlue;
    const QColor orange = colors::kOrange;
    // Every picture is drawn here, while the array is built, before any file is written.
    const struct
    {
        const char* name;
        QImage picture;
    } pictures[] = {
        {"MenuSend.bmp", MenuPicture([&](QPainter& p) {
             // A paper plane.
             p.setPen(Pen(blue));
             p.drawPolygon(QPolygonF({QPointF(2, 7.5), QPointF(14, 2.5), QPointF(10.5, 13.5)}));
             p.drawLine(QPointF(14, 2.5), QPointF(7.5, 9.5));
             p.drawLine(QPointF(7.5, 9.5), QPointF(7.5, 13));
         })},
        {"MenuMailbox.bmp", FromIcon(Icon::Mailbox, blue)},
        {"MenuAutoWrite.bmp", FromIcon(Icon::AutoWrite, blue)},
        {"MenuAddressBook.bmp", FromIcon(Icon::Address, blue)},
        {"MenuAttach.bmp", FromIcon(Icon::Attach, blue)},
        {"MenuPrivate.bmp", Lock(false)},
        {"MenuPrivateOn.bmp", Lock(true)},
        {"MenuSkin.bmp", MenuPicture([&](QPainter& p) {
             // A painter's palette with three dabs.
             p.setPen(Pen(blue));
             QPainterPath board;
             board.addEllipse(QRectF(2, 3, 12, 10));
             QPainterPath hole;
             hole.addEllipse(QRectF(9, 8.5, 3, 3));
             // The thumb hole is subtracted from the board, so the outline also runs round the
             // hole and the hole's inside stays transparent.
             p.drawPath(board.subtracted(hole));
             p.setPen(Qt::NoPen);
             p.setBrush(orange);
             p.drawEllipse(QPointF(5.5, 7), 1.3, 1.3);
             p.setBrush(colors::kBlueDark);
             p.drawEllipse(QPointF(8.5, 5.6), 1.3, 1.3);
             p.setBrush(colors::kGrey);
             p.drawEllipse(QPointF(5.8, 10.4), 1.3, 1.3);
         })},
        {"MenuOptions.bmp", MenuPicture([&](QPainter& p) {
             // A cog: eight teeth round a ring.
             p.setPen(Pen(blue, 2.2));
             // Each tooth is the same stroke from radius 4.6 to 6.2 above the centre, rotated in
             // 45° steps about (8, 8). save/restore undoes the translate and rotate after every
             // tooth.
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(8, 8);
                 p.rotate(45.0 * i);
                 p.drawLine(QPointF(0, -4.6), QPointF(0, -6.2));
                 p.restore();
             }
             p.setPen(Pen(blue));
             p.drawEllipse(QPointF(8, 8), 3.8, 3.8);
             p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
         })},
        {"MenuHelp.bmp", MenuPicture([&](QPainter& p) {
             p.setPen(Pen(blue));
             p.drawEllipse(QPointF(8, 8), 6.2, 6.2);
             p.setFont(UiFont(10, true));
             // The pen set for the circle also gives the question mark its colour.
             p.drawText(QRectF(2, 2, 12, 12), Qt::AlignCenter, QStringLiteral("?"));
         })},
        {"MenuStateNormal.bmp", Person(blue, nullptr)},
        {"MenuStateAutoReply.bmp", Person(blue,
                                          [&](QPainter& p) {
                                              // A small turning-back arrow.
                                              p.setPen(Pen(orange, 1.4));
                                              // The arc runs 270° clockwise from the top, with
                                              // angles in sixteenths of a degree. The two strokes
                                              // meeting at (12, 8.5) form its arrowhead.
                                              p.drawArc(QRectF(9.5, 8.5, 5, 5), 90 * 16, -270 * 16);
                                              p.drawLine(QPointF(12, 8.5), QPointF(10.6, 7.4));
                                              p.drawLine(QPointF(12, 8.5), QPointF(10.6, 9.8));
                                          })},
        {"MenuStateDeny.bmp", Person(blue,
                                     [&](QPainter& p) {
                                         // A no-entry sign.
                                         p.setPen(Qt::NoPen);
                                         p.setBrush(orange);
                                         p.drawEllipse(QPointF(12, 11.5), 3.3, 3.3);
                                         p.setPen(Pen(Qt::white, 1.4));
                                         // A white bar across the orange disc, drawn after the
                                         // disc so it shows on top.
                                         p.drawLine(QPointF(10.3, 11.5), QPointF(13.7, 11.5));
                                     })},
        {"MenuStateHide.bmp", Person(colors::kGrey,
                                     [&](QPainter& p) {
                                         p.setPen(Pen(orange, 1.5));
                                         p.drawLine(QPointF(10, 9.5), QPointF(14, 13.5));
                                         p.drawLine(QPointF(14, 9.5), QPointF(10, 13.5));
                                     })},
        {"MenuPrivateChat.bmp", FromIcon(Icon::Chat, blue)},
        {"MenuMultiChat.bmp", MenuPicture([&](QPainter& p) {
             // Two bubbles, one behind the other.
             p.save();
             // The orange bubble is drawn first at 80% scale, and the blue one, drawn afterwards
             // at 85% further left and lower, overlaps it. restore makes the second transform
             // start from the untransformed canvas.
             p.translate(1, -3);
             p.scale(0.8, 0.8);
             DrawIcon(p, Icon::Chat, orange);
             p.restore();
             p.translate(-4, 0);
             p.scale(0.85, 0.85);
             DrawIcon(p, Icon::Chat, blue);
         })},
        {"MenuPrint.bmp", MenuPicture([&](QPainter& p) {
             p.setPen(Pen(blue));
             p.drawRect(QRectF(4.5, 2.5, 7, 4));
             p.drawRoundedRect(QRectF(2, 6.5, 12, 5.5), 1.2, 1.2);
             // The white-filled sheet is drawn after the printer body, so it covers the body's
             // lower part; the thin line is drawn across the sheet.
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 10, 7, 4));
             p.setPen(Pen(blue, 1));
             p.drawLine(QPointF(6, 12), QPointF(10, 12));
         })},
        {"MenuNetwork.bmp", MenuPicture([&](QPainter& p) {
             // Three computers on one line.
             p.setPen(Pen(blue, 1.2));
             p.drawLine(QPointF(2, 12.5), QPointF(14, 12.5));
             // Stems at x = 3, 8 and 13 run down to the shared line at y = 12.5. The side boxes
             // end at y = 9, where their stems begin, and the centre box reaches its stem through
             // the stroke from y 7 to 9.
             for (const qreal x : {3.0, 8.0, 13.0})
                 p.drawLine(QPointF(x, 9), QPointF(x, 12.5));
             p.setPen(Pen(blue));
             p.setBrush(colors::kBlueLight);
             p.drawRect(QRectF(5, 2.5, 6, 4.5));
             p.drawRect(QRectF(1, 6, 4, 3));
             p.drawRect(QRectF(11, 6, 4, 3));
             p.drawLine(QPointF(8, 7), QPointF(8, 9));
         })},
        {"MenuStore.bmp", FromIcon(Icon::Store, blue)},
        {"MenuDelete.bmp", FromIcon(Icon::Trash, blue)},
    };
    // SaveBitmapWithAlpha exits through Fail at the first file it cannot write, so later entries
    // are left unwritten.
    for (const auto& picture : pictures)
        SaveBitmapWithAlpha(picture.picture, QDir(skinDir).filePath(picture.name));
}

} // namespace skin
