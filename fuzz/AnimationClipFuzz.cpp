// An animation clip file of a skin. A clip that loads keeps to its limits,
// written again it loads the same, and every frame asked for is one it has.
#include "FuzzInput.h"

#include "controls/AnimationClip.h"

#include <QByteArray>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Inputs over 16 MiB are skipped, which also keeps the size within the int that QByteArray
    // takes below.
    if (size > 16 * 1024 * 1024)
        return 0;
    CAnimationClip clip;
    if (!clip.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)))) {
        // A refused input must leave the clip empty and carry an error text.
        Require(clip.IsEmpty() && !clip.GetError().IsEmpty());
        return 0;
    }
    const int count = clip.GetFrameCount();
    const QSize frame = clip.GetFrameSize();
    Require(count >= 1 && count <= CAnimationClip::kMaxFrames && frame.width() >= 1 &&
            frame.width() <= CAnimationClip::kMaxSide && frame.height() >= 1 &&
            frame.height() <= CAnimationClip::kMaxSide);
    Require(clip.GetFrameDelay() >= CAnimationClip::kMinDelay &&
            clip.GetFrameDelay() <= CAnimationClip::kMaxDelay);
    // The elapsed times include zero, a negative and a large value, and the from/to pairs run
    // backwards or past both ends; FrameAt must still give an index in [0, count).
    for (const qint64 elapsed : {qint64{0}, qint64{9}, qint64{123456}, qint64{-5}}) {
        for (const auto& [from, to] : {std::pair{0, -1}, std::pair{count - 1, 0}, std::pair{-3, count + 3}}) {
            const int at = clip.FrameAt(elapsed, from, to);
            Require(at >= 0 && at < count);
        }
    }
    // Frames are indexed from 0, so count is one past the last: it must give a null image, while
    // count - 1 gives the last real frame.
    Require(clip.GetFrame(count).isNull() && !clip.GetFrame(count - 1).isNull());

    CAnimationClip again;
    // Written out with ToData and loaded again, the clip must keep its frame count, size and
    // delay.
    Require(again.LoadFromData(clip.ToData()));
    Require(again.GetFrameCount() == count && again.GetFrameSize() == frame &&
            again.GetFrameDelay() == clip.GetFrameDelay());
    return 0;
}
