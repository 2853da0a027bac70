#include "tests/support/gl_window.h"

#include <GL/glew.h>

#include "media/screen.h"

namespace zvtest
{

void GLWindow::open()
{
    CScreen* screen = CScreen::getInstance();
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
    glReadPixels(x, HEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

std::vector<unsigned char> GLWindow::readFrame()
{
    glFinish();
    std::vector<unsigned char> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void GLTest::SetUp()
{
    GLWindow::open();
    GLWindow::setLogicalSize(GLWindow::WIDTH, GLWindow::HEIGHT);
    GLWindow::clear();
}

} // namespace zvtest
