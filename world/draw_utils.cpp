/*
 * Draws outlines of vectors, boxes and Box2D shapes through the frame cache. Each function hands
 * drawFlat a small function that lists its vertices; drawFlat collects them in one colour and
 * sends them off in a single call. drawShape picks the function for a shape, and drawPoint goes
 * through drawAABB.
 */
#include "world/draw_utils.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "media/frame_cache.h"

namespace DrawUtils
{

namespace
{

// Draws untextured, in the colour, the points body adds.
template <typename Body> void drawFlat(GLenum mode, SDL_Color c, Body body)
{
    std::vector<CFrameCache::SVertex> points;
    // Body receives this collecting function as its argument and calls it once per vertex, in
    // drawing order.
    body([&](float x, float y) { points.push_back({x, y, 0, 0, c.r, c.g, c.b, c.unused}); });
    CFrameCache::getInstance()->draw(mode, points.data(), points.size());
}

} // namespace

void drawVec(const b2Vec2& from, const b2Vec2& to, SDL_Color c)
{
    drawFlat(GL_LINES, c, [&](auto vertex) {
        vertex(from.x, from.y);
        vertex(to.x, to.y);
    });
}

void drawAABB(const b2AABB& box, SDL_Color c)
{
    // A line loop joins the last vertex to the first, so four corners are enough.
    drawFlat(GL_LINE_LOOP, c, [&](auto vertex) {
        vertex(box.upperBound.x, box.upperBound.y);
        vertex(box.upperBound.x, box.lowerBound.y);
        vertex(box.lowerBound.x, box.lowerBound.y);
        vertex(box.lowerBound.x, box.upperBound.y);
    });
}

void drawPoint(const b2Vec2& p, SDL_Color c)
{
    b2AABB box;
    box.lowerBound.Set(p.x - 2.0f, p.y - 2.0f);
    box.upperBound.Set(p.x + 2.0f, p.y + 2.0f);
    drawAABB(box, c);
}

void drawPolygon(b2PolygonShape* shape, SDL_Color c)
{
    drawPoint(shape->m_centroid, c);
    drawFlat(GL_LINE_LOOP, c, [&](auto vertex) {
        for (int32 i = 0; i < shape->m_count; ++i)
            vertex(shape->m_vertices[i].x, shape->m_vertices[i].y);
    });
}

void drawCircle(b2CircleShape* shape, SDL_Color c)
{
    // A twentieth of a full turn: 20 steps of 0.31415927 make 6.2831855, so the loop closes
    // evenly.
    const float step = 0.31415927f;
    drawFlat(GL_LINE_LOOP, c, [&](auto vertex) {
        float a = 0.0f;
        for (int i = 0; i < 20; ++i, a += step)
            vertex(shape->m_p.x + shape->m_radius * std::cos(a), shape->m_p.y + shape->m_radius * std::sin(a));
    });
}

void drawShape(b2Shape* shape, SDL_Color c)
{
    // The type is tested first because static_cast checks nothing at run time.
    if (shape->GetType() == b2Shape::e_circle)
        drawCircle(static_cast<b2CircleShape*>(shape), c);
    else if (shape->GetType() == b2Shape::e_polygon)
        drawPolygon(static_cast<b2PolygonShape*>(shape), c);
}

} // namespace DrawUtils
