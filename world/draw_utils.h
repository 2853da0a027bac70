#pragma once

#include <SDL/SDL.h>
#include <box2d/box2d.h>

// Outlines in one colour, for debugging, in immediate-mode OpenGL. The caller
// sets up the projection and, for shapes, the body's transform (shapes are
// drawn in body coordinates). The colour's fourth byte is the alpha.
namespace DrawUtils
{

void drawVec(const b2Vec2& from, const b2Vec2& to, SDL_Color c);
void drawAABB(const b2AABB& box, SDL_Color c);
// A 4 x 4 square around p.
void drawPoint(const b2Vec2& p, SDL_Color c);
// A point at the centroid, then the outline.
void drawPolygon(b2PolygonShape* shape, SDL_Color c);
// A loop of 20 vertices.
void drawCircle(b2CircleShape* shape, SDL_Color c);
// drawCircle or drawPolygon by the shape's type; nothing for other types.
void drawShape(b2Shape* shape, SDL_Color c);

} // namespace DrawUtils
