/*
 * Pins down the default values of the parameter records and checks that copying them loses
 * nothing. The defaults matter because a record that leaves a field unset behaves by them, so a
 * changed default shows here first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "world/entity_parms.h"

using namespace Zarvoline;

TEST(EntityParms, DefaultsOfEveryRecord)
{
    SEntityParms e;
    EXPECT_EQ(ET_ENTITY, e.type);
    EXPECT_FALSE(e.mortal);
    EXPECT_TRUE(e.solid);
    EXPECT_EQ(1.0f, e.bodyScale);
    EXPECT_EQ(1.0f, e.spriteScaleX);
    EXPECT_EQ(1.0f, e.spriteScaleY);
    EXPECT_TRUE(e.boxes.empty() && e.polygons.empty() && e.circles.empty() && e.waypoints.empty());
    EXPECT_FALSE(e.spawnEnabled);
    EXPECT_EQ(-1, e.spawnTimes);
    EXPECT_EQ(1.0f, e.spawnCycle);
    EXPECT_TRUE(e.spawnOffsetRelative);
    EXPECT_FALSE(e.spawnVelocityRelative);
    EXPECT_FALSE(e.transient);
    EXPECT_FALSE(e.kinematic);
    EXPECT_TRUE(e.bodyDef.allowSleep);
    EXPECT_EQ(0.0f, e.bodyDef.position.x);
    EXPECT_EQ(0.0f, e.initialVelocityX);

    struct Row {
        // A reference to the base record, so the accelerating track is read in place through its
        // STrackParms part. The records must outlive the loop, which is why they are declared
        // before it.
        const STrackParms& track;
        int type;
        float maxSegmentLength;
        unsigned breakage;
    };
    STrackParms track;
    SAccelTrackParms accel;
    for (const Row& row :
         {Row{track, ET_TRACK, std::numeric_limits<float>::max(), 50u}, Row{accel, ET_ACCEL_TRACK, 350.0f, 6u}}) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.type, row.track.type);
        EXPECT_TRUE(row.track.points.empty());
        EXPECT_EQ(3.0f, row.track.halfThickness);
        EXPECT_EQ(0.5f, row.track.friction);
        EXPECT_EQ(0.0f, row.track.restitution);
        EXPECT_EQ(row.maxSegmentLength, row.track.maxSegmentLength);
        EXPECT_EQ(row.breakage, row.track.breakage);
        EXPECT_TRUE(row.track.bodyDef.allowSleep);
    }
    EXPECT_EQ(1000.0f, accel.factor);

    SWorldParams world;
    EXPECT_EQ(10.0f, world.gravity.y);
    EXPECT_EQ(1.0f, world.timeFactor);
    EXPECT_TRUE(world.sleep);
    EXPECT_EQ(4u, world.maxRandom);
    EXPECT_EQ(-1, world.initialZoom);
}

TEST(EntityParms, CopiesKeepPolygonsWaypointsAndTrackFields)
{
    SAccelTrackParms original;
    SPolygonDef polygon;
    // Sixteen vertices are more than the eight Box2D allows in a polygon by default, so the record
    // must hold them in a container that grows. The last one is (15, 225), which is checked below.
    for (int i = 0; i < 16; ++i)
        polygon.vertices.push_back(b2Vec2(static_cast<float>(i), static_cast<float>(i * i)));
    polygon.density = 2.5f;
    original.polygons.push_back(polygon);
    SWayPoint waypoint;
    waypoint.anim = "spin";
    waypoint.time = 1.5f;
    original.waypoints.push_back(waypoint);
    original.points.push_back(b2Vec2(1.0f, 2.0f));
    original.factor = 0.25f;
    original.breakage = 9;

    SAccelTrackParms copy(original);
    STrackParms assigned;
    // Assigning to the base record slices off the factor, which is why the factor is checked on
    // the full copy alone.
    assigned = original;
    for (const STrackParms* record :
         {static_cast<const STrackParms*>(&copy), static_cast<const STrackParms*>(&assigned)}) {
        ASSERT_EQ(1u, record->polygons.size());
        ASSERT_EQ(16u, record->polygons[0].vertices.size());
        EXPECT_EQ(225.0f, record->polygons[0].vertices[15].y);
        EXPECT_EQ(2.5f, record->polygons[0].density);
        ASSERT_EQ(1u, record->waypoints.size());
        EXPECT_EQ("spin", record->waypoints[0].anim);
        EXPECT_EQ(1.5f, record->waypoints[0].time);
        EXPECT_EQ(2.0f, record->points.at(0).y);
        EXPECT_EQ(9u, record->breakage);
        // The type is an ordinary field and travels with the assignment: even the plain track
        // record now says ET_ACCEL_TRACK.
        EXPECT_EQ(ET_ACCEL_TRACK, record->type);
    }
    EXPECT_EQ(0.25f, copy.factor);
}
