/*
 * Gives the GL tests one shared window and reads its pixels back. GLTest::SetUp prepares the
 * window and the frame; the test then draws and calls readPixel or readFrame, which read the frame
 * through GL, or readWindow, which asks the X server for what is shown. rgb drops the alpha of a
 * readFrame result, so that it has the same layout as readWindow's.
 */
#include "tests/support/gl_window.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xutil.h>

#include "media/png_writer.h"
#include "media/screen.h"

namespace zvtest
{

void GLWindow::open()
{
    CScreen* screen = CScreen::getInstance();
    // Later calls return here and keep the context; a surface without GL is not enough.
    if (screen->getSurface() != nullptr && screen->isGL())
        return;
    screen->init(WIDTH, HEIGHT, 32, false, true);
}

void GLWindow::setLogicalSize(int w, int h)
{
    CScreen::getInstance()->setScaleFrom(w, h);
}

void GLWindow::clear()
{
    CScreen* screen = CScreen::getInstance();
    screen->setClearColor(255, 255, 255, 255);
    screen->clear();
}

Rgba GLWindow::readPixel(int x, int y)
{
    glFinish();
    GLubyte p[4] = {0, 0, 0, 0};
    // GL counts rows from the bottom, so y 0 reads row 1023 and y 1023 reads row 0.
    glReadPixels(x, HEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

std::vector<unsigned char> GLWindow::readFrame()
{
    glFinish();
    std::vector<unsigned char> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    // A row is 1280 * 4 = 5120 bytes, a multiple of GL's default pack alignment of 4, so no
    // padding is written between rows.
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<unsigned char> GLWindow::readWindow()
{
    glFinish();
    Display* display = glXGetCurrentDisplay();
    // Returns once the server has handled the requests already sent on this display.
    XSync(display, False);
    XImage* image = XGetImage(display, glXGetCurrentDrawable(), 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
    std::vector<unsigned char> pixels;
    // An empty vector tells the caller that the image could not be fetched.
    if (image == nullptr)
        return pixels;
    pixels.resize(static_cast<size_t>(WIDTH) * HEIGHT * 3);
    unsigned char* out = pixels.data();
    // The usual 24-bit visual is read straight from the image's rows: this
    // runs for every frame of the long pixel tests, under the sanitizers too.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                        image->green_mask == 0xff00 && image->blue_mask == 0xff;
    // X images run top down, so starting at the last row gives the bottom-up order of readFrame.
    for (int y = HEIGHT - 1; y >= 0; --y) {
        const unsigned char* row = reinterpret_cast<const unsigned char*>(image->data) +
                                   static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
        for (int x = 0; x < WIDTH; ++x, out += 3) {
            if (direct) {
                // With the low byte first, the pixel 0x00112233 lies in memory as 33 22 11 00, so
                // red is byte 2 and blue byte 0.
                out[0] = row[4 * x + 2];
                out[1] = row[4 * x + 1];
                out[2] = row[4 * x];
                continue;
            }
            const unsigned long p = XGetPixel(image, x, y);
            // The mask's trailing zeros give the shift that brings a channel down to bit 0: 16 for
            // 0xff0000.
            out[0] = static_cast<unsigned char>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            out[1] = static_cast<unsigned char>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            out[2] = static_cast<unsigned char>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    }
    XDestroyImage(image);
    return pixels;
}

std::vector<unsigned char> GLWindow::rgb(const std::vector<unsigned char>& rgba)
{
    std::vector<unsigned char> out(rgba.size() / 4 * 3);
    for (size_t i = 0, o = 0; o < out.size(); i += 4, o += 3) {
        out[o] = rgba[i];
        out[o + 1] = rgba[i + 1];
        out[o + 2] = rgba[i + 2];
    }
    return out;
}

void GLTest::SetUp()
{
    GLWindow::open();
    // Undoes a logical size left by an earlier test, before the clear that applies the scale.
    GLWindow::setLogicalSize(GLWindow::WIDTH, GLWindow::HEIGHT);
    GLWindow::clear();
}

void GLWindow::keepScreenshot(const std::string& name, int w, int h)
{
    const char* folder = std::getenv("ZV_SCREENSHOTS");
    if (folder == nullptr)
        return;
    const std::vector<unsigned char> frame = readFrame();
    // Holds w x h pixels cut from full-width rows, so w and h must not exceed the window. Image
    // row 0 starts at byte 1023 * 1280 * 4 of the frame.
    std::string rgba;
    rgba.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The frame's rows run bottom up.
    for (int y = 0; y < h; ++y)
        rgba.append(reinterpret_cast<const char*>(frame.data()) + static_cast<size_t>(HEIGHT - 1 - y) * WIDTH * 4,
                    static_cast<size_t>(w) * 4);
    std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary) << QVX::pngBytes(w, h, rgba);
}

} // namespace zvtest
