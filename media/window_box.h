#pragma once

#include <algorithm>

// A box of window pixels: columns x0 to x1 and rows y0 to y1, the ends
// excluded, rows counted from the bottom as GL does. Empty when either end
// is not past its start.
struct SWindowBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    SWindowBox intersect(const SWindowBox& o) const
    {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // The smallest box holding both; an empty box adds nothing.
    SWindowBox unite(const SWindowBox& o) const
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    // Overlapping or sharing an edge.
    bool touches(const SWindowBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};
