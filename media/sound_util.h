#pragma once

#include <algorithm>
#include <cmath>
#include <string>

// A volume in 0..1; anything outside (NaN included) is clamped, so that the
// mixer never sees a negative volume, which it takes as a query.
inline float clampVolume(float volume)
{
    return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

// The mixer's volume (0..128) for a volume in 0..1.
inline int mixerVolume(float volume)
{
    return static_cast<int>(std::trunc(clampVolume(volume) * 128.0f));
}

// A library's error text, or a fixed one when it gave none.
inline std::string soundErrorReason(const char* text)
{
    return (text && *text) ? std::string(text) : std::string("unknown error");
}
