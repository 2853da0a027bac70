#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include <GL/glew.h>

#include "tests/support/gl_window.h"

namespace zvtest
{

// Seconds taken by one frame of draw on a cleared window, between two
// glFinish calls.
template <class Draw> double timeFrame(Draw draw)
{
    GLWindow::clear();
    glFinish();
    auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (0 for none).
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace zvtest
