#pragma once

#include "platform/base/String.h"

#include <functional>

// Plays a wave file without waiting for it to end. Playing runs on a thread
// of its own, so the caller never waits for the sound system; a missing file,
// a missing sound device or an offscreen session (tests) stays silent without
// an error.
void PlayWaveAsync(const CString& path);
// Stops the sound of path: what of it plays is cut short and its requests not
// yet played are dropped. Other sounds play on.
void StopWave(const CString& path);
// Whether a sound of path plays (or waits to play) now.
bool IsWavePlaying(const CString& path);

// Tests take the requests in place of the sound device; an empty function
// puts the device back. A sound given to a test's sink plays, for
// IsWavePlaying, until StopWave stops it.
using SoundSink = std::function<void(const CString& path)>;
void SetSoundSinkForTesting(SoundSink sink);
