#pragma once

#include <string>

namespace zvtest
{

// What the counting test plug-in tells the test program that loads it: the
// program defines and exports it, the plug-in writes into it.
struct SCountingLog {
    int created = 0;
    int deleted = 0;
    // One letter per call: V initVideo, I init, R run, F finalize,
    // D deInitVideo, X deleted.
    std::string calls;
    // nativeWidth, nativeHeight, width, height, bpp, fullscreen, opengl.
    int videoArgs[7] = {0, 0, 0, 0, 0, 0, 0};
    const void* installed = nullptr;
    const void* server = nullptr;
    // run returns false from this call on; 0: never.
    int stopAtRun = 0;
    int runs = 0;
};

extern SCountingLog countingLog;

} // namespace zvtest
