/*
 * Paints the skin's buttons, stamp, link badge, frame pieces and chat buttons with QPainter, and
 * saves each set as a strip of equal cells. Most cells are painted over a copy of a cut from the
 * send, receive or network background, so each cell matches the place it is shown. Dialog buttons
 * instead start transparent, and frame pieces come from one model per tint. ToolbarChip, Stamp,
 * PushButton, LinkBadge and ChatButton draw one cell per call, and the Write functions fix the
 * cell order. WriteStrips runs every writer. The dialog, frame and chat strips also go to the
 * program folder.
 */
#include "SkinGen.h"

#include <QDir>
#include <QFontMetricsF>
#include <QLinearGradient>

#include <array>

namespace skin {

// Coordinates assume a 20 x 20 cell, and most shapes sit around (10, 10). save and restore keep
// this function's pen, brush and the Attach rotation from leaking into the caller. Colour is the
// only per-state input.
void DrawIcon(QPainter& p, Icon icon, const QColor& color)
{
    p.save();
    Antialias(p);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::UserState:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(10, 7.5), 2.9, 2.9);
        // QPainter angles are in sixteenths of a degree, so this is the upper half chord of the
        // ellipse.
        p.drawChord(QRectF(4.5, 11.5, 11, 9), 0, 180 * 16);
        break;
    case Icon::AutoWrite: {
        QPainterPath body;
        body.moveTo(13.5, 4.5);
        body.lineTo(15.5, 6.5);
        body.lineTo(8, 14);
        body.lineTo(5, 15);
        body.lineTo(6, 12);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(11.8, 6.2), QPointF(13.8, 8.2));
        break;
    }
    case Icon::Mailbox:
        p.drawRoundedRect(QRectF(4.5, 6, 11, 8.5), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(4.8, 6.5), QPointF(10, 10.8), QPointF(15.2, 6.5)}));
        break;
    case Icon::Chat: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath bubble = RoundedRect(QRectF(4, 4.5, 12.5, 9), 3);
        QPainterPath tail;
        tail.moveTo(6.5, 12);
        tail.lineTo(5.5, 16);
        tail.lineTo(10, 12.5);
        tail.closeSubpath();
        // The bubble and tail are united before filling, so one path is drawn with no seam at the
        // join. The dots are then painted in white over it.
        p.drawPath(bubble.united(tail));
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(7.2 + 3 * i, 9), 1, 1);
        break;
    }
    case Icon::Hide:
        p.setPen(QPen(color, 1.9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
        break;
    case Icon::Previous:
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(11.5, 5.5), QPointF(7, 10), QPointF(11.5, 14.5)}));
        break;
    case Icon::Next:
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8.5, 5.5), QPointF(13, 10), QPointF(8.5, 14.5)}));
        break;
    case Icon::Store:
        p.drawLine(QPointF(10, 4.5), QPointF(10, 11));
        p.drawPolyline(QPolygonF({QPointF(7, 8.5), QPointF(10, 11.5), QPointF(13, 8.5)}));
        p.drawPolyline(QPolygonF({QPointF(5, 11.5), QPointF(5, 15), QPointF(15, 15), QPointF(15, 11.5)}));
        break;
    case Icon::Trash:
        p.drawLine(QPointF(5, 6.5), QPointF(15, 6.5));
        p.drawLine(QPointF(8.5, 4.8), QPointF(11.5, 4.8));
        p.drawPolygon(
            QPolygonF({QPointF(6.5, 6.5), QPointF(13.5, 6.5), QPointF(12.8, 15.5), QPointF(7.2, 15.5)}));
        // The thinner pen applies only to the two ribs; the outline above uses the 1.6 pen.
        p.setPen(QPen(color, 1.1));
        p.drawLine(QPointF(9, 8.8), QPointF(9, 13.5));
        p.drawLine(QPointF(11, 8.8), QPointF(11, 13.5));
        break;
    case Icon::Address:
        p.drawEllipse(QPointF(8.8, 8.8), 3.6, 3.6);
        p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.6, 11.6), QPointF(15, 15));
        break;
    case Icon::Attach: {
        // A paper clip, slanted.
        p.translate(10, 10);
        p.rotate(35);
        p.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath clip;
        clip.moveTo(1.6, -3);
        clip.lineTo(1.6, 3.5);
        // QPainterPath::arcTo takes plain degrees, unlike drawArc, and negative sweeps run
        // clockwise. The three arcs join the straight runs into a nested clip outline.
        clip.arcTo(QRectF(-1.6, 1.9, 3.2, 3.2), 0, -180);
        clip.lineTo(-1.6, -5);
        clip.arcTo(QRectF(-1.6, -6.8, 4.8, 3.6), 180, -180);
        clip.lineTo(3.2, 5);
        clip.arcTo(QRectF(-3.2, 2, 6.4, 6), 0, -180);
        clip.lineTo(-3.2, -2);
        p.drawPath(clip);
        break;
    }
    case Icon::Style:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(5.5, 9.5, 9, 6.5), 1.5, 1.5);
        p.setPen(QPen(color, 1.6));
        p.setBrush(Qt::NoBrush);
        // drawArc here uses sixteenths of a degree again, giving the upper half of a 6 x 8 ellipse
        // above the filled block.
        p.drawArc(QRectF(7, 5, 6, 8), 0, 180 * 16);
        p.drawLine(QPointF(7, 9), QPointF(7, 9.8));
        p.drawLine(QPointF(13, 9), QPointF(13, 9.8));
        break;
    }
    p.restore();
}

