/*
 * Animates one picture replacing another inside an off-screen image. The constructor paints the
 * old picture onto a black screen image the size of the new one. Step draws one frame of the
 * chosen effect into that image, and GetFrameCount derives the number of frames from the width and
 * step. Start lays the image over the window in a label and lets a timer call OnTick, which draws
 * a frame and refreshes the label until IsDone; Finish draws every remaining frame at once. End
 * stops the timer, removes the overlay and runs the done callback, clearing it first.
 */
#include "app/OpeningTransition.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kBands = 18;

} // namespace

COpeningTransition::COpeningTransition(const QImage& oldPicture, QImage newPicture, int effect, int step)
    : m_new(std::move(newPicture)), m_nEffect(effect), m_nStep(std::max(step, 1))
{
    // The screen takes the new picture's size: an old picture of another size is cropped, or
    // leaves black margins where it does not reach.
    const QSize size = m_new.size();
    m_screen = QImage(size, QImage::Format_RGB32);
    m_screen.fill(Qt::black);
    if (!oldPicture.isNull()) {
        QPainter painter(&m_screen);
        painter.drawImage(0, 0, oldPicture);
    }
    // Effect 0 takes its copy of the screen once, before the first frame.
    m_old = m_screen;
    connect(&m_timer, &QTimer::timeout, this, &COpeningTransition::OnTick);
}

COpeningTransition::~COpeningTransition()
{
    delete m_overlay;
}

int COpeningTransition::GetFrameCount() const
{
    const int width = m_new.width();
    switch (m_nEffect) {
    case 0:
        // The split moves each half outward one step per frame until half the width is covered,
        // rounding up: a width of 400 with step 3 gives (200 + 2) / 3 = 67 frames.
        return (width / 2 + m_nStep - 1) / m_nStep;
    case 1:
    case 2:
    case 3:
        // The slides move two steps per frame across the whole width: a width of 400 with step 3
        // gives (400 + 5) / 6 = 67 frames.
        return (width + 2 * m_nStep - 1) / (2 * m_nStep);
    default:
        // An unknown effect has no frames, so IsDone holds at once and Start ends at once.
        return 0;
    }
}

// The band is copied first and redrawn shift pixels over, so its pixels that pass the far edge are
// dropped; the uncovered strip at the near edge is filled from the new picture's columns starting
// at newX.
void COpeningTransition::Slide(int top, int height, bool right, int shift, int newX)
{
    const int width = m_screen.width();
    const QImage copy = m_screen.copy(0, top, width, height);
    QPainter painter(&m_screen);
    painter.drawImage(right ? shift : -shift, top, copy);
    // The strip of the new picture that enters at the edge the picture leaves.
    const int edge = right ? 0 : width - shift;
    painter.drawImage(QRect(edge, top, shift, height), m_new, QRect(newX, top, shift, height));
}

bool COpeningTransition::Step()
{
    if (IsDone())
        return false;
    const int width = m_new.width();
    const int height = m_new.height();
    const int s = m_nStep;
    // How far the effect has come before this frame: one step per frame for the split, two for the
    // slides, in step with GetFrameCount.
    const int i = m_nEffect == 0 ? m_nFrame * s : m_nFrame * 2 * s;
    const int half = width / 2;
    switch (m_nEffect) {
    case 0: {
        QPainter painter(&m_screen);
        // The halves come from m_old, the copy taken before the first frame, each moved i pixels
        // outward; taking them from m_screen would move again what earlier frames already moved.
        painter.drawImage(QRect(-i, 0, half, height), m_old, QRect(0, 0, half, height));
        painter.drawImage(QRect(half + i, 0, width - half, height), m_old,
                          QRect(half, 0, width - half, height));
        // One step-wide column of the new picture is drawn on each side of the centre, at its own
        // place, so the new picture widens from the centre line.
        painter.drawImage(QRect(half + i, 0, s, height), m_new, QRect(half + i, 0, s, height));
        painter.drawImage(QRect(half - i - s, 0, s, height), m_new, QRect(half - i - s, 0, s, height));
        break;
    }
    case 1:
        // Sliding right, the entering strip holds the new columns just left of those already
        // shown: at frame 0, with width 400 and step 3, columns 394 to 399 land at x 0 to 5.
        Slide(0, height, true, 2 * s, width - i - 2 * s);
        break;
    case 2:
        // Sliding left, columns i to i + 2s - 1 enter at the right edge: at frame 0, columns 0 to
        // 5 land at 394 to 399.
        Slide(0, height, false, 2 * s, i);
        break;
    case 3: {
        // With a height of 300, each band is 16 rows high.
        const int band = height / kBands;
        for (int b = 0; b < kBands; ++b) {
            if (b % 2 == 0)
                Slide(b * band, band, false, 2 * s, i);
            else
                Slide(b * band, band, true, 2 * s, width - i - 2 * s);
        }
        break;
    }
    default:
        break;
    }
    // The count advances only after a frame is drawn; IsDone compares it with GetFrameCount.
    ++m_nFrame;
    return true;
}

void COpeningTransition::Start(QWidget* window, int pauseMs, std::function<void()> done)
{
    // The callback is kept before the check, so an effect with no frames still reaches it through
    // End.
    m_done = std::move(done);
    if (IsDone()) {
        End();
        return;
    }
    auto* overlay = new QLabel(window);
    // The label lets clicks through to the controls beneath it while raise keeps it on top of
    // them.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setGeometry(0, 0, m_new.width(), m_new.height());
    overlay->setPixmap(QPixmap::fromImage(m_screen));
    overlay->raise();
    overlay->show();
    // As a QPointer, the overlay reads null once the window has deleted the label along with
    // itself.
    m_overlay = overlay;
    // Only the split from the centre pauses between frames; the others run
    // as fast as the window repaints.
    m_timer.start(m_nEffect == 0 ? std::max(pauseMs, 0) : 0);
}

void COpeningTransition::OnTick()
{
    if (!Step()) {
        End();
        return;
    }
    if (m_overlay) {
        m_overlay->setPixmap(QPixmap::fromImage(m_screen));
        // repaint paints at once rather than on a later pass, so each frame shows even at a zero
        // interval.
        m_overlay->repaint();
    }
    // Ending right after the last frame saves one more timer tick.
    if (IsDone())
        End();
}

void COpeningTransition::Finish()
{
    // Finish does not refresh the overlay; End removes it and the window shows itself.
    while (Step()) {
    }
    End();
}

void COpeningTransition::End()
{
    // Stopping the timer first means no tick arrives after the overlay is gone.
    m_timer.stop();
    delete m_overlay;
    if (m_done) {
        // The callback may delete this object: take it out first.
        auto done = std::move(m_done);
        // A moved-from std::function is left valid but unspecified, so it is cleared; a second End
        // then calls nothing.
        m_done = nullptr;
        done();
    }
}
