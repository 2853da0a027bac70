#include "tests/support/gl_window.h"

#include <GL/glew.h>

#include <string>

#include <SDL/SDL.h>

#include "media/screen.h"
#include "platform/kscommon/exception.h"

namespace zvtest
{

void GLWindow::open()
{
    CScreen* screen = CScreen::getInstance();
    if (screen->getSurface() != nullptr && screen->isGL())
        return;
    // The virtual X server now and then refuses a connection while many test
    // processes start at once: try again before giving up.
    for (int attempt = 1;; ++attempt) {
        try {
            screen->init(WIDTH, HEIGHT, 32, false, true);
            return;
        } catch (const CException& e) {
            if (attempt == 10 || std::string(e.obtenerDescripcion()).find("X11") == std::string::npos)
                throw;
            SDL_Delay(300);
        }
    }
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

void GLTest::SetUp()
{
    GLWindow::open();
    GLWindow::setLogicalSize(GLWindow::WIDTH, GLWindow::HEIGHT);
    GLWindow::clear();
}

} // namespace zvtest
