/*
 * Checks the camera by plain arithmetic, without a window. The view is 800 x 600, so at scale 1 it
 * reaches 400 and 300 units to either side of its offset; the expected numbers follow from that.
 * Setting a target scale changes nothing visible until ease is called with elapsed time, and
 * calcZoomLevels has to run before the zoom steps are used.
 */
#include <gtest/gtest.h>

#include "play/camera.h"

using Zarvoline::CCamera;

namespace
{

// An 800 x 600 view over a box of the given size, looking at its centre at scale 1.
CCamera cameraOver(float boxW, float boxH)
{
    CCamera camera;
    camera.setView(800.0f, 600.0f);
    camera.setBox(b2Vec2(boxW, boxH));
    return camera;
}

TEST(CameraTest, LadderRunsFromTheFittingScaleToBelowMaxZoom)
{
    // The fit is the larger of 800 / boxW and 600 / boxH, but at most 1. For 1600 x 2400 these are
    // 0.5 and 0.25, giving 0.5; for 400 x 300 both are 2, cut to 1.
    struct Case {
        float boxW, boxH;
        float fit;
    } cases[] = {
        {1600.0f, 2400.0f, 0.5f}, // both axes shrink: the larger fit wins
        {3200.0f, 600.0f, 1.0f},  // one axis fits at 1
        {400.0f, 300.0f, 1.0f},   // a small box is never magnified to fit
        {0.0f, 2400.0f, 1.0f},    // no extent on x fits at any scale
    };
    for (const Case& c : cases) {
        CCamera camera = cameraOver(c.boxW, c.boxH);
        camera.calcZoomLevels();
        EXPECT_FLOAT_EQ(c.fit, camera.getZoomLevelValue(0)) << c.boxW << "x" << c.boxH;
        // The range up to MAX_ZOOM is divided into 30 steps counted from 0, so the last level, 29,
        // stays one step below MAX_ZOOM.
        EXPECT_FLOAT_EQ(c.fit + 29.0f * (CCamera::MAX_ZOOM - c.fit) / 30.0f, camera.getZoomLevelValue(29));
        EXPECT_EQ(0u, camera.getZoomLevel());
        EXPECT_FLOAT_EQ(c.fit, camera.getTargetScale().x);
    }
}

TEST(CameraTest, ZoomStopsAtBothEndsOfTheLadder)
{
    CCamera camera = cameraOver(1600.0f, 1200.0f);
    camera.calcZoomLevels();
    EXPECT_FALSE(camera.zoomOut());
    // The ladder starts at level 0, so one step fewer than its length reaches the top; the next is
    // refused.
    for (unsigned i = 1; i < CCamera::ZOOM_LEVELS; ++i)
        ASSERT_TRUE(camera.zoomIn()) << i;
    EXPECT_FALSE(camera.zoomIn());
    EXPECT_EQ(CCamera::ZOOM_LEVELS - 1, camera.getZoomLevel());
    EXPECT_FLOAT_EQ(camera.getZoomLevelValue(29), camera.getTargetScale().x);
    // A level past the end is cut to the last one.
    camera.setZoomLevel(1000);
    EXPECT_EQ(CCamera::ZOOM_LEVELS - 1, camera.getZoomLevel());
}

TEST(CameraTest, OffsetIsKeptInsideTheBoxOrCentredOnASmallerBox)
{
    // In a box of 2000 x 2000 the offset may run from 400 to 1600 on x and from 300 to 1700 on y.
    // The axes are treated separately, as the last row shows.
    struct Case {
        float boxW, boxH;
        b2Vec2 wanted;
        b2Vec2 kept;
    } cases[] = {
        {2000.0f, 2000.0f, b2Vec2(1000.0f, 1000.0f), b2Vec2(1000.0f, 1000.0f)}, // inside: unchanged
        {2000.0f, 2000.0f, b2Vec2(100.0f, 50.0f), b2Vec2(400.0f, 300.0f)},      // past the low edges
        {2000.0f, 2000.0f, b2Vec2(1900.0f, 1990.0f), b2Vec2(1600.0f, 1700.0f)}, // past the high edges
        {500.0f, 2000.0f, b2Vec2(0.0f, 0.0f), b2Vec2(250.0f, 300.0f)},          // narrower than the view: centred on x
    };
    for (const Case& c : cases) {
        CCamera camera = cameraOver(c.boxW, c.boxH);
        camera.setOffset(c.wanted.x, c.wanted.y);
        EXPECT_FLOAT_EQ(c.kept.x, camera.getOffset().x) << c.wanted.x << "," << c.wanted.y;
        EXPECT_FLOAT_EQ(c.kept.y, camera.getOffset().y) << c.wanted.x << "," << c.wanted.y;
    }
    // Without a box there is nothing to keep inside, so the offset stays as given.
    CCamera free;
    free.setView(800.0f, 600.0f);
    free.setOffset(-5000.0f, 7.0f);
    EXPECT_FLOAT_EQ(-5000.0f, free.getOffset().x);
}

TEST(CameraTest, ScaleEasesTowardItsTargetWithoutOvershooting)
{
    CCamera camera = cameraOver(100000.0f, 100000.0f);
    camera.setOffset(50000.0f, 50000.0f);
    camera.setTargetScale(2.0f, 0.5f);
    EXPECT_FALSE(camera.isAtRest());
    // The scale moves by 1 per 1000 ms on each axis: 250 ms take x from 1 to 1.25 and y from 1 to
    // 0.75.
    camera.ease(250);
    EXPECT_FLOAT_EQ(1.25f, camera.getScale().x);
    EXPECT_FLOAT_EQ(0.75f, camera.getScale().y);
    camera.ease(10000);
    EXPECT_FLOAT_EQ(2.0f, camera.getScale().x);
    EXPECT_FLOAT_EQ(0.5f, camera.getScale().y);
    EXPECT_TRUE(camera.isAtRest());
}

TEST(CameraTest, ViewAndWorldPointsConvertBothWays)
{
    CCamera camera = cameraOver(10000.0f, 10000.0f);
    camera.setTargetScale(2.0f, 2.0f);
    // 1000 ms are just enough to go from 1 to 2.
    camera.ease(1000);
    camera.setOffset(1000.0f, 2000.0f);
    const b2Vec2 centre = camera.toView(b2Vec2(1000.0f, 2000.0f));
    EXPECT_FLOAT_EQ(400.0f, centre.x);
    EXPECT_FLOAT_EQ(300.0f, centre.y);
    // At scale 2 the view shows half as much: 1000 - 400 / 2 = 800 and 2000 - 300 / 2 = 1850.
    const b2Vec2 corner = camera.toWorld(b2Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(800.0f, corner.x);
    EXPECT_FLOAT_EQ(1850.0f, corner.y);
    const b2AABB shown = camera.viewAABB();
    EXPECT_FLOAT_EQ(corner.x, shown.lowerBound.x);
    EXPECT_FLOAT_EQ(1200.0f, shown.upperBound.x);
    EXPECT_FLOAT_EQ(1400.0f, camera.center().x);
}

} // namespace