QImage ToolbarChip(const QImage& under, Icon icon, State state)
{
    // Painting on a copy of the background keeps the pixels outside the rounded chip, and
    // translucent fills let the background show through. Up fills are at alpha 235 and Disabled at
    // 200.
    QImage cell = under.copy();
    QPainter p(&cell);
    Antialias(p);
    const QRectF chip(1.5, 1.5, 17, 17);
    // The vertical gradient spans the chip from y 1 to 19.
    QLinearGradient fill(0, 1, 0, 19);
    QColor border;
    QColor ink;
    switch (state) {
    case State::Up:
        fill.setColorAt(0, QColor(255, 255, 255, 235));
        fill.setColorAt(1, QColor(232, 240, 249, 235));
        border = QColor(150, 180, 212);
        ink = colors::kBlue;
        break;
    case State::Hover:
        fill.setColorAt(0, QColor(255, 255, 255));
        fill.setColorAt(1, QColor(207, 228, 250));
        border = colors::kBlue;
        ink = colors::kBlueDark;
        break;
    case State::Down:
        fill.setColorAt(0, colors::kBlueDark);
        fill.setColorAt(1, colors::kBlue);
        border = colors::kBlueDark;
        ink = Qt::white;
        break;
    case State::Disabled:
        fill.setColorAt(0, QColor(246, 247, 248, 200));
        fill.setColorAt(1, QColor(230, 232, 235, 200));
        border = QColor(190, 196, 204);
        ink = QColor(172, 178, 186);
        break;
    }
    // A Down chip gets no shadow and its icon moves half a pixel down and right, so it reads as
    // pressed. DrawIcon restores the painter, but the translate set here applies inside it.
    if (state != State::Down)
        DrawShadow(p, chip, 5, 1, 60);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawPath(RoundedRect(chip, 5));
    if (state == State::Down)
        p.translate(0.5, 0.5);
    DrawIcon(p, icon, ink);
    return cell;
}

