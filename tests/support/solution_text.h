#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <box2d/box2d.h>

namespace zvtest
{

// The four byte attributes of a float as a solution file holds them
// (" x0=\"..\" x1=..."), byte 0 the least significant.
inline std::string bytes(const std::string& axis, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += " " + axis + std::to_string(i) + "=\"" + std::to_string((bits >> (8 * i)) & 0xFF) + "\"";
    return text;
}

// The eight byte attributes of a point.
inline std::string point(float x, float y)
{
    return bytes("x", x) + bytes("y", y);
}

// A plain track at the origin through the points, with those segments erased.
inline std::string trackElement(const std::vector<b2Vec2>& points, const std::vector<unsigned>& erased = {})
{
    std::string text = "<track" + point(0.0f, 0.0f) + ">\n";
    for (const b2Vec2& p : points)
        text += "<p" + point(p.x, p.y) + " />\n";
    text += "<deleted>\n";
    for (unsigned index : erased)
        text += "<s v=\"" + std::to_string(index) + "\" />\n";
    return text + "</deleted>\n</track>\n";
}

// The points of a track of that many segments, every point kept as drawn:
// rows of 19 points 50 apart, the rows 5 apart from (10, top) down.
inline std::vector<b2Vec2> manySegments(unsigned segments, float top)
{
    std::vector<b2Vec2> points;
    for (unsigned i = 0; i <= segments; ++i)
        points.push_back(b2Vec2(10.0f + 50.0f * static_cast<float>(i % 19), top + 5.0f * static_cast<float>(i / 19)));
    return points;
}

} // namespace zvtest
