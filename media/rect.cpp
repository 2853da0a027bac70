#include "media/rect.h"

#include <algorithm>

namespace QVX
{

SDL_Rect CRect::getSDLRect() const
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(static_cast<int>(x));
    r.y = static_cast<Sint16>(static_cast<int>(y));
    r.w = static_cast<Uint16>(static_cast<int>(w));
    r.h = static_cast<Uint16>(static_cast<int>(h));
    return r;
}

CRect CRect::clip(const CRect& other) const
{
    float left = std::max(x, other.x);
    float top = std::max(y, other.y);
    float right = std::min(x + w, other.x + other.w);
    float bottom = std::min(y + h, other.y + other.h);
    if (!(bottom > top && right > left))
        return CRect();
    return CRect(left, top, right - left, bottom - top);
}

} // namespace QVX