QImage Stamp(const QImage& under, bool reply, bool pressed, qreal planeShift, qreal shine)
{
    // The stamp is drawn on a layer whose perforated edge is punched out, then laid on the window.
    QImage layer(64, 65, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        Antialias(p);
        const qreal shift = pressed ? 1 : 0;
        const QRectF paper(4 + shift, 4 + shift, 55, 56);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(paper);
        // Perforation: half circles bitten out of every edge.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setBrush(Qt::black);
        // With the paper at x 4 to 59, the holes fall at 7.5, 13.5 and so on to 55.5, giving nine
        // per edge. The y loop likewise gives nine holes, from 8 to 56.
        for (qreal x = paper.left() + 3.5; x < paper.right() - 1; x += 6) {
            p.drawEllipse(QPointF(x, paper.top()), 1.9, 1.9);
            p.drawEllipse(QPointF(x, paper.bottom()), 1.9, 1.9);
        }
        for (qreal y = paper.top() + 4; y < paper.bottom() - 1; y += 6) {
            p.drawEllipse(QPointF(paper.left(), y), 1.9, 1.9);
            p.drawEllipse(QPointF(paper.right(), y), 1.9, 1.9);
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The coloured face is 45 x 46, inset 5 pixels inside the perforated border.
        const QRectF inner = paper.adjusted(5, 5, -5, -5);
        QLinearGradient face(inner.topLeft(), inner.bottomRight());
        const QColor top = reply ? QColor(255, 196, 140) : QColor(120, 178, 232);
        const QColor bottom = reply ? colors::kOrange : colors::kBlue;
        face.setColorAt(0, pressed ? top.darker(115) : top);
        face.setColorAt(1, pressed ? bottom.darker(115) : bottom);
        p.setBrush(face);
        p.drawRoundedRect(inner, 2, 2);
        // A negative shine skips the glint. WriteStamp passes neither shine nor planeShift.
        if (shine >= 0) {
            // A glint sweeping across the face (animation frames only).
            p.save();
            p.setClipRect(inner);
            // The glint is a 30-pixel band whose right end sits at inner.left + shine * 80. Beyond
            // the band the gradient pads with transparent, so only the band shows. At shine 0 the
            // band lies left of the face; at shine 1 it starts 50 pixels in, past the 45-pixel
            // face, so 0 to 1 sweeps it fully across.
            QLinearGradient glint(inner.left() + shine * 80 - 30, 0, inner.left() + shine * 80, 0);
            glint.setColorAt(0, QColor(255, 255, 255, 0));
            glint.setColorAt(0.5, QColor(255, 255, 255, 110));
            glint.setColorAt(1, QColor(255, 255, 255, 0));
            p.fillRect(inner, glint);
            p.restore();
        }
        // The origin moves to the face's horizontal centre, 16 pixels below its top. planeShift
        // lowers it by 0.4 of the shift, the plane also moves right by the full shift, and the
        // reply arrow's tail by 0.3 of it.
        p.translate(inner.center().x(), inner.top() + 16 + planeShift * 0.4);
        if (!reply) {
            // A paper plane.
            p.translate(planeShift, 0);
            QPainterPath wing;
            wing.moveTo(-12, -1);
            wing.lineTo(12, -9);
            wing.lineTo(3, 9);
            wing.lineTo(-1, 2);
            wing.closeSubpath();
            p.setBrush(Qt::white);
            p.setPen(QPen(QColor(255, 255, 255), 1));
            p.drawPath(wing);
            p.setPen(QPen(bottom.darker(130), 1.2));
            p.drawLine(QPointF(-1, 2), QPointF(12, -9));
        } else {
            // An envelope with a curved arrow back to the sender.
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(-11, -6, 22, 15), 2, 2);
            p.drawPolyline(QPolygonF({QPointF(-10.5, -5.5), QPointF(0, 2), QPointF(10.5, -5.5)}));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath arrow;
            arrow.moveTo(13 + planeShift * 0.3, 13);
            arrow.quadTo(4, 15, -3, 10);
            p.drawPath(arrow);
            p.drawPolyline(QPolygonF({QPointF(-1, 7), QPointF(-3.5, 10), QPointF(0, 12.5)}));
        }
        // Resetting the transform places the caption in the bottom 15 pixels of the face, whatever
        // the plane offset was.
        p.resetTransform();
        p.setFont(UiFont(10, true));
        p.setPen(Qt::white);
        p.drawText(QRectF(inner.left(), inner.bottom() - 15, inner.width(), 13), Qt::AlignCenter,
                   reply ? QStringLiteral("REPLY") : QStringLiteral("SEND"));
    }
    QImage cell = under.copy();
    QPainter p(&cell);
    Antialias(p);
    // A shadow that shrinks when the stamp is pressed down.
    const QRectF paper = pressed ? QRectF(5, 5, 55, 56) : QRectF(4, 4, 55, 56);
    DrawShadow(p, paper, 1, pressed ? 1 : 3, 110);
    // The layer's punched holes show the shadow and background underneath.
    p.drawImage(0, 0, layer);
    return cell;
}

