/*
 * Checks how the text form of drawn tracks becomes a list of SPolyline values, and what is
 * refused. Text goes through an in-memory helper, except in the last test, which reads real files.
 * Refused text must raise a CException with code -13 whose message gives the reason, in many rows
 * with the source name and line. The limits of 2048 tracks, 32768 points and 32768 erased segments
 * are tried on both sides: exactly full, and one or more past.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/kscommon/exception.h"
#include "tests/support/temp_dir.h"
#include "worldfiles/polylines.h"

using Zarvoline::SPolyline;

namespace
{

// The name passed here comes back at the head of error messages, which is why expected reasons
// below start with route.tracks and a line number.
std::vector<SPolyline> parse(const std::string& text)
{
    std::istringstream in(text);
    return Zarvoline::Polylines::parse(in, "route.tracks");
}

TEST(Polylines, ReadsKindsPointsArcsAndErasedSegmentsInOrder)
{
    const std::vector<SPolyline> tracks = parse("# a route\n"
                                                "track 10,20 30.5,-40 # the first\n"
                                                "  50,60\n"
                                                "acc 1,2 3,4 dec 5,6 7,8\n"
                                                "track 0,0 arc 100,100 10 0 90 2 erase 1 erase 0\n");
    ASSERT_EQ(4u, tracks.size());
    EXPECT_EQ("track", tracks[0].kind);
    EXPECT_EQ(2, tracks[0].line);
    ASSERT_EQ(3u, tracks[0].points.size());
    EXPECT_FLOAT_EQ(30.5f, tracks[0].points[1].x);
    EXPECT_FLOAT_EQ(-40.0f, tracks[0].points[1].y);
    EXPECT_FLOAT_EQ(60.0f, tracks[0].points[2].y);
    EXPECT_EQ("acc", tracks[1].kind);
    EXPECT_EQ("dec", tracks[2].kind);
    EXPECT_EQ(4, tracks[2].line);
    EXPECT_FLOAT_EQ(7.0f, tracks[2].points[1].x);
    // The arc's 3 points after the first: (110, 100), 45 degrees, (100, 110).
    const SPolyline& arc = tracks[3];
    ASSERT_EQ(4u, arc.points.size());
    EXPECT_FLOAT_EQ(110.0f, arc.points[1].x);
    EXPECT_NEAR(100.0f + 10.0f * 0.70710678f, arc.points[2].y, 1e-4f);
    EXPECT_NEAR(100.0f, arc.points[3].x, 1e-4f);
    EXPECT_FLOAT_EQ(110.0f, arc.points[3].y);
    // Erased indexes stay in the order written, not sorted.
    EXPECT_EQ((std::vector<unsigned>{1, 0}), arc.erased);
}

// n copies of the text.
std::string times(size_t n, const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

TEST(Polylines, AWordItCannotReadNamesItsLine)
{
    const struct {
        std::string text;
        std::string reason;
    } rows[] = {
        {"10,20 track", "route.tracks:1: a point before any track kind: 10,20"},
        {"track\n10;20", "route.tracks:2: not a point: 10;20"},
        {"track 10,nan", "not a point"},
        {"track 1e7,0", "not a point"},
        {"track arc 0,0 10 0 90", "arc needs CX,CY R A0 A1 N"},
        {"track arc 0,0 10 0 90 2.5", "arc needs"},
        {"track arc 0,0 10 0 90 1001", "arc needs"},
        {"track erase -1", "erase needs a segment index"},
        // Decimal numbers only, and no NUL byte to hide what follows it.
        {"track 0x64,0", "route.tracks:1: not a point: 0x64,0"},
        {"track 1,0x1p8", "not a point: 1,0x1p8"},
        {"track 1,2 3,inf", "not a point: 3,inf"},
        {"track arc 0,0 10 0 90 0x10", "arc needs"},
        {"track erase 0x1", "erase needs a segment index"},
        {std::string("track 1,2\n3,4\0 5,6\n", 19), "route.tracks:2: a NUL byte"},
        {std::string("track 1,2 # a note\0", 19), "route.tracks:1: a NUL byte"},
        // Past the limits of a drawing, counted before the line is built.
        {times(2049, "track 1,1\n"), "route.tracks:2049: more than 2048 tracks, the most a drawing holds \n"},
        {"track\n" + times(40, "arc 0,0 1 0 1 1000\n"),
         "route.tracks:34: more than 32768 points, the most a drawing holds \n"},
        {"track\n" + times(32769, "1,1 "), "route.tracks:2: more than 32768 points"},
        {"track 1,1 2,2\n" + times(32769, "erase 0\n"),
         "route.tracks:32770: more than 32768 erased segments, the most a drawing holds \n"},
    };
    for (const auto& row : rows) {
        // Some rows run to over 100000 characters, so the trace shows just the start.
        SCOPED_TRACE(row.text.substr(0, 40));
        try {
            parse(row.text);
            // Reached when parse does not throw; the failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "read";
        } catch (const CException& e) {
            EXPECT_EQ(-13, e.obtenerCodigo());
            // A search, not an equality, so a row may give just the part of the message it cares
            // about.
            EXPECT_NE(std::string::npos, std::string(e.obtenerDescripcion()).find(row.reason))
                << e.obtenerDescripcion();
        }
    }
}

TEST(Polylines, ReadsADrawingUpToItsLimits)
{
    // Points are counted over the whole drawing: 2047 tracks of one point, then a last track with
    // 30 * 1001 + 691 = 30721, make exactly 32768.
    const std::vector<SPolyline> tracks =
        parse(times(2047, "track 1,1\n") + "track\n" + times(30, "arc 0,0 1 0 1 1000\n") + "arc 0,0 1 0 1 690\n" +
              times(32768, "erase 0\n"));
    ASSERT_EQ(2048u, tracks.size());
    EXPECT_EQ(32768u - 2047u, tracks.back().points.size());
    EXPECT_EQ(32768u, tracks.back().erased.size());
}

TEST(Polylines, AFileItCannotReadIsRefused)
{
    zvtest::TempDir dir;
    dir.write("route.tracks", "track 1,2 3,4\n");
    EXPECT_EQ(1u, Zarvoline::Polylines::read(dir.file("route.tracks")).size());
    EXPECT_THROW(Zarvoline::Polylines::read(dir.file("missing.tracks")), CException);
}

} // namespace
