#pragma once

#include "platform/base/String.h"

#include <functional>

// Plays a wave file without waiting for it to end. Playing runs on a thread
// of its own, so the caller never waits for the sound system; a missing file,
// a missing sound device or an offscreen session (tests) stays silent without
// an error.
void PlayWaveAsync(const CString& path);

// Tests take the requests in place of the sound device; an empty function
// puts the device back.
using SoundSink = std::function<void(const CString& path)>;
void SetSoundSinkForTesting(SoundSink sink);