QImage PushButton(int width, int height, const QString& caption, State state, const QImage& under)
{
    QImage cell = under.copy();
    QPainter p(&cell);
    Antialias(p);
    // Taller buttons get rounder corners and bigger captions. A 15-pixel dialog button gets radius
    // 4 and 10-pixel text; 25- and 30-pixel buttons get radius 6 and 12-pixel text.
    const qreal radius = height >= 20 ? 6 : 4;
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it stays sharp.
    const QRectF body(0.5, 0.5, width - 1, height - 1);
    QLinearGradient fill(0, 0, 0, height);
    QColor border;
    QColor ink;
    switch (state) {
    case State::Up:
        fill.setColorAt(0, QColor(250, 252, 255));
        fill.setColorAt(1, QColor(214, 229, 245));
        border = QColor(126, 163, 202);
        ink = colors::kInk;
        break;
    case State::Hover:
        fill.setColorAt(0, QColor(240, 248, 255));
        fill.setColorAt(1, QColor(163, 205, 247));
        border = colors::kBlue;
        ink = colors::kBlueDark;
        break;
    case State::Down:
        fill.setColorAt(0, colors::kBlue);
        fill.setColorAt(1, QColor(86, 146, 206));
        border = colors::kBlueDark;
        ink = Qt::white;
        break;
    case State::Disabled:
        fill.setColorAt(0, QColor(247, 247, 247));
        fill.setColorAt(1, QColor(232, 233, 235));
        border = QColor(196, 199, 204);
        ink = QColor(160, 164, 170);
        break;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawPath(RoundedRect(body, radius));
    if (state == State::Up || state == State::Hover) {
        // A highlight along the top edge.
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        p.drawLine(QPointF(radius, 1.5), QPointF(width - radius, 1.5));
    }
    const int pixelSize = height >= 25 ? 12 : (height >= 20 ? 11 : 10);
    // FittingFont gets the width less 8 as the room for the caption.
    p.setFont(FittingFont(caption, width - 8, pixelSize, true));
    p.setPen(ink);
    // Shifting the whole text rectangle by one pixel moves the caption's centre down and right
    // when pressed.
    const qreal push = state == State::Down ? 1 : 0;
    p.drawText(QRectF(push, push, width, height), Qt::AlignCenter, caption);
    return cell;
}

namespace {

QString Join(const QString& dir, const QString& name)
{
    return QDir(dir).filePath(name);
}

// Saves a strip in the program directory and the same strip in the skin
// folder, whose list of contents names the dialog strips too.
void SaveShared(const QImage& strip, const QString& dir, const QString& skinDir, const QString& name)
{
    SaveBitmap(strip, Join(dir, name));
    SaveBitmap(strip, Join(skinDir, name));
}

// This does the same as SaveShared through SaveBitmapWithAlpha. It is used for the dialog buttons,
// whose cells start transparent.
void SaveSharedWithAlpha(const QImage& strip, const QString& dir, const QString& skinDir, const QString& name)
{
    SaveBitmapWithAlpha(strip, Join(dir, name));
    SaveBitmapWithAlpha(strip, Join(skinDir, name));
}

// Where each toolbar cell is shown: which background, and at what point.
struct ChipUse
{
    Icon icon;
    // Chooses the receive background instead of send.
    bool receive;
    // Top-left corner of the 20 x 20 cut under the chip.
    QPoint at;
};

void WriteToolbar(const QString& skinDir, const QImage& send, const QImage& receive)
{
    // Cell order of the up and hover strips; the down strip has one cell more:
    // the disabled chat button stands at 4, so every later down cell is one
    // further right than its up cell.
    const std::array<ChipUse, 12> uses = {{
        {Icon::UserState, false, {291, 8}},
        {Icon::AutoWrite, false, {311, 8}},
        {Icon::Mailbox, false, {331, 8}},
        {Icon::Chat, false, {351, 8}},
        {Icon::Hide, false, {377, 8}},
        {Icon::Previous, true, {294, 8}},
        {Icon::Next, true, {314, 8}},
        {Icon::Store, true, {361, 6}},
        {Icon::Trash, true, {381, 6}},
        {Icon::Address, false, {272, 164}},
        {Icon::Attach, false, {220, 8}},
        {Icon::Style, false, {240, 8}},
    }};
    std::vector<QImage> up;
    std::vector<QImage> hover;
    std::vector<QImage> down;
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const ChipUse& use = uses[i];
        // Every state of one chip is drawn over the same cut, so the cells differ only in the
        // chip.
        const QImage under = Crop(use.receive ? receive : send, use.at.x(), use.at.y(), 20, 20);
        up.push_back(ToolbarChip(under, use.icon, State::Up));
        hover.push_back(ToolbarChip(under, use.icon, State::Hover));
        down.push_back(ToolbarChip(under, use.icon, State::Down));
        // Only the down strip gets the extra Disabled chat cell, right after the Down chat cell.
        // Trash, for instance, is up cell 8 but down cell 9.
        if (use.icon == Icon::Chat)
            down.push_back(ToolbarChip(under, use.icon, State::Disabled));
    }
    SaveBitmap(Strip(up), Join(skinDir, "ButtonU.bmp"));
    SaveBitmap(Strip(hover), Join(skinDir, "ButtonH.bmp"));
    SaveBitmap(Strip(down), Join(skinDir, "ButtonD.bmp"));
}

void WriteStamp(const QString& skinDir, const QImage& send, const QImage& receive)
{
    // Both cuts come from the same point and match the 64 x 65 stamp layer. Cell order: send, send
    // pressed, reply, reply pressed.
    const QImage sendUnder = Crop(send, 335, 35, 64, 65);
    const QImage receiveUnder = Crop(receive, 335, 35, 64, 65);
    SaveBitmap(Strip({Stamp(sendUnder, false, false), Stamp(sendUnder, false, true),
                      Stamp(receiveUnder, true, false), Stamp(receiveUnder, true, true)}),
               Join(skinDir, "StampButton.bmp"));
}

QImage LinkBadge(const QImage& under, State state)
{
    QImage cell = under.copy();
    QPainter p(&cell);
    Antialias(p);
    // The corner radius of half the height gives the badge round ends. Up is translucent white,
    // Hover opaque white, and Down blue with white ink.
    const QRectF body(0.5, 0.5, cell.width() - 1, cell.height() - 1);
    QColor fill = state == State::Down ? colors::kBlue
                                       : (state == State::Hover ? Qt::white : QColor(255, 255, 255, 150));
    p.setPen(QPen(state == State::Up ? QColor(160, 190, 222) : colors::kBlue, 1));
    p.setBrush(fill);
    p.drawPath(RoundedRect(body, body.height() / 2));
    const bool inverse = state == State::Down;
    // The mark fills x 9 to 31, and the name starts at 34 with its font fitted to the width less
    // 40.
    DrawMark(p, QRectF(9, 9, 22, 12), inverse ? Qt::white : colors::kBlue,
             inverse ? QColor(255, 214, 170) : colors::kOrange);
    const QString name = QStringLiteral("tandemwisp");
    p.setFont(FittingFont(name, cell.width() - 40, 11, true));
    p.setPen(inverse ? Qt::white : colors::kBlueDark);
    p.drawText(QRectF(34, 0, cell.width() - 38, cell.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    return cell;
}

void WriteLink(const QString& skinDir, const QImage& send)
{
    // The cut takes its size from kLinkRect, so the badge cells match the area they are shown
    // over.
    const QImage under = Crop(send, kLinkRect.x(), kLinkRect.y(), kLinkRect.width(), kLinkRect.height());
    // Cells: up, hover, down (the send window's link button uses 0 / 2 / -1 / 1).
    SaveBitmap(
        Strip({LinkBadge(under, State::Up), LinkBadge(under, State::Hover), LinkBadge(under, State::Down)}),
        Join(skinDir, "LinkButton.bmp"));
}

void WriteDialogButtons(const QString& dir, const QString& skinDir)
{
    // The dialog buttons stand on white dialogs and on coloured bars alike:
    // they start transparent, so their rounded corners show what is behind.
    // Button1: 59 x 15, the frame index a dialog passes picks the caption.
    const QStringList first = {"Ok",   "Cancel",   "Edit",    "Delete",    "Add",  "Make",
                               "Join", "+ Person", "+ Group", "Addresses", "Link", "Browse"};
    // Button2: 60 x 25, the larger buttons of the transfer and chat-request windows.
    const QStringList second = {"Ok", "Stop", "Hide", "Cancel", "Close", "Reject", "Accept"};
    // Each state gets its own pair of files, named by suffix, such as Button1D.img and
    // Button2D.img. Each file is written to both folders.
    const std::array<std::pair<State, QString>, 4> states = {
        {{State::Up, "U"}, {State::Down, "D"}, {State::Disabled, "X"}, {State::Hover, "H"}}};
    for (const auto& [state, suffix] : states) {
        std::vector<QImage> cells1;
        for (const QString& caption : first)
            cells1.push_back(PushButton(59, 15, caption, state, NewImage(59, 15, Qt::transparent)));
        SaveSharedWithAlpha(Strip(cells1), dir, skinDir, "Button1" + suffix + ".img");
        std::vector<QImage> cells2;
        for (const QString& caption : second)
            cells2.push_back(PushButton(60, 25, caption, state, NewImage(60, 25, Qt::transparent)));
        SaveSharedWithAlpha(Strip(cells2), dir, skinDir, "Button2" + suffix + ".img");
    }
}

void WriteNetworkButtons(const QString& skinDir, const QImage& network)
{
    // The two cuts share a row, so each button's up and down cells sit over its own background.
    const QImage okUnder = Crop(network, 31, 264, 70, 30);
    const QImage cancelUnder = Crop(network, 123, 264, 70, 30);
    // Ok up, Ok down, Cancel up, Cancel down.
    SaveBitmap(
        Strip({PushButton(70, 30, "Ok", State::Up, okUnder), PushButton(70, 30, "Ok", State::Down, okUnder),
               PushButton(70, 30, "Cancel", State::Up, cancelUnder),
               PushButton(70, 30, "Cancel", State::Down, cancelUnder)}),
        Join(skinDir, "NetworkButton.bmp"));
}

// One 30 x 30 model of the frame of a resizable window in one tint; the
// pieces are cut from it: 10 x 10 corners, 5-pixel edge tiles.
QImage FrameModel(const FrameTint& tint)
{
    // The model starts filled with the dark tint, which stays outside the outermost rounded ring.
    QImage model = NewImage(30, 30, tint.dark);
    QPainter p(&model);
    Antialias(p);
    // Outer rim dark, a lighter band, and a thin light line where the band meets the panel.
    for (int ring = 0; ring < 10; ++ring) {
        const qreal t = ring / 9.0;
        QColor c;
        // The mix reaches full light from ring 6 onward. Ring 3, with t = 0.333, blends 0.533 of
        // the way.
        const double mix = std::min(1.0, t * 1.6);
        c.setRgbF(static_cast<float>(tint.dark.redF() + (tint.light.redF() - tint.dark.redF()) * mix),
                  static_cast<float>(tint.dark.greenF() + (tint.light.greenF() - tint.dark.greenF()) * mix),
                  static_cast<float>(tint.dark.blueF() + (tint.light.blueF() - tint.dark.blueF()) * mix));
        if (ring == 8)
            c = tint.light.lighter(112);
        // Ring 9 covers the centre from 9 to 21 in the dark tint. It fills the inner edge row of
        // every cut piece.
        if (ring == 9)
            c = tint.dark;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const qreal inset = ring;
        p.drawPath(
            RoundedRect(QRectF(inset, inset, 30 - 2 * inset, 30 - 2 * inset), std::max<qreal>(0, 8 - ring)));
    }
    return model;
}

void WriteResizingPieces(const QString& dir, const QString& skinDir)
{
    struct Piece
    {
        const char* name;
        QRect cut;
    };
    // Corners are 10 x 10 from the model's corners, and edges are 5-pixel tiles from the middle of
    // each side, spanning the full 10-pixel band depth.
    const std::array<Piece, 8> pieces = {{
        {"Resizing_U.img", {10, 0, 5, 10}},
        {"Resizing_B.img", {10, 20, 5, 10}},
        {"Resizing_L.img", {0, 10, 10, 5}},
        {"Resizing_R.img", {20, 10, 10, 5}},
        {"Resizing_LU.img", {0, 0, 10, 10}},
        {"Resizing_RU.img", {20, 0, 10, 10}},
        {"Resizing_LB.img", {0, 20, 10, 10}},
        {"Resizing_RB.img", {20, 20, 10, 10}},
    }};
    std::vector<QImage> models;
    // One model per tint, so cell i of every piece strip belongs to the i-th tint from FrameTints.
    for (const FrameTint& tint : FrameTints())
        models.push_back(FrameModel(tint));
    for (const Piece& piece : pieces) {
        std::vector<QImage> cells;
        cells.reserve(models.size());
        for (const QImage& model : models)
            cells.push_back(model.copy(piece.cut));
        SaveShared(Strip(cells), dir, skinDir, piece.name);
    }
    // The close button sits in the top band at (width - 25, 0), 10 x 10.
    for (const bool down : {false, true}) {
        std::vector<QImage> cells;
        cells.reserve(models.size());
        for (const QImage& model : models) {
            // The 5-wide top-edge tile is stretched to 10 x 10. Its rows are uniform across, so
            // the band looks unchanged behind the button.
            QImage cell = model.copy(10, 0, 5, 10).scaled(10, 10);
            QPainter p(&cell);
            Antialias(p);
            p.setPen(Qt::NoPen);
            p.setBrush(down ? QColor(200, 60, 50) : QColor(255, 255, 255, 210));
            p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
            p.setPen(QPen(down ? Qt::white : QColor(90, 96, 104), 1.3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3.2, 3.2), QPointF(6.8, 6.8));
            p.drawLine(QPointF(6.8, 3.2), QPointF(3.2, 6.8));
            cells.push_back(cell);
        }
        SaveShared(Strip(cells), dir, skinDir, down ? "Resizing_CloseD.img" : "Resizing_CloseU.img");
    }
}

QImage ChatButton(int cell, State state)
{
    // The chat windows put these on their black panel.
    QImage image = NewImage(16, 16, Qt::black);
    QPainter p(&image);
    Antialias(p);
    const QColor fill =
        state == State::Down ? colors::kBlue : (state == State::Hover ? Qt::white : QColor(226, 234, 244));
    const QColor ink = state == State::Down ? Qt::white : colors::kBlueDark;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    p.setPen(ink);
    // Cell 0 gets the larger A with a plus, cell 1 the smaller A with a minus only. Any cell from
    // 2 upward draws the invite envelope.
    p.setFont(UiFont(cell == 0 ? 11 : 9, true));
    if (cell < 2) {
        // The letter is held to the left 11 pixels, leaving room for the sign at x 10 to 14.
        p.drawText(QRectF(0, 0, 11, 16), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(QPen(ink, 1.4));
        p.drawLine(QPointF(10, 5), QPointF(14, 5));
        if (cell == 0)
            p.drawLine(QPointF(12, 3), QPointF(12, 7));
    } else {
        // Invite: an envelope with a plus.
        p.setPen(QPen(ink, 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 5.5, 9, 7));
        p.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(7, 9), QPointF(11.5, 5.5)}));
        p.setPen(QPen(ink, 1.4));
        p.drawLine(QPointF(13, 2), QPointF(13, 6));
        p.drawLine(QPointF(11, 4), QPointF(15, 4));
    }
    return image;
}

void WriteChatButtons(const QString& dir, const QString& skinDir)
{
    // Cells: 0 larger font, 1 smaller font, 2 invite.
    const std::array<std::pair<State, QString>, 3> states = {
        {{State::Up, "ChatBtnU.img"}, {State::Down, "ChatBtnD.img"}, {State::Hover, "ChatBtnH.img"}}};
    // Only up, down and hover strips are made, three cells each, and there is no disabled chat
    // button.
    for (const auto& [state, name] : states)
        SaveShared(Strip({ChatButton(0, state), ChatButton(1, state), ChatButton(2, state)}), dir, skinDir,
                   name);
}

} // namespace

// Each writer only reads the backgrounds passed in, so each one's output depends only on them. The
// toolbar, stamp, link and network strips go only to the skin folder.
void WriteStrips(const QString& dir, const QString& skinDir, const QImage& send, const QImage& receive,
                 const QImage& network)
{
    WriteToolbar(skinDir, send, receive);
    WriteStamp(skinDir, send, receive);
    WriteLink(skinDir, send);
    WriteDialogButtons(dir, skinDir);
    WriteNetworkButtons(skinDir, network);
    WriteResizingPieces(dir, skinDir);
    WriteChatButtons(dir, skinDir);
}

} // namespace skin
