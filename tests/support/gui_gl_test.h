#pragma once

#include "gui/anim_manager.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/image_cache.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"

namespace zvtest
{

// GL tests that build widgets: fresh widget statics and no running animation
// before each test. A subclass's TearDown frees what it built, then calls
// this one, which stops the animations and empties the GUI file and image
// caches (they are cached by path, across homes).
class GuiGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        resetWidgetStatics();
        CAnimManagerNG::getInstance()->deleteAll();
    }
    void TearDown() override
    {
        CAnimManagerNG::getInstance()->deleteAll();
        CResourceLoader::clearCache();
        CImageCache::getInstance()->clearCache();
        resetWidgetStatics();
    }
};

// The window pixel at (x, y) of a frame that draws widget alone, over the
// opaque white clear.
inline Rgba drawnAt(CWidget& widget, int x, int y)
{
    GLWindow::clear();
    widget.draw();
    return GLWindow::readPixel(x, y);
}

} // namespace zvtest
