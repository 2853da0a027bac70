#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_images.h"

namespace zvtest
{

// The process's one OpenGL window, opened through CScreen on first use (GL,
// 32 bpp, windowed, the size of the Xvfb screen) and kept until exit: GL
// tests share its context, so each leaves no texture or cached image behind.
class GLWindow
{
public:
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 1024;

    static void open();
    // The logical size the frame is drawn in (CScreen::setScaleFrom);
    // WIDTH x HEIGHT gives scale 1, logical units = window pixels.
    static void setLogicalSize(int w, int h);
    // Opaque white clear colour, then CScreen::clear (matrix, planes, scale).
    static void clear();
    // The window pixel at (x, y), top-left origin, from the frame being drawn.
    static Rgba readPixel(int x, int y);
    // Every pixel of the frame being drawn, RGBA rows bottom up.
    static std::vector<unsigned char> readFrame();
    // Every pixel the window shows (not the frame being drawn), RGB rows
    // bottom up.
    static std::vector<unsigned char> readWindow();
    // The RGB of RGBA pixels.
    static std::vector<unsigned char> rgb(const std::vector<unsigned char>& rgba);
    // With ZV_SCREENSHOTS set to a folder, keeps the top-left w x h of the
    // frame being drawn there as <name>.png, to look at.
    static void keepScreenshot(const std::string& name, int w, int h);
};

// Opens the window, sets scale 1 and clears the frame before each test.
class GLTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

} // namespace zvtest
