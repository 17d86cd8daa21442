#pragma once

#include "controls/AnimationClip.h"

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// An animation control: shows the frames of a skin clip (".mmc") over a
// part of its window, centred, either playing in a loop or standing on one
// frame. It takes no mouse input: clicks reach whatever lies beneath it.
// Before a clip is open and after Close it shows nothing. While it is not
// shown (its window hidden in the tray or minimised) a clip that plays takes
// no ticks: it goes on where its clock says once it shows again.
class CAnimateCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CAnimateCtrl(QWidget* parent = nullptr);

    // Plays a newly opened clip from its first frame in a loop.
    void SetAutoPlay(bool autoPlay) { m_bAutoPlay = autoPlay; }

    // Loads a clip; FALSE (showing nothing) when it cannot be read.
    BOOL Open(const CString& path);
    // Plays frames from..to (to -1: the last frame) repeat times (-1: for
    // ever), then stands on the last frame played. FALSE without a clip.
    BOOL Play(int from = 0, int to = -1, int repeat = -1);
    // Stands on the frame shown now.
    BOOL Stop();
    // Forgets the clip; nothing is shown.
    void Close();

    bool IsOpen() const { return !m_clip.IsEmpty(); }
    // Playing, whether or not it is shown.
    bool IsPlaying() const { return m_bPlaying; }
    // Whether its frame timer runs: only while it plays and is shown.
    bool IsTicking() const { return m_timer.isActive(); }
    int GetCurrentFrame() const { return m_nFrame; }
    const CAnimationClip& GetClip() const { return m_clip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnTick();
    // The frame timer runs while the clip plays and the control is shown.
    void UpdateTicking();

    CAnimationClip m_clip;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_bAutoPlay = false;
    bool m_bPlaying = false;
    bool m_bShown = false; // between a show event and a hide event
    int m_nFrame = 0;
    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nRepeat = -1;
};
