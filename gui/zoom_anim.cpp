/*
 * Grows or shrinks an image from one size to another over a set time, shifting its widget so that
 * the picture keeps a fixed centre. begin and end set the two limit sizes, and run sets the sizes
 * between. Each looks the image up again through image(), so a target that has lost its sprite is
 * met at the next call.
 */
#include "gui/zoom_anim.h"

#include "gui/widget.h"
#include "media/frame_sprite.h"
#include "media/ogl_image.h"

CZoomAnim::CZoomAnim(CWidget* target, int w1, int w2, int h1, int h2, unsigned duration, bool cycle)
    : IAnimation(target), m_x0(0), m_y0(0), m_w1(w1), m_w2(w2), m_h1(h1), m_h2(h2), m_duration(duration), m_elapsed(0),
      m_cycle(cycle)
{
    if (target != nullptr) {
        const QVX::CRect g = target->getGeom();
        m_x0 = truncate(g.x);
        m_y0 = truncate(g.y);
    }
}

COGLImage* CZoomAnim::image() const
{
    if (m_target == nullptr || m_target->getSprite() == nullptr)
        return nullptr;
    return m_target->getSprite()->getImage();
}

bool CZoomAnim::run(unsigned ticks)
{
    COGLImage* img = image();
    if (img == nullptr || !advance(m_elapsed, ticks, m_duration, m_cycle))
        return false;
    const float t = fraction(m_elapsed, m_duration);
    const float w = interpolate(static_cast<float>(m_w1), static_cast<float>(m_w2), t);
    const float h = interpolate(static_cast<float>(m_h1), static_cast<float>(m_h2), t);
    const QVX::CRect g = m_target->getGeom();
    img->setDimensions(truncate(w), truncate(h));
    // Half the room left in the box goes before the image: with m_x0 100, a box 50 wide and w at
    // 30, x is 100 + 10 = 110. An image wider than the box moves left instead.
    m_target->setPosicion(static_cast<float>(truncate(m_x0 + (g.w - w) * 0.5f)),
                          static_cast<float>(truncate(m_y0 + (g.h - h) * 0.5f)));
    return true;
}

void CZoomAnim::begin()
{
    IAnimation::begin();
    m_elapsed = 0;
    if (isCancelled())
        return;
    if (COGLImage* img = image())
        img->setDimensions(m_w1, m_h1);
}

void CZoomAnim::end()
{
    if (COGLImage* img = image())
        img->setDimensions(m_w2, m_h2);
    IAnimation::end();
}

IAnimation* CZoomAnim::clone() const
{
    // The copy takes over the elapsed time and the stored corner; begin sets the time back to 0
    // but does not read the corner again.
    return new CZoomAnim(*this);
}
