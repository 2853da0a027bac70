#include "worldfiles/polylines.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "media/fs_manager.h"
#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/decimal.h"
#include "platform/kscommon/exception.h"
#include "world/angles.h"
#include "world/drawing.h"

namespace Zarvoline
{

namespace
{

// Beyond any world a level may have.
const double MAX_COORDINATE = 1.0e6;
const float MAX_ARC_POINTS = 1000.0f;

[[noreturn]] void fail(const std::string& where, int line, const std::string& what)
{
    throw CException(-13, "Polylines::parse %s:%d: %s \n", where.c_str(), line, what.c_str());
}

void checkSize(const Drawing::SSize& size, const std::string& where, int line)
{
    const std::string over = Drawing::overLimit(size);
    if (!over.empty())
        fail(where, line, over);
}

// A decimal number (no hexadecimal, no "inf" or "nan") within the world's
// reach.
bool parseFloat(const std::string& text, float& out)
{
    double value = 0.0;
    if (!KSCommon::readDecimal(text, value) || std::fabs(value) > MAX_COORDINATE)
        return false;
    out = static_cast<float>(value);
    return true;
}

bool parsePoint(const std::string& text, b2Vec2& out)
{
    const size_t comma = text.find(',');
    return comma != std::string::npos && parseFloat(text.substr(0, comma), out.x) &&
           parseFloat(text.substr(comma + 1), out.y);
}

// After the word "arc" on the line of that number: the arc's points, onto
// track, counted into size before they are made.
void readArc(std::istream& words, SPolyline& track, Drawing::SSize& size, const std::string& where, int number)
{
    std::string centre, radius, from, to, count;
    b2Vec2 c;
    float r = 0, a0 = 0, a1 = 0, n = 0;
    if (!(words >> centre >> radius >> from >> to >> count) || !parsePoint(centre, c) || !parseFloat(radius, r) ||
        !parseFloat(from, a0) || !parseFloat(to, a1) || !parseFloat(count, n) || n < 1 || n > MAX_ARC_POINTS ||
        n != std::floor(n))
        fail(where, number, "arc needs CX,CY R A0 A1 N");
    size.points += static_cast<size_t>(n) + 1;
    checkSize(size, where, number);
    for (int i = 0; i <= static_cast<int>(n); ++i) {
        const float a = (a0 + (a1 - a0) * static_cast<float>(i) / n) * RADIANS_PER_DEGREE;
        track.points.push_back(b2Vec2(c.x + r * std::cos(a), c.y + r * std::sin(a)));
    }
}

// After the word "erase": the segment index, onto track.
void readErase(std::istream& words, SPolyline& track, Drawing::SSize& size, const std::string& where, int number)
{
    std::string index;
    float i = 0;
    if (!(words >> index) || !parseFloat(index, i) || i < 0 || i != std::floor(i))
        fail(where, number, "erase needs a segment index");
    ++size.erased;
    checkSize(size, where, number);
    track.erased.push_back(static_cast<unsigned>(i));
}

} // namespace

namespace Polylines
{

std::vector<SPolyline> parse(std::istream& in, const std::string& where)
{
    std::vector<SPolyline> tracks;
    // Counted before anything is built: the line that passes a limit is
    // refused.
    Drawing::SSize size;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // No text holds a NUL byte: refused rather than cut short there.
        if (line.find('\0') != std::string::npos)
            fail(where, number, "a NUL byte");
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (Drawing::isTrackKind(word)) {
                ++size.tracks;
                checkSize(size, where, number);
                tracks.push_back(SPolyline{word, {}, {}, number});
                continue;
            }
            if (tracks.empty())
                fail(where, number, "a point before any track kind: " + word);
            SPolyline& track = tracks.back();
            b2Vec2 point;
            if (word == "arc") {
                readArc(words, track, size, where, number);
            } else if (word == "erase") {
                readErase(words, track, size, where, number);
            } else if (parsePoint(word, point)) {
                ++size.points;
                checkSize(size, where, number);
                track.points.push_back(point);
            } else {
                fail(where, number, "not a point: " + word);
            }
        }
    }
    return tracks;
}

std::vector<SPolyline> read(const std::string& path)
{
    // As the game reads its files: a regular file (opened without blocking,
    // which a FIFO would) of at most the size of a text file.
    KSCommon::CBinaryData bytes;
    std::string error;
    if (!bytes.readFile(path, QVX::FsManager::MAX_TEXT_FILE_SIZE, &error))
        fail(path, 0, error);
    std::istringstream in(bytes.toString());
    return parse(in, path);
}

} // namespace Polylines

} // namespace Zarvoline
