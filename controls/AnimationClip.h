#pragma once

#include "platform/base/String.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <vector>

// An animation clip of a skin (".mmc"): a short loop of equal frames shown
// over a button or a dialog, such as the send stamp or the ringing bell.
//
// File layout, all numbers little-endian:
//
//   offset  size  field
//        0     4  magic "TWAC"
//        4     2  format version, 1
//        6     2  frame count, 1 to 1024
//        8     2  frame width in pixels, 1 to 1024
//       10     2  frame height in pixels, 1 to 1024
//       12     2  delay between frames in milliseconds, 10 to 10000
//       14     2  reserved, 0
//       16     4  length n of the picture that follows
//       20     n  a PNG picture of the frames side by side: frame i is the
//                 rectangle (i * width, 0, width, height) of a strip
//                 (count * width) x height
//
// Nothing may follow the picture. A file that breaks any of these rules is
// refused as a whole with a message that says what is wrong; a clip is never
// half loaded.
class CAnimationClip
{
public:
    static constexpr int kMaxFrames = 1024;
    static constexpr int kMaxSide = 1024;
    static constexpr int kMinDelay = 10;
    static constexpr int kMaxDelay = 10000;
    static constexpr int kHeaderSize = 20;

    CAnimationClip() = default;

    // Reads a clip file; FALSE (with GetError) when it cannot be read or is damaged.
    bool Load(const CString& path);
    bool LoadFromData(const QByteArray& data);
    // Writes frames of equal size with the given delay; FALSE with GetError
    // when the frames are empty, unequal or outside the limits above, or the
    // file cannot be written.
    bool Save(const CString& path) const;
    QByteArray ToData() const;

    // Replaces the clip's frames (all of one size) and delay; FALSE when they break the limits.
    bool SetFrames(std::vector<QImage> frames, int delayMs);
    void Clear();

    bool IsEmpty() const { return m_frames.empty(); }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    QSize GetFrameSize() const { return m_size; }
    int GetFrameDelay() const { return m_delay; }
    // Frame i, or a null image when i is outside 0..count-1.
    QImage GetFrame(int index) const;
    // The frame shown elapsedMs after the start of a loop over frames from..to
    // (inclusive, clamped to the clip); plays forward and starts again after to.
    int FrameAt(qint64 elapsedMs, int from = 0, int to = -1) const;

    const CString& GetError() const { return m_strError; }

private:
    bool Fail(const CString& error);
    CString Check(const std::vector<QImage>& frames, int delayMs) const;

    std::vector<QImage> m_frames;
    QSize m_size;
    int m_delay = 100;
    mutable CString m_strError;
};
