#pragma once

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

// Angles: the world turns in radians, OpenGL and the files in degrees.
namespace Zarvoline
{

// The floats nearest to pi, 2 pi, 180 / pi and pi / 180.
const float PI = 3.1415927f;
const float TWO_PI = 6.2831855f;
const float DEGREES_PER_RADIAN = 57.29578f;
const float RADIANS_PER_DEGREE = 0.017453292f;

// Angle of the vector to - from in [0, 2 pi), length being that vector's
// length; 0 when the points coincide.
inline float angleOf(const b2Vec2& to, const b2Vec2& from, float length)
{
    if (to.x == from.x && to.y == from.y)
        return 0.0f;
    const float s = std::max(-1.0f, std::min(1.0f, (to.y - from.y) / length));
    float angle = to.x - from.x >= 0.0f ? std::asin(s) : PI - std::asin(s);
    if (angle < 0.0f)
        angle += TWO_PI;
    return angle;
}

} // namespace Zarvoline
