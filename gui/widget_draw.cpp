// CWidget's drawing: the transform of each widget, its sprite in the five
// draw modes, nested clipping, and rendering a widget into a texture.

#include "gui/widget.h"

#include <algorithm>
#include <vector>

#include <GL/glew.h>

#include "media/frame_cache.h"
#include "media/frame_sprite.h"
#include "media/ogl_image.h"
#include "media/screen.h"

namespace
{

// The clip planes a clipping widget took over, to be put back when it is drawn.
struct SSavedPlanes {
    const CWidget* owner;
    int first;
    CFrameCache::SClipPlane planes[4];
};

// Clipping widgets being drawn, outermost first.
std::vector<SSavedPlanes> st_clipStack;

int nextPowerOfTwo(unsigned n)
{
    int p = 1;
    while (static_cast<unsigned>(p) < n && p < (1 << 30))
        p <<= 1;
    return p;
}

} // namespace

void CWidget::draw()
{
    if (!m_visible)
        return;
    preDraw();
    drawBackground();
    drawSubWidgets();
    postDraw();
}

void CWidget::drawSubWidgets()
{
    for (size_t i = m_children.size(); i > 0; --i)
        m_children[i - 1]->draw();
}

void CWidget::preDraw()
{
    CFrameCache* cache = CFrameCache::getInstance();
    cache->pushMatrix();
    cache->translate(m_geom.x, m_geom.y);
    cache->scale(m_scaleX, m_scaleY);
    // Turned about the negative z axis.
    cache->rotate(-m_angle);
    if (m_clipping)
        beginClipping();
    if (m_sprite != nullptr) {
        m_sprite->setFlipX(m_flipX);
        m_sprite->setFlipY(m_flipY);
    }
}

void CWidget::postDraw()
{
    if (!st_clipStack.empty() && st_clipStack.back().owner == this)
        endClipping();
    CFrameCache::getInstance()->popMatrix();
}

// Each nesting level of clipping widgets takes its own four planes while the
// implementation has planes to spare, so a child's clipping adds to its
// clipping parent's; beyond that the innermost level's planes are reused. The
// planes taken over are put back when the widget is drawn.
void CWidget::beginClipping()
{
    const size_t levels = std::max(1, CFrameCache::clipPlaneCount() / 4);
    const size_t level = std::min(st_clipStack.size(), levels - 1);

    CFrameCache* cache = CFrameCache::getInstance();
    SSavedPlanes saved;
    saved.owner = this;
    saved.first = static_cast<int>(4 * level);
    for (int i = 0; i < 4; ++i)
        saved.planes[i] = cache->getClipPlane(saved.first + i);
    st_clipStack.push_back(saved);

    const double w = m_geom.w;
    const double h = m_geom.h;
    const double planes[4][4] = {{0, 1, 0, 0}, {0, -1, 0, h}, {1, 0, 0, 0}, {-1, 0, 0, w}};
    for (int i = 0; i < 4; ++i) {
        cache->clipPlane(saved.first + i, planes[i]);
        cache->enableClipPlane(saved.first + i, true);
    }
}

void CWidget::endClipping()
{
    const SSavedPlanes saved = st_clipStack.back();
    st_clipStack.pop_back();
    for (int i = 0; i < 4; ++i)
        CFrameCache::getInstance()->setClipPlane(saved.first + i, saved.planes[i]);
}

void CWidget::drawBackground()
{
    if (m_sprite == nullptr)
        return;
    m_sprite->setCurrentFrame(m_frame);
    const float sx = m_sprite->getX();
    const float sy = m_sprite->getY();
    const QVX::CRect frame = m_sprite->getFrame(m_sprite->getCurrentFrame());
    const float fw = frame.w;
    const float fh = frame.h;
    // An empty frame draws nothing, and would never end a tiling loop.
    if (truncToInt(fw) <= 0 || truncToInt(fh) <= 0)
        return;
    const QVX::CRect clip(0, 0, m_geom.w, m_geom.h);

    switch (m_drawMode) {
    case EDM_FIXED:
        if (m_clipping)
            m_sprite->drawClipped(clip);
        else
            m_sprite->draw();
        break;
    case EDM_STRETCH:
        m_sprite->setPosicion(0, 0);
        CFrameCache::getInstance()->pushMatrix();
        CFrameCache::getInstance()->scale(m_geom.w / fw, m_geom.h / fh);
        m_sprite->draw();
        CFrameCache::getInstance()->popMatrix();
        m_sprite->setPosicion(sx, sy);
        break;
    // The tiles go to GL as one batch.
    case EDM_XREPEAT:
        m_sprite->beginBatch();
        for (int i = 0; i * fw < m_geom.w; ++i) {
            m_sprite->setPosicion(i * fw, sy);
            m_sprite->drawClipped(clip);
        }
        m_sprite->endBatch();
        m_sprite->setPosicion(sx, sy);
        break;
    case EDM_YREPEAT:
        m_sprite->beginBatch();
        for (int j = 0; j * fh < m_geom.h; ++j) {
            m_sprite->setPosicion(sx, j * fh);
            m_sprite->drawClipped(clip);
        }
        m_sprite->endBatch();
        m_sprite->setPosicion(sx, sy);
        break;
    case EDM_XYREPEAT:
        m_sprite->beginBatch();
        for (int i = 0; i * fw < m_geom.w; ++i) {
            for (int j = 0; j * fh < m_geom.h; ++j) {
                m_sprite->setPosicion(i * fw, j * fh);
                m_sprite->drawClipped(clip);
            }
        }
        m_sprite->endBatch();
        m_sprite->setPosicion(sx, sy);
        break;
    default:
        break;
    }
}

// The widget is drawn upside down into the bottom-left corner of the window,
// one pixel per unit, because glCopyTexImage2D reads rows bottom up while the
// texture's first row is the image's top.
CFrameSprite* CWidget::drawToTexture()
{
    const unsigned w = static_cast<unsigned>(std::max(0, truncToInt(m_geom.w)));
    const unsigned h = static_cast<unsigned>(std::max(0, truncToInt(m_geom.h)));
    CFrameSprite* target = new CFrameSprite();
    try {
        target->crearRender2Texture(w, h);
        // The frame recorded so far is drawn before this one takes the buffer.
        CFrameCache* cache = CFrameCache::getInstance();
        cache->flush();
        m_screen->setClearColor(255, 255, 255, 0);
        m_screen->clear();
        cache->pushMatrix();
        cache->loadIdentity();
        cache->translate(0.0f, static_cast<float>(m_screen->getHeight()));
        cache->scale(1.0f, -1.0f);
        cache->translate(-m_geom.x, -m_geom.y);
        draw();
        cache->popMatrix();
        target->getImage()->bind();
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, nextPowerOfTwo(w), nextPowerOfTwo(h), 0);
        m_screen->setClearColor(255, 255, 255, 255);
        target->getImage()->deleteImageOnly();
    } catch (...) {
        m_screen->setClearColor(255, 255, 255, 255);
        delete target;
        throw;
    }
    return target;
}
