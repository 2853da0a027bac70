#pragma once

#include <SDL/SDL_video.h>

namespace QVX
{

// A float rectangle in logical units; y grows downwards.
class CRect
{
public:
    CRect() : x(0), y(0), w(0), h(0) {}
    CRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    explicit CRect(const SDL_Rect& r) : x(r.x), y(r.y), w(r.w), h(r.h) {}

    // Each value truncated to an integer and stored in SDL's 16-bit fields.
    SDL_Rect getSDLRect() const;

    // The intersection; rectangles that do not overlap (touching ones
    // included) give the all-zero rectangle.
    CRect clip(const CRect& other) const;

    bool operator==(const CRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }

    float x, y, w, h;
};

} // namespace QVX
