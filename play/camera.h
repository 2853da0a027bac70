#pragma once

#include <box2d/box2d.h>

namespace Zarvoline
{

// Where a view of the world looks: a scale (screen units per world unit) that
// eases toward a target picked from a ladder of zoom levels, and an offset (the
// world point at the view's centre) kept inside the world box. Pure
// arithmetic: a world point (wx, wy) is shown at view-local
// ((wx - offset.x) * scale.x + w / 2, (wy - offset.y) * scale.y + h / 2) of a
// view of size w x h.
class CCamera
{
public:
    static constexpr unsigned ZOOM_LEVELS = 30;
    // The top of the zoom ladder, screen units per world unit.
    static constexpr float MAX_ZOOM = 3.0f;
    // Screen units per world unit per second at which the scale eases.
    static constexpr float SCALE_EASING_PER_SECOND = 1.0f;

    // The ladder (i + 1) / ZOOM_LEVELS * MAX_ZOOM, scale 1, offset 0, no box.
    CCamera();

    // The view's size in screen units.
    void setView(float w, float h);
    // The world box [0, size]; without one the offset is never corrected and
    // the ladder stays as it is.
    void setBox(const b2Vec2& size);
    void clearBox() { m_hasBox = false; }
    bool hasBox() const { return m_hasBox; }

    // The ladder from the scale at which the box fits the view (at most 1) up
    // to MAX_ZOOM; level 0 becomes the target. Nothing without a box.
    void calcZoomLevels();
    // One rung up or down the ladder; false (nothing changes) at its end.
    bool zoomIn();
    bool zoomOut();
    unsigned getZoomLevel() const { return m_zoomLevel; }
    // Clamped to the ladder; the target scale is left alone.
    void setZoomLevel(unsigned level);
    // 0 beyond the ladder.
    float getZoomLevelValue(unsigned i) const { return i < ZOOM_LEVELS ? m_zoomLevels[i] : 0.0f; }
    float currentZoomValue() const { return m_zoomLevels[m_zoomLevel]; }

    // The target scale; the scale eases toward it in ease.
    void setTargetScale(float sx, float sy);
    void setOffset(float x, float y);
    void lookAt(float x, float y, float scale);
    // Moves the scale toward the target by ms worth of easing.
    void ease(unsigned ms);
    // Keeps the visible rectangle inside the box; on an axis where the box is
    // smaller than the view, the box is centred.
    void keepInside();

    // The visible rectangle in world units, at the current scale.
    b2AABB viewAABB() const;
    // (w / 2 + offset.x, h / 2 + offset.y): the parallax reference.
    b2Vec2 center() const;
    // World point to view-local position and back.
    b2Vec2 toView(const b2Vec2& world) const;
    b2Vec2 toWorld(const b2Vec2& local) const;

    b2Vec2 getScale() const { return m_scale; }
    b2Vec2 getOffset() const { return m_offset; }
    b2Vec2 getTargetScale() const { return m_targetScale; }
    // The scale has reached its target.
    bool isAtRest() const { return m_scale.x == m_targetScale.x && m_scale.y == m_targetScale.y; }

private:
    b2Vec2 m_view = b2Vec2(0.0f, 0.0f);
    b2Vec2 m_box = b2Vec2(0.0f, 0.0f);
    bool m_hasBox = false;
    b2Vec2 m_scale = b2Vec2(1.0f, 1.0f);
    b2Vec2 m_offset = b2Vec2(0.0f, 0.0f);
    b2Vec2 m_targetScale = b2Vec2(1.0f, 1.0f);
    float m_zoomLevels[ZOOM_LEVELS];
    unsigned m_zoomLevel = 0;
};

} // namespace Zarvoline
