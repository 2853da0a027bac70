/*
 * Converts a float rectangle to SDL's integers and intersects two by their edges.
 */
#include "media/rect.h"

#include <algorithm>

namespace QVX
{

SDL_Rect CRect::getSDLRect() const
{
    // Through int first: a negative float cast straight to an unsigned type is undefined.
    return {static_cast<Sint16>(static_cast<int>(x)), static_cast<Sint16>(static_cast<int>(y)),
            static_cast<Uint16>(static_cast<int>(w)), static_cast<Uint16>(static_cast<int>(h))};
}

CRect CRect::clip(const CRect& other) const
{
    float left = std::max(x, other.x);
    float top = std::max(y, other.y);
    float right = std::min(x + w, other.x + other.w);
    float bottom = std::min(y + h, other.y + other.h);
    // Negated so that a NaN edge counts as no overlap.
    if (!(bottom > top && right > left))
        return CRect();
    return CRect(left, top, right - left, bottom - top);
}

} // namespace QVX
