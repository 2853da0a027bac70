#pragma once

namespace QVXMath
{

// Homogeneous 2-D point; w is 1 for positions.
struct Point2D {
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;

    Point2D() = default;
    Point2D(float px, float py, float pw = 1.0f) : x(px), y(py), w(pw) {}
};

// Row-major 3 x 3 matrix. A point p is transformed as M p.
class Matrix2D
{
public:
    // The identity.
    Matrix2D();
    Matrix2D(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);

    static Matrix2D translation(float dx, float dy);
    static Matrix2D scale(float sx, float sy);
    // Rotation by an angle in radians: [[cos, -sin, 0], [sin, cos, 0], [0, 0, 1]].
    static Matrix2D rotation(float radians);

    // Replaces this matrix by the product this x m.
    void mult(const Matrix2D& m);
    Point2D transform(const Point2D& p) const;

    float get(int row, int col) const { return m_m[row][col]; }

private:
    float m_m[3][3];
};

} // namespace QVXMath
