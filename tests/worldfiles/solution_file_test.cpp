/*
 * Checks that ResourceLoader saves a world's tracks to a solution file and loads them back
 * unchanged, and that a file it refuses leaves the world as it was. The fixture gives each test a
 * temporary home and a fresh world; tests save that world or load hand-written text into it, then
 * compare file text, entities or the thrown message. Coordinates are stored twice, as readable
 * numbers and as four bytes each, and loading uses the bytes. Limits on boxes, tracks, points,
 * erased segments and file size are tried at their edges.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "platform/kscommon/exception.h"
#include "tests/support/solution_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"
#include "tests/support/track_points.h"
#include "world/accel_track.h"
#include "world/track.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

using Zarvoline::CAccelTrack;
using Zarvoline::CTrack;
using Zarvoline::ResourceLoader;

namespace
{

const char* const PATH = "level3.save";

using zvtest::bytes;
using zvtest::point;

// Compares bytes, not values, so -0.0 and 0.0 count as different although == calls them equal. The
// sizes are compared first, so memcmp never reads past the shorter vector.
bool sameBits(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(b2Vec2)) == 0;
}

class SolutionFile : public ::testing::Test
{
protected:
    // The log level is a static shared by the whole test program, so TearDown has to set it again
    // or the -1 would carry over into later tests.
    void SetUp() override { CLogger::currentLogLevel = -1; }
    void TearDown() override { CLogger::currentLogLevel = 3; }

    static Zarvoline::SWorldParams params()
    {
        Zarvoline::SWorldParams p;
        // Tracks must fit this box: the refused track further down has a point at x = 1e30, far
        // beyond 2000.
        p.worldBox.upperBound.Set(2000.0f, 2000.0f);
        return p;
    }
    static std::unique_ptr<Zarvoline::CWorld> newWorld() { return std::make_unique<Zarvoline::CWorld>(params()); }

    // Parms picks the kind of track, and anything but the points keeps its default. The result is
    // a plain CEntity pointer, which a caller needing track methods must cast.
    template <typename Parms> Zarvoline::CEntity* addTrack(Zarvoline::CWorld& w, const std::vector<b2Vec2>& points)
    {
        Parms parms;
        parms.points = points;
        return w.createEntity(&parms);
    }
    // The world's tracks by kind, in uid order.
    template <typename Track> static std::vector<Track*> tracks(Zarvoline::CWorld& w, int type)
    {
        // The cast is not checked, so Track must match the type number: CTrack with ET_TRACK,
        // CAccelTrack with ET_ACCEL_TRACK. The pointers still belong to the world and end with it.
        std::vector<Track*> out;
        for (const auto& entry : w.getEntities())
            if (entry.second->getType() == type)
                out.push_back(static_cast<Track*>(entry.second.get()));
        return out;
    }
    // Replaces whatever the file at PATH held, then loads it into the fixture's world. Tracks
    // already in that world stay, so a test expecting an exact count must allow for them.
    bool load(const std::string& text)
    {
        home.write(PATH, text);
        return ResourceLoader::loadWorldTracks(PATH, world.get());
    }

    // Declared before world, so the home is set up first and is still there when the world is
    // destroyed.
    zvtest::TempHome home;
    std::unique_ptr<Zarvoline::CWorld> world = newWorld();
};

} // namespace

TEST_F(SolutionFile, TracksComeBackBitForBit)
{
    // Below the smallest normal float, about 1.18e-38, so flushing it to zero anywhere on the way
    // would show in the byte comparison.
    const float denormal = 1e-40f;
    const std::vector<b2Vec2> awkward = {b2Vec2(123.456789f, -0.1f), b2Vec2(denormal, 500.0f), b2Vec2(300.3f, 400.7f),
                                         b2Vec2(1999.99f, 0.000123f)};
    addTrack<Zarvoline::STrackParms>(*world, awkward);
    Zarvoline::SAccelTrackParms accel;
    accel.points = {b2Vec2(10.5f, 20.25f), b2Vec2(200.125f, 20.25f)};
    // The factor decides the element name but is not kept itself: 2.0 is written as acc and comes
    // back as 1000, while 0.5 is written as dec and comes back as 0.999.
    accel.factor = 2.0f;
    world->createEntity(&accel);
    Zarvoline::SAccelTrackParms brake = accel;
    brake.factor = 0.5f;
    brake.points = {b2Vec2(0.1f, 0.2f), b2Vec2(-0.0f, 100.3f)};
    world->createEntity(&brake);

    ResourceLoader::saveWorldTracks(PATH, world.get());
    const std::string text = home.read(PATH);
    // Readable copies have six digits; the bytes carry the rest.
    EXPECT_NE(std::string::npos, text.find("<p  x=\"123.457\"  y=\"-0.1\"  x0=\"")) << text;
    // This looks for one space before x, where p above has two. The element's own point is zero
    // although the track starts at 10.5, 20.25; the real points are in the p elements.
    EXPECT_NE(std::string::npos, text.find("<acc x=\"0\"  y=\"0\"  x0=\"0\"")) << text;
    EXPECT_NE(std::string::npos, text.find("</dec>\n")) << text;

    std::unique_ptr<Zarvoline::CWorld> other = newWorld();
    ASSERT_TRUE(ResourceLoader::loadWorldTracks(PATH, other.get()));
    auto plain = tracks<CTrack>(*other, Zarvoline::ET_TRACK);
    auto special = tracks<CAccelTrack>(*other, Zarvoline::ET_ACCEL_TRACK);
    ASSERT_EQ(1u, plain.size());
    ASSERT_EQ(2u, special.size());
    EXPECT_TRUE(sameBits(tracks<CTrack>(*world, Zarvoline::ET_TRACK)[0]->getPoints(), plain[0]->getPoints()));
    EXPECT_EQ("imagenes/track.xml", plain[0]->getTrackParms().spriteFile);
    EXPECT_EQ(50u, plain[0]->getTrackParms().breakage);
    // In the order drawn, each back with its fixed factor.
    EXPECT_EQ(1000.0f, special[0]->getAccelParms().factor);
    EXPECT_EQ("imagenes/trackA.xml", special[0]->getAccelParms().spriteFile);
    EXPECT_EQ(0.999f, special[1]->getAccelParms().factor);
    EXPECT_EQ("imagenes/trackD.xml", special[1]->getAccelParms().spriteFile);
    EXPECT_EQ(350.0f, special[1]->getAccelParms().maxSegmentLength);
    EXPECT_TRUE(
        sameBits(tracks<CAccelTrack>(*world, Zarvoline::ET_ACCEL_TRACK)[1]->getPoints(), special[1]->getPoints()));
    // Saved again, the file is the same.
    ResourceLoader::saveWorldTracks("again.save", other.get());
    // Equal text also shows that loading kept the order of the tracks, since a change of order
    // would move whole elements.
    EXPECT_EQ(text, home.read("again.save"));
}

TEST_F(SolutionFile, WritesFiveLinesForATrackOfOnePointAtTheOrigin)
{
    addTrack<Zarvoline::STrackParms>(*world, {b2Vec2(0.0f, 0.0f)});
    ResourceLoader::saveWorldTracks(PATH, world.get());
    // The doubled spaces come from joining attributes that each have a space on both sides. The
    // same string serves twice, for the track element's own zero point and for its single p.
    const std::string zeros = " x=\"0\"  y=\"0\"  x0=\"0\"  x1=\"0\"  x2=\"0\"  x3=\"0\"  y0=\"0\"  y1=\"0\"  "
                              "y2=\"0\"  y3=\"0\" ";
    EXPECT_EQ("<track " + zeros + ">\n<p " + zeros + " />\n<deleted>\n</deleted>\n</track>\n", home.read(PATH));
}

TEST_F(SolutionFile, ErasedSegmentsStayErased)
{
    auto* track = static_cast<CTrack*>(addTrack<Zarvoline::STrackParms>(
        *world, {b2Vec2(100.0f, 100.0f), b2Vec2(200.0f, 110.0f), b2Vec2(300.0f, 120.0f), b2Vec2(400.0f, 130.0f),
                 b2Vec2(500.0f, 140.0f)}));
    ASSERT_EQ(4u, track->getSegments().size());
    // Indexes count from 0, so this erases the piece from (300, 120) to (400, 130).
    track->setDeletedSegment(2, true);
    ResourceLoader::saveWorldTracks(PATH, world.get());
    EXPECT_NE(std::string::npos, home.read(PATH).find("<deleted>\n<s  v=\"2\"  />\n</deleted>\n"));

    std::unique_ptr<Zarvoline::CWorld> other = newWorld();
    ASSERT_TRUE(ResourceLoader::loadWorldTracks(PATH, other.get()));
    CTrack* back = tracks<CTrack>(*other, Zarvoline::ET_TRACK).at(0);
    // An erased segment stays in the list, so indexes do not shift: getSegments still has 4
    // entries, while getTotalSegments counts the 3 that are left.
    ASSERT_EQ(4u, back->getSegments().size());
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(i == 2, back->getDeletedSegment(i)) << i;
    EXPECT_EQ(3u, back->getTotalSegments());
    // The same boxes in the same order as erased by hand.
    EXPECT_EQ(zvtest::boxOrder(*track), zvtest::boxOrder(*back));
}

// The comment and the unknown element between the tracks are skipped, and so are erased indexes 7
// and -1, which a track of one segment does not have. None of them makes the load fail.
TEST_F(SolutionFile, ReadsOnlyTheBytesInDrawingOrder)
{
    // 300 is read as 44: 0x2C; the readable "x" is not read at all.
    const std::string text =
        "<dec" + point(0.0f, 0.0f) + "><p" + point(10.0f, 10.0f) + " /><p" + point(100.0f, 10.0f) +
        " /><deleted/></dec>\n<!-- a note -->\n<other/>\n<track x=\"999\"" + point(0.0f, 0.0f) +
        "><p x=\"5\" x0=\"300\" x1=\"0\" x2=\"0\" x3=\"0\" y0=\"0\" y1=\"0\" y2=\"32\" y3=\"65\" /><p" +
        point(50.0f, 10.0f) + " /><deleted><s v=\"7\" /><s v=\"-1\" /></deleted></track>";
    ASSERT_TRUE(load(text));
    ASSERT_EQ(2u, world->getEntities().size());
    // The braking track was drawn first and comes back first.
    auto first = world->getEntities().begin();
    EXPECT_EQ(Zarvoline::ET_ACCEL_TRACK, first->second->getType());
    // The lowest byte comes first. For x, 300 - 256 = 44 in byte 0 gives the bits 0x0000002C. For
    // y, the bytes 0, 0, 32, 65 give 0x41200000, which is 10.0.
    const b2Vec2 p = static_cast<CTrack*>(std::next(first)->second.get())->getPoints().at(0);
    uint32_t bits = 0;
    // The bits are compared as an integer because 44 as a float is a tiny denormal, hard to tell
    // from zero in a value check.
    std::memcpy(&bits, &p.x, sizeof bits);
    EXPECT_EQ(44u, bits);
    EXPECT_EQ(10.0f, p.y);
    EXPECT_EQ(Zarvoline::ET_TRACK, std::next(first)->second->getType());
}

TEST_F(SolutionFile, EmptyAndUnreadableFiles)
{
    // Nothing but the points and obstacles: an empty file.
    Zarvoline::SEntityParms start;
    start.type = Zarvoline::ET_START_POINT;
    world->createEntity(&start);
    ResourceLoader::saveWorldTracks(PATH, world.get());
    EXPECT_EQ("", home.read(PATH));
    EXPECT_TRUE(ResourceLoader::loadWorldTracks(PATH, world.get()));
    EXPECT_TRUE(load(" \n\t"));
    EXPECT_TRUE(load("<!-- nothing -->"));
    // Just the start point is left: loading an empty file, blanks or a lone comment succeeds and
    // adds nothing.
    EXPECT_EQ(1u, world->getEntities().size());

    EXPECT_FALSE(ResourceLoader::loadWorldTracks("missing.save", world.get()));
    // Text cut off inside a tag gives false, like a missing file. Well-formed XML with wrong
    // contents throws instead, as the next test shows.
    EXPECT_FALSE(load("<track" + point(0, 0) + "><p" + point(1, 1)));
    EXPECT_FALSE(ResourceLoader::loadWorldTracks(PATH, nullptr));
    // PATH still holds the cut-off text, so a sound file is needed to show that a null world alone
    // gives false.
    home.write("ok.save", "<track" + point(0, 0) + "><deleted/></track>");
    EXPECT_FALSE(ResourceLoader::loadWorldTracks("ok.save", nullptr));
    EXPECT_EQ(1u, world->getEntities().size());
}

TEST_F(SolutionFile, MalformedFilesAddNothing)
{
    // This track must be the only one left after each row, so the count of 1 shows both that
    // nothing was added and that nothing already there was lost.
    addTrack<Zarvoline::STrackParms>(*world, {b2Vec2(1.0f, 1.0f), b2Vec2(50.0f, 1.0f)});
    // Most rows put this sound track before the faulty one, to show that a fault late in the file
    // also keeps out the tracks ahead of it.
    const std::string good =
        "<track" + point(0, 0) + "><p" + point(10, 10) + " /><p" + point(90, 10) + " /><deleted/></track>";
    // A missing attribute and one that is not a number get the same message; the rows add the
    // attribute and the element.
    const std::string integer = "-13 CResourceLoader::queryAttribute Atributo entero ";
    auto notFinite = [](const char* element) {
        return std::string("-13 ResourceLoader::readPoint A coordinate is not a finite number in the element ") +
               element + " of level3.save \n";
    };
    // In the last two rows the high bytes make the value: 192 and 127 give 0x7FC00000, a NaN, and
    // 128 and 255 give 0xFF800000, minus infinity. The third row shows that the deleted element is
    // required even when nothing is erased.
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {good + "<track" + bytes("x", 0) + " y0=\"0\" y1=\"0\" y3=\"0\"><deleted/></track>",
         integer + "y2 obligatorio en el elemento track \n"},
        {good + "<acc" + point(0, 0) + "><p" + bytes("y", 0) + " x0=\"zero\" /><deleted/></acc>",
         integer + "x0 obligatorio en el elemento p \n"},
        {"<dec" + point(0, 0) + "><p" + point(1, 1) + " /></dec>" + good,
         "-13 CResourceLoader::queryChildElement name:deleted attr: val: falló \n"},
        {good + "<track" + point(0, 0) + "><deleted><s v=\"x\" /></deleted></track>",
         integer + "v obligatorio en el elemento s \n"},
        // NaN and infinity as bytes.
        {good + "<track" + point(0, 0) + "><p x0=\"0\" x1=\"0\" x2=\"192\" x3=\"127\"" + bytes("y", 0) +
             " /><deleted/></track>",
         notFinite("p")},
        {good + "<track x0=\"0\" x1=\"0\" x2=\"128\" x3=\"255\"" + bytes("y", 0) + "><deleted/></track>",
         notFinite("track")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, zvtest::thrownException([&] { load(c.text); })) << c.text;
        EXPECT_EQ(1u, world->getEntities().size()) << c.text;
    }

    // A track the world refuses takes the ones made before it along.
    const std::string far =
        "<track" + point(1e30f, 10) + "><p" + point(1, 10) + " /><p" + point(2, 10) + " /><deleted/></track>";
    // Checks just that the text starts with the code -13; the world's own wording is left open.
    EXPECT_EQ(0u, zvtest::thrownException([&] { load(good + far); }).find("-13 "));
    EXPECT_EQ(1u, world->getEntities().size());
}

// The fixture's world holds a track of one segment: 2047 boxes are left for
// a file's tracks, which ride as drawn or are not loaded at all.
TEST_F(SolutionFile, AFileRidesAsDrawnOrIsRefusedAtTheBoxLimit)
{
    // Erased segments need no box: 2100 - 53 = 2047, exactly what is left.
    std::vector<unsigned> first53;
    for (unsigned i = 0; i < 53; ++i)
        first53.push_back(i);
    struct Row {
        const char* what;
        std::string text;
        bool loads;
    };
    // The last row shows that the count runs over the whole file: either track would fit alone,
    // but 1024 + 1024 = 2048 is one more than the 2047 left.
    const Row rows[] = {
        {"2047 segments", zvtest::trackElement(zvtest::manySegments(2047, 100.0f)), true},
        {"2048 segments", zvtest::trackElement(zvtest::manySegments(2048, 100.0f)), false},
        {"2100 segments, 53 of them erased", zvtest::trackElement(zvtest::manySegments(2100, 100.0f), first53), true},
        {"two tracks of 1024 segments",
         zvtest::trackElement(zvtest::manySegments(1024, 100.0f)) +
             zvtest::trackElement(zvtest::manySegments(1024, 800.0f)),
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh world for each row, since boxes used by an earlier row would shift the limit.
        world = newWorld();
        addTrack<Zarvoline::STrackParms>(*world, {b2Vec2(1.0f, 1.0f), b2Vec2(50.0f, 1.0f)});
        if (row.loads) {
            ASSERT_TRUE(load(row.text));
            // Loading without an exception is not enough: each track, the fixture's own included,
            // must have a box for every segment it should have.
            for (CTrack* track : tracks<CTrack>(*world, Zarvoline::ET_TRACK))
                EXPECT_TRUE(track->hasEveryBox());
            EXPECT_EQ(2u, world->getEntities().size());
        } else {
            EXPECT_EQ("-13 ResourceLoader::loadWorldTracks level3.save is refused: its tracks need more boxes than "
                      "fit under the limit of 2048 physics shapes (the level's own count too) \n",
                      zvtest::thrownException([&] { load(row.text); }));
            // The first of the two 1024-segment tracks must not stay behind when the file is
            // refused.
            EXPECT_EQ(1u, world->getEntities().size());
        }
    }
}

// Tracks, points and erased segments are counted before a track is built:
// past the limits of a drawing the file is refused, naming the track that
// passed them, and nothing is added.
TEST_F(SolutionFile, AFileIsRefusedPastTheLimitsOfADrawing)
{
    // Points that thin to one: no segment, no box.
    auto onePlace = [](size_t points) { return std::vector<b2Vec2>(points, b2Vec2(5.0f, 5.0f)); };
    auto oneTrackEach = [](size_t tracks) {
        std::string text;
        for (size_t i = 0; i < tracks; ++i)
            text += zvtest::trackElement({b2Vec2(5.0f, 5.0f)});
        return text;
    };
    const std::string refused = "-13 ResourceLoader::loadWorldTracks level3.save is refused: with its track of line ";
    struct Row {
        const char* what;
        std::string text;
        std::string thrown;
    };
    const Row rows[] = {
        {"2048 tracks", oneTrackEach(2048), ""},
        {"2049 tracks", oneTrackEach(2049),
         refused + "10241 it holds more than 2048 tracks, the most a drawing holds \n"},
        {"32768 points", zvtest::trackElement(onePlace(32768)), ""},
        {"32769 points", zvtest::trackElement(onePlace(32769)),
         refused + "1 it holds more than 32768 points, the most a drawing holds \n"},
        {"32769 points in two tracks", zvtest::trackElement(onePlace(16384)) + zvtest::trackElement(onePlace(16385)),
         refused + "16389 it holds more than 32768 points, the most a drawing holds \n"},
        {"32768 erased segments", zvtest::trackElement(onePlace(2), std::vector<unsigned>(32768, 0)), ""},
        {"32769 erased segments", zvtest::trackElement(onePlace(2), std::vector<unsigned>(32769, 0)),
         refused + "1 it holds more than 32768 erased segments, the most a drawing holds \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        world = newWorld();
        if (row.thrown.empty()) {
            EXPECT_TRUE(load(row.text));
            EXPECT_FALSE(world->getEntities().empty());
        } else {
            EXPECT_EQ(row.thrown, zvtest::thrownException([&] { load(row.text); }));
            EXPECT_TRUE(world->getEntities().empty());
        }
    }
}

TEST_F(SolutionFile, WriteFailureNamesThePath)
{
    // A plain file named taken stands where the path needs a directory, so the save cannot open
    // its target. The text after the bracket is not compared.
    home.write("taken", "x");
    const std::string thrown =
        zvtest::thrownException([&] { ResourceLoader::saveWorldTracks("taken/level1.save", world.get()); });
    EXPECT_EQ(0u, thrown.find("-13 ResourceLoader::saveWorldTracks Error saving world to taken/level1.save ("))
        << thrown;
}

// A solution the game could not read back is not written: the old file stays.
TEST_F(SolutionFile, ASolutionLargerThanTheGameReadsIsNotWritten)
{
    // The old content must survive, so the size has to be known before the file at PATH is
    // replaced.
    home.write(PATH, "old");
    // 180000 points: about 20 MB of text.
    addTrack<Zarvoline::STrackParms>(*world, zvtest::manySegments(180000, 0.0f));
    // The message comes from the save, so the world itself accepted a track far past the 2048
    // boxes and 32768 points that loading allows.
    EXPECT_EQ("-13 ResourceLoader::saveWorldTracks level3.save would be larger than 16777216 bytes, the largest "
              "solution the game reads \n",
              zvtest::thrownException([&] { ResourceLoader::saveWorldTracks(PATH, world.get()); }));
    // The comparison sits inside EXPECT_TRUE, so a failure does not print what could be 20 MB of
    // text.
    EXPECT_TRUE(home.read(PATH) == "old");
}
