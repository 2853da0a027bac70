/*
 * Turns mouse strokes into tracks in the world and keeps a history that can take them back. A
 * stroke collects points through beginStroke and moveStroke, and commitStroke makes them a track;
 * erase marks single segments of a track as deleted. Both push a record that names the track by
 * its uid, and undo works from the newest record back. Since the world may remove a track that has
 * lost all its segments, a record can also carry the parameters to build it again, under a new
 * uid.
 */
#include "play/track_editor.h"

#include <cfloat>
#include <memory>

#include "world/accel_track.h"
#include "world/drawing.h"
#include "world/entity.h"
#include "world/entity_parms.h"
#include "world/track.h"
#include "world/world.h"

namespace Zarvoline
{

bool CTrackEditor::isEditing() const
{
    return m_world != nullptr && m_world->getState() == WS_EDITING;
}

void CTrackEditor::beginStroke(const b2Vec2& down, const b2Vec2& drag)
{
    if (!isEditing())
        return;
    // Starting with both points gives the pen its first segment at once and a straight tool the
    // end point that moveStroke shifts.
    m_points.clear();
    m_points.push_back(down);
    m_points.push_back(drag);
}

void CTrackEditor::moveStroke(const b2Vec2& p)
{
    if (!isEditing())
        return;
    if (m_tool == TOOL_PEN) {
        // A stroke exists only when its drag started while editing.
        if (!m_points.empty())
            m_points.push_back(p);
    } else if (m_points.size() >= 2) {
        m_points[1] = p;
    }
}

CTrackEditor::EStrokeResult CTrackEditor::commitStroke(const b2Vec2& down)
{
    // An empty or one-point stroke (a drag begun outside editing, Escape with
    // no drag) is no track.
    if (!isEditing() || m_points.size() < 2)
        return STROKE_NONE;
    // Anything but the pen and TOOL_ACCEL counts as decelerating here, so a drawing tool must be
    // selected when a stroke is committed.
    const char* kind = m_tool == TOOL_PEN ? "track" : m_tool == TOOL_ACCEL ? "acc" : "dec";
    const int type = m_tool == TOOL_PEN ? CMD_DRAW_TRACK : m_tool == TOOL_ACCEL ? CMD_DRAW_ACCEL : CMD_DRAW_DECEL;
    std::unique_ptr<STrackParms> parms = Drawing::newTrackParms(kind);
    parms->bodyDef.position = down;
    parms->points = m_points;
    CTrack* track = Drawing::addTrack(*m_world, *parms, {});
    if (track == nullptr)
        return STROKE_NO_ROOM;
    // The drawing stays one that its solution file would load again.
    if (!Drawing::overLimit(Drawing::sizeOf(*m_world)).empty()) {
        // The limit is measured with the new track already in the world, so a track too many has
        // to be taken out again. No record exists yet, so the undo history is untouched.
        m_world->destroyEntity(track->getUid());
        return STROKE_NO_ROOM;
    }
    Command command;
    command.type = type;
    command.data.set<unsigned>("id", track->getUid());
    m_commands.push_front(command);
    return STROKE_MADE;
}

std::vector<std::pair<b2Vec2, b2Vec2>> CTrackEditor::previewSegments() const
{
    std::vector<std::pair<b2Vec2, b2Vec2>> segments;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty stroke.
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const b2Vec2 from = m_points[i];
        b2Vec2 to = m_points[i + 1];
        if (m_tool != TOOL_PEN) {
            b2Vec2 d = to - from;
            const float length = d.Length();
            if (length > ACCEL_PREVIEW_LENGTH) {
                if (length >= FLT_EPSILON)
                    d *= 1.0f / length;
                // By now d has length 1, so the end lies exactly at the cap: a stroke from (0, 0)
                // to (700, 0) is previewed as ending at (350, 0).
                to = from + ACCEL_PREVIEW_LENGTH * d;
            }
        }
        segments.emplace_back(from, to);
    }
    return segments;
}

bool CTrackEditor::erase(b2Fixture* shape)
{
    if (!isEditing())
        return false;
    auto* track = dynamic_cast<CTrack*>(CEntity::fromShape(shape));
    const CTrack::SSegmentInfo* segment = CTrack::segmentOf(shape);
    if (track == nullptr || segment == nullptr)
        return false;
    // The segment pointer points into the track's own segment array, so the distance from its
    // start is the index: the third element gives 2.
    const unsigned index = static_cast<unsigned>(segment - track->getSegments().data());
    track->setDeletedSegment(index, true);
    Command command;
    command.type = CMD_DELETE;
    command.data.set<unsigned>("id", track->getUid());
    command.data.set<unsigned>("segment", index);
    // A track without segments is removed by the world at its next step:
    // keep what re-creates it.
    if (!track->isAlive()) {
        // The accelerating type is tested first because it is a CTrack too; the plain branch would
        // keep only its STrackParms.
        if (auto* accel = dynamic_cast<CAccelTrack*>(track))
            command.data.set<SAccelTrackParms>("accel_parms", accel->getAccelParms());
        else
            command.data.set<STrackParms>("track_parms", track->getTrackParms());
    }
    m_commands.push_front(command);
    return true;
}

void CTrackEditor::undoDelete(const Command& command)
{
    unsigned id = 0;
    unsigned segment = 0;
    if (!command.data.get<unsigned>("id", id) || !command.data.get<unsigned>("segment", segment))
        throw CException(-1, "CTrackEditor::undo DELETE Command data invalid\n");
    // While the track is still in the world, clearing the segment's mark is enough. Otherwise it
    // is built again from the parameters stored with the record.
    if (CEntity* entity = m_world->getEntity(id)) {
        auto* track = dynamic_cast<CTrack*>(entity);
        if (track == nullptr)
            throw CException(-1, "CTrackEditor::undo DELETE Entity %d not a track\n", id);
        track->setDeletedSegment(segment, false);
        return;
    }
    CEntity* created = nullptr;
    STrackParms trackParms;
    SAccelTrackParms accelParms;
    if (command.data.get<STrackParms>("track_parms", trackParms))
        created = m_world->createEntity(&trackParms);
    else if (command.data.get<SAccelTrackParms>("accel_parms", accelParms))
        created = m_world->createEntity(&accelParms);
    auto* track = dynamic_cast<CTrack*>(created);
    if (track == nullptr)
        return;
    // The other segments come back as the older records of this track are undone.
    track->setDeletedAllSegments(true);
    track->setDeletedSegment(segment, false);
    // The new track has a new uid. If track 7 comes back as 12, every record naming 7 must name
    // 12, or later undos would miss it. The record being undone is itself in this list, which is
    // why the old id was copied to a local first.
    for (Command& older : m_commands) {
        unsigned olderId = 0;
        if (older.data.get<unsigned>("id", olderId) && olderId == id)
            older.data.set<unsigned>("id", track->getUid());
    }
}

bool CTrackEditor::undo()
{
    if (m_commands.empty() || m_world == nullptr)
        return false;
    Command& command = m_commands.front();
    switch (command.type) {
    case CMD_DRAW_TRACK:
    case CMD_DRAW_ACCEL:
    case CMD_DRAW_DECEL: {
        unsigned id = 0;
        if (!command.data.get<unsigned>("id", id))
            throw CException(-1, "CTrackEditor::undo DRAW Command data invalid \n");
        m_world->destroyEntity(id);
        break;
    }
    case CMD_DELETE:
        undoDelete(command);
        break;
    default:
        break;
    }
    // Dropped only after the work is done: undoDelete still uses the record by reference, and a
    // record that throws stays at the front.
    m_commands.pop_front();
    return true;
}

} // namespace Zarvoline
