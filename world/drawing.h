#pragma once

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

} // namespace Drawing

} // namespace Zarvoline
