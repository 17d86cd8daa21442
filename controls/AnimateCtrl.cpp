/*
 * Plays a CAnimationClip as a widget. Open loads the clip, and Play sets the frame range and
 * restarts the clock. The timer calls OnTick, which picks the frame from the elapsed time and
 * repaints. UpdateTicking, called from Play, Stop, Close and the show and hide events, keeps the
 * timer running only while the clip plays and the control is shown.
 */
#include "controls/AnimateCtrl.h"

#include <QPainter>

#include <algorithm>

CAnimateCtrl::CAnimateCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_timer, &QTimer::timeout, this, &CAnimateCtrl::OnTick);
}

BOOL CAnimateCtrl::Open(const CString& path)
{
    Close();
    if (!m_clip.Load(path))
        return FALSE;
    if (m_bAutoPlay)
        Play();
    return TRUE;
}

BOOL CAnimateCtrl::Play(int from, int to, int repeat)
{
    if (m_clip.IsEmpty())
        return FALSE;
    const int last = m_clip.GetFrameCount() - 1;
    m_nFrom = std::clamp(from, 0, last);
    // Example with 10 frames: Play(3, 20) plays frames 3 to 9, and Play(12) plays only frame 9.
    m_nTo = to < 0 ? last : std::clamp(to, m_nFrom, last);
    m_nRepeat = repeat;
    m_nFrame = m_nFrom;
    m_clock.start();
    m_bPlaying = true;
    // Stopping first makes UpdateTicking start the timer afresh with this clip's delay, since
    // UpdateTicking leaves a running timer alone.
    m_timer.stop();
    UpdateTicking();
    update();
    return TRUE;
}

BOOL CAnimateCtrl::Stop()
{
    if (m_clip.IsEmpty())
        return FALSE;
    m_bPlaying = false;
    UpdateTicking();
    return TRUE;
}

void CAnimateCtrl::Close()
{
    m_bPlaying = false;
    UpdateTicking();
    m_clip.Clear();
    m_nFrame = 0;
    update();
}

void CAnimateCtrl::OnTick()
{
    const qint64 elapsed = m_clock.elapsed();
    const int frames = m_nTo - m_nFrom + 1;
    if (m_nRepeat >= 0) {
        // One pass over the range takes the delay times the frame count. Example: with a delay of
        // 100, 5 frames and a repeat of 2, the clip stops on m_nTo once 1000 ms have passed. A
        // repeat of 0 stops at the first tick.
        const qint64 played = elapsed / (static_cast<qint64>(m_clip.GetFrameDelay()) * frames);
        if (played >= m_nRepeat) {
            m_bPlaying = false;
            UpdateTicking();
            m_nFrame = m_nTo;
            update();
            return;
        }
    }
    m_nFrame = m_clip.FrameAt(elapsed, m_nFrom, m_nTo);
    update();
}

void CAnimateCtrl::UpdateTicking()
{
    if (!m_bPlaying || !m_bShown) {
        m_timer.stop();
        return;
    }
    // A tick per frame delay; the frame shown is worked out from the clock,
    // so a late tick skips frames instead of slowing the clip down.
    if (!m_timer.isActive())
        m_timer.start(m_clip.GetFrameDelay());
}

// Hidden and shown with its window, and also, by spontaneous events, when
// its window is minimised and restored.
void CAnimateCtrl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_bShown = true;
    UpdateTicking();
}

void CAnimateCtrl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_bShown = false;
    UpdateTicking();
}

void CAnimateCtrl::paintEvent(QPaintEvent*)
{
    const QImage frame = m_clip.GetFrame(m_nFrame);
    if (frame.isNull())
        return;
    QPainter painter(this);
    painter.drawImage((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
}
