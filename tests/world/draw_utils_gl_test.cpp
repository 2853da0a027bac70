/*
 * Draws Box2D shapes into a real GL window and reads single pixels back, on the lines and beside
 * them.
 */
#include <gtest/gtest.h>

#include "tests/support/gl_window.h"
#include "world/draw_utils.h"

using zvtest::GLWindow;

namespace
{

const SDL_Color RED = {255, 0, 0, 255};

class DrawUtilsGL : public zvtest::GLTest
{
};

} // namespace

TEST_F(DrawUtilsGL, APolygonIsAClosedOutlineWithASquareAtItsCentroid)
{
    b2PolygonShape triangle;
    // The half offsets put the straight edges through pixel centres. The centroid is at (100.5 +
    // 190.5 + 100.5) / 3 = 130.5 on both axes; its square is hollow, so pixel 128 is red and 130
    // stays white.
    const b2Vec2 vertices[] = {b2Vec2(100.5f, 100.5f), b2Vec2(190.5f, 100.5f), b2Vec2(100.5f, 190.5f)};
    triangle.Set(vertices, 3);
    DrawUtils::drawShape(&triangle, RED);
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(150, 100)); // first edge
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(100, 150)); // closing edge
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(128, 130)); // the centroid's square
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(130, 130));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(115, 160));
}

TEST_F(DrawUtilsGL, ACircleIsALoopAroundItsCentre)
{
    b2CircleShape circle;
    circle.m_p.Set(300.5f, 300.5f);
    circle.m_radius = 40.0f;
    DrawUtils::drawShape(&circle, RED);
    // Slanted segments of the loop are smoothed: near red.
    EXPECT_TRUE(zvtest::near(zvtest::RED, GLWindow::readPixel(340, 300), 80)) << GLWindow::readPixel(340, 300);
    // The loop crosses y 300.5 near x 340.5, so neither the centre nor x 345 is touched.
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(300, 300));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(345, 300));
}
