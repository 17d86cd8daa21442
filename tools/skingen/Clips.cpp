/*
 * Renders the skin's animated clips as frame sequences and writes each one through CAnimationClip.
 * WriteClips crops the send and receive backgrounds at each animated control's place. A frame
 * builder paints the moving parts over that crop once per frame. SaveClip then converts the frames
 * to ARGB32 and hands them, with a per-frame delay in milliseconds, to the clip writer. Any
 * failure ends the process through Fail, so the clips after the first failing one are never
 * written.
 */
#include "SkinGen.h"

#include "controls/AnimationClip.h"

#include <QDir>

#include <cmath>
#include <numbers>

namespace skin {

namespace {

// frames is taken by value so its images can be converted in place and then moved into SetFrames.
void SaveClip(std::vector<QImage> frames, int delayMs, const QString& path)
{
    CAnimationClip clip;
    for (QImage& frame : frames)
        frame = frame.convertToFormat(QImage::Format_ARGB32);
    // The || short-circuits: Save runs only after SetFrames accepts the frames. Whichever call
    // fails, the clip's own error text is what Fail prints.
    if (!clip.SetFrames(std::move(frames), delayMs) || !clip.Save(path.toStdString()))
        Fail(QString::fromStdString(clip.GetError()));
}

// The stamp, its motif drifting and a glint sweeping across it.
std::vector<QImage> StampFrames(const QImage& under, bool reply)
{
    std::vector<QImage> frames;
    const int count = 16;
    for (int i = 0; i < count; ++i) {
        // Sixteen frames cover one full sine cycle. drift is 0 at frame 0, 2.5 at frame 4, 0 at
        // frame 8 and -2.5 at frame 12, so the loop joins smoothly. shine runs 0, 1/7, …, 1 over
        // frames 0 to 7 and is -1, Stamp's default, for frames 8 to 15.
        const qreal phase = 2 * std::numbers::pi * i / count;
        const qreal drift = 2.5 * std::sin(phase);
        const qreal shine = i < 8 ? i / 7.0 : -1;
        frames.push_back(Stamp(under, reply, false, drift, shine));
    }
    return frames;
}

QImage BellFrame(const QImage& under, qreal angle, qreal ring)
{
    // Each frame starts from a fresh copy of the crop, so nothing drawn at a previous angle stays
    // behind.
    QImage frame = under.copy();
    QPainter p(&frame);
    Antialias(p);
    // The origin moves to (15, 5), the top centre of the 30 x 30 crop, and the bell hangs below
    // it. rotate therefore swings the bell about its top, and the clapper at (0, 17) swings with
    // it.
    p.translate(15, 5);
    p.rotate(angle);
    QPainterPath bell;
    bell.moveTo(-8, 15);
    bell.cubicTo(-7, 12, -6, 10, -6, 6);
    bell.cubicTo(-6, 1, -3, -1, 0, -1);
    bell.cubicTo(3, -1, 6, 1, 6, 6);
    bell.cubicTo(6, 10, 7, 12, 8, 15);
    bell.closeSubpath();
    QLinearGradient metal(-8, 0, 8, 0);
    metal.setColorAt(0, QColor(255, 214, 102));
    metal.setColorAt(0.45, QColor(255, 240, 180));
    metal.setColorAt(1, QColor(214, 150, 30));
    p.setPen(QPen(QColor(170, 110, 20), 1));
    p.setBrush(metal);
    p.drawPath(bell);
    p.setBrush(QColor(170, 110, 20));
    p.drawEllipse(QPointF(0, 17), 2.2, 2.2);
    // The transform is reset so the sound strokes stay at fixed places in the crop while the bell
    // turns.
    p.resetTransform();
    if (ring > 0) {
        // Sound strokes beside the swinging bell.
        QColor c = colors::kOrange;
        c.setAlphaF(static_cast<float>(ring));
        p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree. The left arc covers 120° to 240° and the right arc
        // -60° to 60°, so the two brackets face away from the bell.
        p.drawArc(QRectF(1, 6, 8, 14), 120 * 16, 120 * 16);
        p.drawArc(QRectF(21, 6, 8, 14), -60 * 16, 120 * 16);
    }
    return frame;
}

// One swing each way from rest, ringing, and back to rest: the clip ends
// silent and still, as the window shows its last frame once it stops.
std::vector<QImage> BellFrames(const QImage& under)
{
    std::vector<QImage> frames;
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        // angle = 22·sin(phase) is 0 at frame 0, 22° at frame 3, 0 at frame 6 and -22° at frame 9.
        // ring = |sin| makes the strokes strongest at either extreme and absent at rest.
        const qreal phase = 2 * std::numbers::pi * i / count;
        frames.push_back(BellFrame(under, 22 * std::sin(phase), std::fabs(std::sin(phase))));
    }
    frames.push_back(BellFrame(under, 0, 0));
    return frames;
}

// The status chip while an automatic mode is on: the person with a pulsing orange badge.
std::vector<QImage> AutoReplyFrames(const QImage& under)
{
    std::vector<QImage> frames;
    const int count = 8;
    for (int i = 0; i < count; ++i) {
        QImage frame = ToolbarChip(under, Icon::UserState, State::Up);
        QPainter p(&frame);
        Antialias(p);
        // pulse is 1 at frame 0 and 0 at frame 4, so the badge radius breathes between 2.6 and 3.6
        // around (15, 5).
        const qreal pulse = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * i / count);
        QColor c = colors::kOrange;
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(c);
        p.drawEllipse(QPointF(15, 5), 2.6 + pulse, 2.6 + pulse);
        frames.push_back(frame);
    }
    return frames;
}

