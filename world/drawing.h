#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Zarvoline
{

class CTrack;
class CWorld;
struct STrackParms;

// The player's drawing: the tracks of a world. The editor makes it, a
// solution file holds it and the solution writer builds it; all three judge
// it by the functions here, so that what one makes the others take.
namespace Drawing
{

// Whether kind names a kind of track: "track", "acc" or "dec", the names
// below, which solution files and polylines use for their tracks.
bool isTrackKind(const std::string& kind);
// A new record of a track of the kind, by the name solution files and
// polylines give it: "track" (plain), "acc" (accelerating, factor 1000) or
// "dec" (braking, factor 0.999), with the kind's sprite, as the editor's
// tools make them; null for any other name. A file keeps only the kind, so
// this is also what a track comes back as.
std::unique_ptr<STrackParms> newTrackParms(const std::string& kind);
// Makes the track in the world, with those of its segments erased (indices
// out of range ignored), and keeps it when the drawing still rides as drawn:
// every segment of it not erased got its box under the track proxy limit
// (PHYS_MAX_TRACK_PROXIES, the level's own shapes counted). Null, with the
// track taken away again, when it did not. What CWorld::createEntity throws
// passes through.
CTrack* addTrack(CWorld& world, const STrackParms& parms, const std::vector<unsigned>& erased);
// Why addTrack refused a track, for a message: "more boxes than fit under
// the limit of 2048 physics shapes (the level's own count too)".
std::string noRoomText();

// A drawing's size, counted as it is made or read.
struct SSize {
    size_t tracks = 0;
    size_t points = 0;
    size_t erased = 0;
};
// The first limit of physics_settings.h (DRAWING_MAX_TRACKS, _POINTS,
// _ERASED) that the size passes, in words for a message: "more than 2048
// tracks, the most a drawing holds"; empty within them all.
std::string overLimit(const SSize& size);
// The size of the world's drawing: its tracks (accelerating and braking
// ones too), their points and their erased segments, as a solution file
// would hold them.
SSize sizeOf(const CWorld& world);

} // namespace Drawing

} // namespace Zarvoline
