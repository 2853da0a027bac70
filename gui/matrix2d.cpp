/*
 * Builds and combines 3 x 3 matrices for points with a w component. mult puts the new matrix on
 * the right, so the transform added last is applied to a point first.
 */
#include "gui/matrix2d.h"

#include <cmath>

namespace QVXMath
{

Matrix2D::Matrix2D() : Matrix2D(1, 0, 0, 0, 1, 0, 0, 0, 1) {}

Matrix2D::Matrix2D(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    : m_m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

Matrix2D Matrix2D::translation(float dx, float dy)
{
    return Matrix2D(1, 0, dx, 0, 1, dy, 0, 0, 1);
}

Matrix2D Matrix2D::scale(float sx, float sy)
{
    return Matrix2D(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

Matrix2D Matrix2D::rotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Matrix2D(c, -s, 0, s, c, 0, 0, 0, 1);
}

void Matrix2D::mult(const Matrix2D& m)
{
    // Collected apart because m_m is still read while the product forms, and m may be this same
    // matrix.
    float product[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product[r][c] = m_m[r][0] * m.m_m[0][c] + m_m[r][1] * m.m_m[1][c] + m_m[r][2] * m.m_m[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_m[r][c] = product[r][c];
}

Point2D Matrix2D::transform(const Point2D& p) const
{
    // With w 1, a translation by 10 times a scale by 2 takes x 3 to 2 * 3 + 10 = 16; with w 0 the
    // translation drops out.
    return Point2D(m_m[0][0] * p.x + m_m[0][1] * p.y + m_m[0][2] * p.w,
                   m_m[1][0] * p.x + m_m[1][1] * p.y + m_m[1][2] * p.w,
                   m_m[2][0] * p.x + m_m[2][1] * p.y + m_m[2][2] * p.w);
}

} // namespace QVXMath