// A chat bubble with rings spreading from it, on the white request window.
std::vector<QImage> RequestFrames()
{
    std::vector<QImage> frames;
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        QImage frame = NewImage(50, 50);
        QPainter p(&frame);
        Antialias(p);
        for (int ring = 0; ring < 2; ++ring) {
            // The two rings are half a cycle apart, and t wraps from 11/12 back to 0. Each ring
            // grows from radius 12 to almost 23 while its alpha falls from 0.55 toward 0. At frame
            // 0 one ring is at radius 12 and the other at 17.5, half faded.
            const qreal t = std::fmod(i / static_cast<qreal>(count) + ring * 0.5, 1.0);
            QColor c = colors::kBlue;
            c.setAlphaF(static_cast<float>(0.55 * (1 - t)));
            p.setPen(QPen(c, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(25, 24), 12 + 11 * t, 12 + 11 * t);
        }
        const qreal bob = 1.2 * std::sin(2 * std::numbers::pi * i / count);
        // The bob is applied after the rings are drawn, so only the bubble and its dots move.
        p.translate(0, bob);
        QPainterPath bubble = RoundedRect(QRectF(12, 13, 26, 19), 7);
        QPainterPath tail;
        tail.moveTo(17, 30);
        tail.lineTo(14, 38);
        tail.lineTo(24, 31);
        tail.closeSubpath();
        QLinearGradient fill(0, 13, 0, 38);
        fill.setColorAt(0, QColor(110, 170, 228));
        fill.setColorAt(1, colors::kBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Bubble and tail are united into one path so that the gradient fills both without a seam.
        p.drawPath(bubble.united(tail));
        p.setBrush(Qt::white);
        for (int dot = 0; dot < 3; ++dot) {
            // (i / 2) % 3 lights one dot for two frames at a time: dot 0 on frames 0–1 and 6–7,
            // dot 1 on 2–3 and 8–9, dot 2 on 4–5 and 10–11.
            const bool lit = (i / 2) % 3 == dot;
            p.setBrush(lit ? QColor(255, 255, 255) : QColor(255, 255, 255, 140));
            p.drawEllipse(QPointF(19 + 6 * dot, 22.5), lit ? 2.2 : 1.7, lit ? 2.2 : 1.7);
        }
        frames.push_back(frame);
    }
    return frames;
}

} // namespace

void WriteClips(const QString& dir, const QString& skinDir, const QImage& send, const QImage& receive)
{
    // The 64 x 65 crop matches the stamp's size, so each frame blends into the background it was
    // cut from.
    SaveClip(StampFrames(Crop(send, 335, 35, 64, 65), false), 90, QDir(skinDir).filePath("SendStamp.mmc"));
    SaveClip(StampFrames(Crop(receive, 335, 35, 64, 65), true), 90,
             QDir(skinDir).filePath("ReceiveStamp.mmc"));
    SaveClip(BellFrames(Crop(receive, 227, 7, 30, 30)), 70, QDir(skinDir).filePath("Bell.mmc"));
    SaveClip(AutoReplyFrames(Crop(send, 291, 8, 20, 20)), 120, QDir(skinDir).filePath("AutoReply.mmc"));
    // The request clip uses no background crop and is written twice: once to the program directory
    // and once to the skin folder.
    SaveClip(RequestFrames(), 90, QDir(dir).filePath("Request.mmc"));
    SaveClip(RequestFrames(), 90, QDir(skinDir).filePath("Request.mmc"));
}

} // namespace skin
