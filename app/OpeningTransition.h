#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QWidget;

// The opening transition of the send and received-message windows: the new
// picture (the window's background) takes the place of what was on the screen
// by one of four effects, a step of a few pixels per frame:
//
//   0  split from the centre: the old picture parts to both sides while the
//      new one grows from the centre line;
//   1  the picture moves right by 2 steps per frame, the new one entering at
//      the left edge;
//   2  the same to the left, the new one entering at the right edge;
//   3  18 horizontal bands moving alternately left (even bands) and right.
//
// Any other effect animates nothing. Frames are drawn into an image shown over
// the whole window (controls included) and the window is left to paint itself
// when the last frame is done. Frames follow each other on a timer, so the
// user-interface thread is never held.
class COpeningTransition : public QObject
{
    Q_OBJECT

public:
    // The step is taken as at least 1, so every effect ends.
    COpeningTransition(const QImage& oldPicture, QImage newPicture, int effect, int step);
    ~COpeningTransition() override;

    static bool IsAnimated(int effect) { return effect >= 0 && effect <= 3; }
    // How far each frame moves the new picture in.
    int GetStep() const { return m_nStep; }
    // How many frames the effect draws.
    int GetFrameCount() const;

    // Draws the next frame; false when there is none left.
    bool Step();
    bool IsDone() const { return m_nFrame >= GetFrameCount(); }
    // The picture after the last frame drawn.
    const QImage& GetFrame() const { return m_screen; }

    // Plays over window, then calls done. Effect 0 pauses pauseMs between
    // frames; the others draw their frames as fast as the window repaints.
    void Start(QWidget* window, int pauseMs, std::function<void()> done);
    bool IsRunning() const { return m_timer.isActive(); }
    // Draws every frame left at once and ends as Start would.
    void Finish();

private:
    void OnTick();
    void End();
    // Effects 1 and 2 on the rows top..top+height of the screen picture.
    void Slide(int top, int height, bool right, int shift, int newX);

    QImage m_old;
    QImage m_new;
    QImage m_screen;
    int m_nEffect = 0;
    int m_nStep = 1;
    int m_nFrame = 0;
    QTimer m_timer;
    QPointer<QLabel> m_overlay;
    std::function<void()> m_done;
};
