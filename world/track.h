#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <box2d/box2d.h>

#include "world/entity.h"

namespace Zarvoline
{

class CTriskelion;

// points thinned: the first point, then each point at least minSquaredDistance
// (squared) from the last kept one, then the last point unless it equals the
// last kept one exactly. Fewer than 3 points are copied.
std::vector<b2Vec2> simplifyPoints(const std::vector<b2Vec2>& points, float minSquaredDistance);

// A line drawn for the cabin to ride on: the thinned polyline becomes one
// static body with a thin box (a segment) per pair of points. The cabin
// collides with a segment only from its riding side; a segment the cabin has
// touched breaks some time later into falling, fading debris and has no box
// for the rest of the run. A reset restores every segment; erased segments
// have no box until they are restored.
class CTrack : public CEntity
{
public:
    // One segment; each segment box's user data points to its record.
    struct SSegmentInfo {
        // Centre of the box, body coordinates.
        float x = 0.0f;
        float y = 0.0f;
        float halfLength = 0.0f;
        float halfThickness = 0.0f;
        // Radians in [0, 2 pi).
        float angle = 0.0f;
        float density = 0.0f;
        float friction = 0.0f;
        float restitution = 0.0f;
        // Position of the segment's first point in the thinned polyline.
        uint32_t index = 0;
        bool deleted = false;
        // Riding-side normal, length TRACK_NORMAL_LENGTH.
        b2Vec2 normal = b2Vec2(0.0f, 0.0f);
    };

protected:
    // Built by CWorld::createEntity only.
    friend class CWorld;
    CTrack(CWorld* world, const STrackParms* parms);

public:
    ~CTrack() override;

    // The one-way rule follows the cabin through the world's refiltering of
    // the cabin before every step; nothing else moves a track.
    void preRun(unsigned ms) override;
    // Counts down the segments the cabin touched and breaks them.
    bool postRun(unsigned ms) override;
    int getType() const override { return ET_TRACK; }
    void draw(float t) override;
    // Whether draw sends the segments in one batch (on by default); off,
    // each segment is drawn under its own matrices, as a reference.
    static bool st_batchedDrawing;
    void debugDraw() override;
    // Body rebuilt, a box for every segment not deleted while the proxy limit
    // allows; alive while a segment is not deleted.
    void reset() override;

    // Whether the cabin collides with this shape: only a started cabin, on a
    // segment of this track, moving into its riding side.
    bool shouldCollide(CTriskelion* cabin, b2Fixture* shape);

    // Marks a segment (ignored out of range). Erasing while editing takes
    // away only that segment's box; otherwise the boxes are rebuilt.
    void setDeletedSegment(unsigned index, bool deleted);
    // Marks the listed segments (those out of range ignored), then rebuilds
    // the boxes once.
    void setDeletedSegments(const std::vector<unsigned>& indices, bool deleted);
    void setDeletedAllSegments(bool deleted);
    // False out of range.
    bool getDeletedSegment(unsigned index) const;
    const std::vector<SSegmentInfo>& getSegments() const { return m_segments; }
    // Segments not deleted.
    unsigned getTotalSegments() const;
    // Segments not deleted that the cabin has not touched in this run.
    unsigned getRemainingSegments() const;
    unsigned getTouchedCount() const { return m_touchedCount; }
    // Every segment not deleted got its box at the last rebuild: none was
    // left out at the track proxy limit (PHYS_MAX_TRACK_PROXIES).
    bool hasEveryBox() const { return !m_boxesMissing; }
    // The thinned polyline, world coordinates.
    const std::vector<b2Vec2>& getPoints() const { return m_points; }
    const STrackParms& getTrackParms() const { return m_trackParms; }
    bool isFlipped() const { return m_flipped; }
    // The segment of a track's shape; null for any other shape.
    static const SSegmentInfo* segmentOf(const b2Fixture* shape);

private:
    // draw's one batch; false (nothing drawn) for a sprite it cannot draw so.
    bool drawBatched();
    void buildSegments();
    void breakSegment(const SSegmentInfo& segment);
    b2Fixture* fixtureOf(const SSegmentInfo& segment) const;

    STrackParms m_trackParms;
    std::vector<SSegmentInfo> m_segments;
    std::vector<b2Vec2> m_points;
    // Touched segments by index in m_segments (an order that is the same in
    // every run), with the milliseconds left before each breaks.
    std::map<unsigned, int32_t> m_touched;
    uint32_t m_breakage = 0;
    uint32_t m_touchedCount = 0;
    bool m_flipped = false;
    // Some segment not deleted was left without a box at the last rebuild.
    bool m_boxesMissing = false;
};

} // namespace Zarvoline
