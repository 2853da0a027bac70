#pragma once

#include <deque>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "core/data_store.h"

namespace Zarvoline
{

class CWorld;

// The track-drawing tools and their undo history over a world that is not
// owned and may be null: the stroke in progress, the track it becomes,
// erasing segments, and undoing both, newest first. Tracks are made and
// erased only while the world is being edited.
class CTrackEditor
{
public:
    enum ETool {
        TOOL_PEN = 0,    // free-hand plain track
        TOOL_ACCEL = 1,  // straight accelerating track
        TOOL_DECEL = 2,  // straight decelerating track
        TOOL_ERASER = 3, // erases the segment under the mouse
        TOOL_HAND = 4,   // pans by dragging
        TOOL_NONE = 7,   // the left button does nothing
    };

    enum ECommandType {
        CMD_DRAW_TRACK = 0, // "id"
        CMD_DRAW_ACCEL = 1, // "id"
        CMD_DRAW_DECEL = 2, // "id"
        CMD_DELETE = 3,     // "id", "segment", and "track_parms" or "accel_parms" when the track lost its last segment
    };

    // One undo record.
    struct Command {
        int type = -1;
        CDataStore data;
    };

    // Longest accelerating or decelerating stroke previewed, world units (the
    // track's own segment cap).
    static constexpr float ACCEL_PREVIEW_LENGTH = 350.0f;

    static bool isDrawingTool(ETool tool) { return tool == TOOL_PEN || tool == TOOL_ACCEL || tool == TOOL_DECEL; }

    void setWorld(CWorld* world) { m_world = world; }
    // The world is there and being edited.
    bool isEditing() const;
    ETool getTool() const { return m_tool; }
    void setTool(ETool tool) { m_tool = tool; }

    // Starts a stroke from down to drag; nothing outside editing.
    void beginStroke(const b2Vec2& down, const b2Vec2& drag);
    // The pen adds p, a straight tool moves its end to p; nothing outside
    // editing or without a stroke.
    void moveStroke(const b2Vec2& p);
    // What committing a stroke did.
    enum EStrokeResult {
        STROKE_NONE,    // nothing made: outside editing, or fewer than two points
        STROKE_MADE,    // a track made and recorded
        STROKE_NO_ROOM, // nothing made: the track would lack boxes at the track proxy limit, or the
                        // drawing would pass the limits a solution file is read with
    };

    // Makes the stroke of the current tool a track whose body is at down and
    // records it. A track that would not get a box for every segment (it
    // would not ride as drawn), or that would take the world's drawing past
    // Drawing::overLimit, is not made. The stroke itself stays.
    EStrokeResult commitStroke(const b2Vec2& down);
    void clearStroke() { m_points.clear(); }
    const std::vector<b2Vec2>& getPoints() const { return m_points; }
    // The stroke's segments as previewed: a straight tool's capped at
    // ACCEL_PREVIEW_LENGTH.
    std::vector<std::pair<b2Vec2, b2Vec2>> previewSegments() const;

    // Erases the track segment that is shape and records it; false for a
    // shape that is no track segment, or outside editing.
    bool erase(b2Fixture* shape);
    // Takes back the newest record; false when there is none or no world.
    // CException -1 for a record whose data does not hold.
    bool undo();
    void clearCommands() { m_commands.clear(); }
    const std::deque<Command>& getCommands() const { return m_commands; }

private:
    // Restores an erased segment, re-creating its track when the world removed it.
    void undoDelete(const Command& command);

    CWorld* m_world = nullptr;
    ETool m_tool = TOOL_PEN;
    std::vector<b2Vec2> m_points;
    // Newest first.
    std::deque<Command> m_commands;
};

} // namespace Zarvoline
