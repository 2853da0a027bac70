#pragma once

#include <istream>
#include <string>
#include <vector>

#include <box2d/box2d.h>

namespace Zarvoline
{

// One track of a reference route: its kind ("track", "acc" or "dec"), its
// points in world units in drawing order, the segments to erase and the line
// it began on.
struct SPolyline {
    std::string kind;
    std::vector<b2Vec2> points;
    std::vector<unsigned> erased;
    int line = 0;
};

// The reference routes of levels (tests/levels/fase<code>.tracks), as text:
// "#" starts a comment to the end of the line. A track begins with its kind,
// "track", "acc" (accelerating) or "dec" (braking), followed by its points
// "x,y"; the points may run over several lines. Numbers are decimal
// (KSCommon::readDecimal: no hexadecimal, "inf" or "nan"). Within a track,
// "arc CX,CY R A0 A1 N" adds the N + 1 points of the arc of centre (CX, CY)
// and radius R from A0 to A1 degrees (0 along +x, 90 along +y, which is down
// the screen). Erased segments: "erase I" marks segment I of the track.
namespace Polylines
{

// The tracks of the text, in order. CException -13
// "Polylines::parse WHERE:LINE: WHAT \n" for a word it cannot read, a
// line that holds a NUL byte, and the line that takes the tracks, points
// (as written, before a track thins them) or erased segments past the
// limits of a drawing (Drawing::overLimit), before any of it is built.
std::vector<SPolyline> parse(std::istream& in, const std::string& where);
// The tracks of the file at path on disk, read as the game reads its files
// (a regular file of at most 16 MiB); CException -13 as parse, and for a
// file it cannot read.
std::vector<SPolyline> read(const std::string& path);

} // namespace Polylines

} // namespace Zarvoline
