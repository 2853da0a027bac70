/*
 * Turns a view size, a world box, an offset and a scale into the rectangle of the world that is
 * seen, and maps points both ways. Zoom steps set a target scale, which ease approaches over time,
 * while a new offset takes effect at once. Changes of target, offset or scale end in keepInside,
 * which corrects the offset for the current scale, not the target. The view and the box must be
 * set before calcZoomLevels, which derives the ladder from both.
 */
#include "play/camera.h"

#include <algorithm>

namespace Zarvoline
{

namespace
{

// The offset on one axis that keeps the visible span [lower, upper] inside
// [0, size]. Both corrections cannot hold when the view is wider than the
// world: they would flip the offset from side to side on every call, so the
// world is centred instead.
float keepSpanInside(float offset, float lower, float upper, float size)
{
    if (upper - lower > size)
        return 0.5f * size;
    // The span fits here, so at most one correction applies: with size 100, a span of [85, 105]
    // moves the offset from 95 to 90.
    if (size - upper < 0.0f)
        offset += size - upper;
    if (lower < 0.0f)
        offset -= lower;
    return offset;
}

// Clamping to the target lands on it exactly, which the == in isAtRest depends on.
float easeToward(float value, float target, float step)
{
    if (value < target)
        return std::min(value + step, target);
    if (value > target)
        return std::max(value - step, target);
    return value;
}

} // namespace

CCamera::CCamera()
{
    for (unsigned i = 0; i < ZOOM_LEVELS; ++i)
        m_zoomLevels[i] = static_cast<float>(i + 1) / static_cast<float>(ZOOM_LEVELS) * MAX_ZOOM;
}

void CCamera::setView(float w, float h)
{
    m_view.Set(w, h);
}

void CCamera::setBox(const b2Vec2& size)
{
    m_box = size;
    m_hasBox = true;
}

void CCamera::calcZoomLevels()
{
    if (!m_hasBox)
        return;
    // A world without extent on an axis fits on it at any scale.
    const float fitX = m_box.x > 0.0f ? std::min(m_view.x / m_box.x, 1.0f) : 1.0f;
    const float fitY = m_box.y > 0.0f ? std::min(m_view.y / m_box.y, 1.0f) : 1.0f;
    // The larger ratio fills the view on both axes as long as neither is capped at 1. An 800 x 600
    // view of a 1600 x 1000 box gives max(0.5, 0.6) = 0.6, and level 1 is then 0.6 + 2.4 / 30 =
    // 0.68.
    const float fit = std::max(fitX, fitY);
    for (unsigned i = 0; i < ZOOM_LEVELS; ++i)
        m_zoomLevels[i] = fit + static_cast<float>(i) * ((MAX_ZOOM - fit) / static_cast<float>(ZOOM_LEVELS));
    m_zoomLevel = 0;
    setTargetScale(m_zoomLevels[0], m_zoomLevels[0]);
}

bool CCamera::zoomIn()
{
    if (m_zoomLevel >= ZOOM_LEVELS - 1)
        return false;
    ++m_zoomLevel;
    setTargetScale(m_zoomLevels[m_zoomLevel], m_zoomLevels[m_zoomLevel]);
    return true;
}

bool CCamera::zoomOut()
{
    if (m_zoomLevel == 0)
        return false;
    --m_zoomLevel;
    setTargetScale(m_zoomLevels[m_zoomLevel], m_zoomLevels[m_zoomLevel]);
    return true;
}

void CCamera::setZoomLevel(unsigned level)
{
    m_zoomLevel = std::min(level, ZOOM_LEVELS - 1);
}

void CCamera::setTargetScale(float sx, float sy)
{
    m_targetScale.Set(sx, sy);
    keepInside();
}

void CCamera::setOffset(float x, float y)
{
    m_offset.Set(x, y);
    keepInside();
}

void CCamera::lookAt(float x, float y, float scale)
{
    setOffset(x, y);
    setTargetScale(scale, scale);
}

void CCamera::ease(unsigned ms)
{
    // With ms = 250 each axis moves by at most 0.25, so axes with unequal distances to go arrive
    // at different times.
    const float step = static_cast<float>(ms) / 1000.0f * SCALE_EASING_PER_SECOND;
    m_scale.x = easeToward(m_scale.x, m_targetScale.x, step);
    m_scale.y = easeToward(m_scale.y, m_targetScale.y, step);
    keepInside();
}

void CCamera::keepInside()
{
    if (!m_hasBox)
        return;
    const b2AABB view = viewAABB();
    m_offset.x = keepSpanInside(m_offset.x, view.lowerBound.x, view.upperBound.x, m_box.x);
    m_offset.y = keepSpanInside(m_offset.y, view.lowerBound.y, view.upperBound.y, m_box.y);
}

b2AABB CCamera::viewAABB() const
{
    b2AABB box;
    // A view 800 wide at scale 2 sees 400 world units, 200 on either side of the offset. The scale
    // must not be 0, as it divides here and in toWorld.
    const float halfW = 0.5f * m_view.x / m_scale.x;
    const float halfH = 0.5f * m_view.y / m_scale.y;
    box.lowerBound.Set(m_offset.x - halfW, m_offset.y - halfH);
    box.upperBound.Set(m_offset.x + halfW, m_offset.y + halfH);
    return box;
}

b2Vec2 CCamera::center() const
{
    return b2Vec2(m_view.x / 2.0f + m_offset.x, m_view.y / 2.0f + m_offset.y);
}

b2Vec2 CCamera::toView(const b2Vec2& world) const
{
    return b2Vec2((world.x - m_offset.x) * m_scale.x + m_view.x / 2.0f,
                  (world.y - m_offset.y) * m_scale.y + m_view.y / 2.0f);
}

b2Vec2 CCamera::toWorld(const b2Vec2& local) const
{
    return b2Vec2((local.x - m_view.x / 2.0f) / m_scale.x + m_offset.x,
                  (local.y - m_view.y / 2.0f) / m_scale.y + m_offset.y);
}

} // namespace Zarvoline
