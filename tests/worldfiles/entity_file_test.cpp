/*
 * Turns entity elements into SEntityParms records and live entities back into XML text, checking
 * both directions against each other. The parsing tests go through read() and need no world; the
 * loading and saving tests use the fixture's CWorld, which owns the entities made in it. Tests on
 * files write them into the temporary home first and then name them by relative path. Angles are
 * degrees in the XML and radians in the records, which is where the factor 0.017453292 comes from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <tinyxml.h>

#include "core/logger.h"
#include "platform/kscommon/exception.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"
#include "world/entity.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

using Zarvoline::ResourceLoader;
using Zarvoline::SEntityParms;

namespace
{

class EntityFile : public ::testing::Test
{
protected:
    // The level is static and outlives a test, so TearDown() sets it to 3 again whatever level a
    // test chose meanwhile.
    void SetUp() override { CLogger::currentLogLevel = -1; }
    void TearDown() override { CLogger::currentLogLevel = 3; }

    // The record of an entity element's text.
    static SEntityParms read(const std::string& text)
    {
        // The elements belong to this document and die with it, so the function hands back a copy
        // of the record, not anything tied to the XML.
        TiXmlDocument document;
        document.Parse(text.c_str());
        std::unique_ptr<SEntityParms> parms = ResourceLoader::loadEntityParms(document.RootElement());
        EXPECT_TRUE(parms != nullptr) << text;
        // The failure is already recorded above; an empty record lets the caller's checks go on
        // without touching a null pointer.
        return parms ? *parms : SEntityParms();
    }

    static Zarvoline::SWorldParams worldParams()
    {
        Zarvoline::SWorldParams p;
        p.worldBox.upperBound.Set(1000.0f, 1000.0f);
        return p;
    }

    // Declared before the world, so the temporary home is ready first and is removed only after
    // the world is gone.
    zvtest::TempHome home;
    std::unique_ptr<Zarvoline::CWorld> world = std::make_unique<Zarvoline::CWorld>(worldParams());
};

} // namespace

// The element name alone picks the type and the preset: entity and obstacle share a type and
// differ in solid, while start and finish bring a circle and a sprite of their own.
TEST_F(EntityFile, ElementNamesSelectKindAndPreset)
{
    SEntityParms entity = read("<entity><position /></entity>");
    EXPECT_EQ(Zarvoline::ET_ENTITY, entity.type);
    EXPECT_FALSE(entity.solid);
    EXPECT_TRUE(entity.circles.empty());
    EXPECT_EQ("", entity.spriteFile);
    SEntityParms obstacle = read("<obstacle><position /></obstacle>");
    EXPECT_EQ(Zarvoline::ET_ENTITY, obstacle.type);
    EXPECT_TRUE(obstacle.solid);

    for (const char* name : {"start", "finish"}) {
        SEntityParms point = read("<" + std::string(name) + "><position x=\"3\" y=\"4\" /></" + name + ">");
        EXPECT_EQ(std::string(name) == "start" ? Zarvoline::ET_START_POINT : Zarvoline::ET_FINISH_POINT, point.type);
        EXPECT_FALSE(point.solid);
        // The text has no shapes at all, so this circle comes from the preset.
        ASSERT_EQ(1u, point.circles.size());
        EXPECT_EQ(30.0f, point.circles[0].radius);
        EXPECT_EQ(0.2f, point.circles[0].friction);
        EXPECT_EQ(0.0f, point.circles[0].density);
        EXPECT_EQ(0.0f, point.circles[0].localPosition.x);
        EXPECT_EQ("imagenes/vortice.xml", point.spriteFile);
        EXPECT_EQ(3.0f, point.bodyDef.position.x);
        EXPECT_EQ(4.0f, point.bodyDef.position.y);
    }
    // A sprite replaces the preset's, but shapes are added to it: the preset circle stays and the
    // box joins it.
    SEntityParms start = read("<start><position /><sprite file=\"imagenes/other.xml\" />"
                              "<shapes><box w=\"2\" h=\"3\" /></shapes></start>");
    EXPECT_EQ("imagenes/other.xml", start.spriteFile);
    EXPECT_EQ(1u, start.circles.size());
    EXPECT_EQ(1u, start.boxes.size());
    // The cast names the element overload, as there is also one that takes a path. A null element
    // gives a null record and no exception.
    EXPECT_EQ(nullptr, ResourceLoader::loadEntityParms(static_cast<TiXmlElement*>(nullptr)));
}

TEST_F(EntityFile, ReadsEveryChildWithItsDefaults)
{
    SEntityParms bare = read("<entity><position /></entity>");
    EXPECT_TRUE(bare.bodyDef.allowSleep);
    EXPECT_EQ(0.0f, bare.bodyDef.linearDamping);
    EXPECT_EQ(0.0f, bare.bodyDef.angularDamping);
    EXPECT_FALSE(bare.mortal);
    EXPECT_EQ(1.0f, bare.bodyScale);
    EXPECT_FALSE(bare.spawnEnabled);

    // The waypoints stand before the options on purpose: the first point has no mortal of its own
    // and must still get the value that follows later in the text.
    SEntityParms p = read(
        "<obstacle><waypoints><point x=\"1\" y=\"2\" time=\"0.5\" /><point x=\"3\" y=\"4\" time=\"2\" angle=\"180\" "
        "mortal=\"false\" anim=\"spin\" /></waypoints><position x=\"10\" y=\"20\" angle=\"90\" bodyscale=\"2\" />"
        "<options sleep=\"false\" angular_damp=\"0.5\" linear_damp=\"0.25\" fixed_rot=\"true\" bullet=\"true\" "
        "kinematic=\"true\" mortal=\"true\" /><sprite file=\"imagenes/rock.xml\" xscale=\"0.5\" />"
        "<shapes><polygon density=\"2\"><vertex x=\"0\" y=\"0\" /><vertex x=\"4\" /><vertex x=\"0\" y=\"4\" />"
        "</polygon><circle radius=\"3\" x=\"1\" /><box w=\"5\" h=\"6\" x=\"1\" y=\"2\" angle=\"45\" density=\"1\" "
        "restitution=\"0.5\" /><box w=\"1\" h=\"1\" friction=\"0.3\" /></shapes></obstacle>");
    EXPECT_EQ(10.0f, p.bodyDef.position.x);
    EXPECT_EQ(20.0f, p.bodyDef.position.y);
    // Built with the same float factor and order as the expected conversion, so the comparison can
    // be exact.
    EXPECT_EQ(90.0f * 0.017453292f, p.bodyDef.angle);
    EXPECT_EQ(2.0f, p.bodyScale);
    EXPECT_FALSE(p.bodyDef.allowSleep);
    EXPECT_EQ(0.5f, p.bodyDef.angularDamping);
    EXPECT_EQ(0.25f, p.bodyDef.linearDamping);
    EXPECT_TRUE(p.bodyDef.fixedRotation);
    EXPECT_TRUE(p.bodyDef.isBullet);
    EXPECT_TRUE(p.kinematic);
    EXPECT_TRUE(p.mortal);
    EXPECT_EQ("imagenes/rock.xml", p.spriteFile);
    EXPECT_EQ(0.5f, p.spriteScaleX);
    // Only xscale is given. The two scales are independent, and the absent one stays at 1.
    EXPECT_EQ(1.0f, p.spriteScaleY);
    ASSERT_EQ(2u, p.boxes.size());
    EXPECT_EQ(5.0f, p.boxes[0].w);
    EXPECT_EQ(6.0f, p.boxes[0].h);
    EXPECT_EQ(2.0f, p.boxes[0].y);
    EXPECT_EQ(45.0f * 0.017453292f, p.boxes[0].angle);
    // A shape in a file without friction gets 0, unlike the preset circle of a start or finish,
    // which has 0.2.
    EXPECT_EQ(0.0f, p.boxes[0].friction);
    EXPECT_EQ(0.5f, p.boxes[0].restitution);
    EXPECT_EQ(0.3f, p.boxes[1].friction);
    ASSERT_EQ(1u, p.circles.size());
    EXPECT_EQ(3.0f, p.circles[0].radius);
    EXPECT_EQ(1.0f, p.circles[0].localPosition.x);
    EXPECT_EQ(0.0f, p.circles[0].friction);
    ASSERT_EQ(1u, p.polygons.size());
    ASSERT_EQ(3u, p.polygons[0].vertices.size());
    EXPECT_EQ(4.0f, p.polygons[0].vertices[1].x);
    // The vertex gives only x; an absent coordinate reads as 0.
    EXPECT_EQ(0.0f, p.polygons[0].vertices[1].y);
    // The reader sets 0 here even though a fresh SPolygonDef has a friction of 0.2, as the writer
    // test shows. Leaving the attribute out of a file is therefore not the same as leaving the
    // field alone in code.
    EXPECT_EQ(0.0f, p.polygons[0].friction);
    EXPECT_EQ(2.0f, p.polygons[0].density);
    // Waypoints take the entity's deadliness unless they say otherwise.
    ASSERT_EQ(2u, p.waypoints.size());
    EXPECT_TRUE(p.waypoints[0].mortal);
    EXPECT_EQ(0.5f, p.waypoints[0].time);
    EXPECT_FALSE(p.waypoints[1].mortal);
    EXPECT_EQ(180.0f * 0.017453292f, p.waypoints[1].angle);
    EXPECT_EQ("spin", p.waypoints[1].anim);
    // Without options the entity is not deadly, so its point is not either.
    EXPECT_FALSE(read("<obstacle><position /><waypoints><point x=\"1\" y=\"2\" time=\"1\" /></waypoints></obstacle>")
                     .waypoints[0]
                     .mortal);
}

// The mere presence of a spawn element switches spawning on. Its defaults are endless repeats
// (-1), a cycle of 1, an offset relative to the spawner and a velocity that is not.
TEST_F(EntityFile, SpawnBlock)
{
    struct {
        const char* spawn;
        int32_t times;
        float cycle;
        bool offsetRelative;
        bool velocityRelative;
    } cases[] = {
        {"<spawn file=\"f.xml\" />", -1, 1.0f, true, false},
        {"<spawn file=\"f.xml\" times=\"x\" cycle=\"0.5\" />", -1, 0.5f, true, false},
        {"<spawn file=\"f.xml\" times=\"0\" />", 0, 1.0f, true, false},
        {"<spawn file=\"f.xml\" times=\"3\"><position relative=\"false\" /><velocity relative=\"true\" /></spawn>", 3,
         1.0f, false, true},
    };
    for (const auto& c : cases) {
        SEntityParms p = read("<entity><position />" + std::string(c.spawn) + "</entity>");
        EXPECT_TRUE(p.spawnEnabled) << c.spawn;
        EXPECT_EQ("f.xml", p.spawnFile);
        EXPECT_EQ(c.times, p.spawnTimes) << c.spawn;
        EXPECT_EQ(c.cycle, p.spawnCycle) << c.spawn;
        EXPECT_EQ(c.offsetRelative, p.spawnOffsetRelative) << c.spawn;
        EXPECT_EQ(c.velocityRelative, p.spawnVelocityRelative) << c.spawn;
    }
    // Offset and velocity use different numbers, so a mix-up of the two children would show.
    SEntityParms p = read("<entity><position /><spawn file=\"f.xml\"><position x=\"1\" y=\"2\" angle=\"90\" />"
                          "<velocity x=\"3\" y=\"4\" angle=\"-180\" /></spawn></entity>");
    EXPECT_EQ(1.0f, p.spawnOffsetX);
    EXPECT_EQ(2.0f, p.spawnOffsetY);
    EXPECT_EQ(90.0f * 0.017453292f, p.spawnOffsetAngle);
    EXPECT_EQ(3.0f, p.spawnVelocityX);
    EXPECT_EQ(4.0f, p.spawnVelocityY);
    // The angle of the velocity element is a turning speed, converted like other angles. Its sign
    // is kept: -180 becomes about -3.14 and is not wrapped.
    EXPECT_EQ(-180.0f * 0.017453292f, p.spawnVelocityW);
}

// Two kinds of bad input are kept apart: a file that yields no root element to read gives null,
// while one with an element that breaks a rule throws.
TEST_F(EntityFile, FilesWithoutAnEntityReadAsNull)
{
    // The three files are a document with nothing but a comment, one with an unclosed position and
    // one with no text. The fourth path below is never written.
    home.write("e/comment.xml", "<?xml version=\"1.0\"?><!-- nothing here -->");
    home.write("e/broken.xml", "<entity><position></entity>");
    home.write("e/empty.xml", "");
    for (const char* path : {"e/comment.xml", "e/broken.xml", "e/empty.xml", "e/missing.xml"}) {
        EXPECT_EQ(nullptr, ResourceLoader::loadEntityParms(std::string(path))) << path;
        // The same files through the call that would create an entity: it must pass the null on,
        // and the check after the loop shows that the world got nothing.
        EXPECT_EQ(nullptr, ResourceLoader::loadEntity(world.get(), "", std::string(path))) << path;
    }
    EXPECT_TRUE(world->getEntities().empty());
    // A malformed entity file throws and names itself.
    home.write("e/bad.xml", "<entity><position /><waypoints><point x=\"1\" y=\"1\" time=\"0\" /></waypoints></entity>");
    // A time of 0 is already refused, not just negative ones. The message ends with the element
    // and the file, so the author of a level can find the spot.
    EXPECT_EQ("-13 ResourceLoader::parseEntityWaypoints A waypoint needs a time above 0 in the element point of "
              "e/bad.xml \n",
              zvtest::thrownException([] { ResourceLoader::loadEntityParms(std::string("e/bad.xml")); }));
    // So does one whose body the physics would refuse, before any world
    // builds it: a spawner reads its file during a run.
    home.write("e/heavy.xml", "<obstacle><position /><shapes><circle radius=\"2\" density=\"-3\" /></shapes>"
                              "</obstacle>");
    // The text of the physics check is wrapped, not replaced: the loader's name goes in front and
    // the element and file follow. No world takes part in this call.
    EXPECT_EQ("-13 ResourceLoader::loadEntityParms CPhysWorld::addCirclePiece density out of range in the element "
              "obstacle of e/heavy.xml \n",
              zvtest::thrownException([] { ResourceLoader::loadEntityParms(std::string("e/heavy.xml")); }));
}

TEST_F(EntityFile, LoadEntityHandsTheRecordToTheWorld)
{
    home.write("e/rock.xml", "<obstacle><position x=\"50\" y=\"60\" /><shapes><box w=\"2\" h=\"2\" density=\"1\" />"
                             "</shapes></obstacle>");
    // The world owns the new entity. The pointer is for looking at it and is found again under its
    // uid.
    Zarvoline::CEntity* rock = ResourceLoader::loadEntity(world.get(), "", std::string("e/rock.xml"));
    ASSERT_NE(nullptr, rock);
    EXPECT_EQ(rock, world->getEntity(rock->getUid()));
    EXPECT_EQ(50.0f, rock->getBody()->GetPosition().x);
    TiXmlDocument document;
    document.Parse("<start><position x=\"10\" y=\"10\" /></start>");
    Zarvoline::CEntity* start = ResourceLoader::loadEntity(world.get(), "", document.RootElement());
    ASSERT_NE(nullptr, start);
    // Loading a start element also registers it as the world's start point, so play() can find it.
    EXPECT_EQ(static_cast<int32_t>(start->getUid()), world->getStartPointUid());
    EXPECT_EQ(nullptr, ResourceLoader::loadEntity(world.get(), "", static_cast<TiXmlElement*>(nullptr)));
}

// The string is compared character by character, including the double spaces and the order
// circles, boxes, polygons. A change in the writer's layout has to be repeated here.
TEST_F(EntityFile, WritesTheElementTheReaderReads)
{
    SEntityParms parms;
    parms.solid = true;
    parms.mortal = true;
    parms.bodyDef.position.Set(1024.0f, 0.2f);
    parms.bodyDef.angle = 90.0f * 0.017453292f;
    parms.spriteFile = "imagenes/r.xml";
    Zarvoline::SCircleDef circle;
    // Numbers come out with at most six significant digits, in the stream's default form: 1000000
    // becomes 1e+06 and 0.00001 becomes 1e-05, while 1024 stays as it is. The reader has to accept
    // the exponent form.
    circle.radius = 1000000.0f;
    circle.friction = 0.00001f;
    parms.circles.push_back(circle);
    Zarvoline::SBoxDef box;
    box.w = 2.0f;
    box.h = 3.0f;
    parms.boxes.push_back(box);
    Zarvoline::SPolygonDef polygon;
    polygon.vertices = {b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 1.0f)};
    parms.polygons.push_back(polygon);
    Zarvoline::SWayPoint waypoint;
    waypoint.position.Set(5.0f, 6.0f);
    waypoint.time = 1.5f;
    waypoint.anim = "a";
    parms.waypoints.push_back(waypoint);
    parms.spawnEnabled = true;
    parms.spawnTimes = -1;
    parms.spawnFile = "f.xml";
    // The uid exists only once the world has made the entity, so the expected text is put together
    // after this.
    Zarvoline::CEntity* entity = world->createEntity(&parms);
    const std::string uid = std::to_string(entity->getUid());

    // Fields not set above show their defaults, among them the polygon's friction of 0.2 and the
    // box's 0. The uid stands in an XML comment, so it is not read back.
    const std::string expected =
        "<!-- Entity: uid=" + uid +
        " -->\n"
        "<obstacle>\n"
        "<position  x=\"1024\"  y=\"0.2\"  bodyscale=\"1\"  angle=\"90\"  />\n"
        "<sprite  file=\"imagenes/r.xml\"  xscale=\"1\"  yscale=\"1\"  />\n"
        "<options  bullet=\"false\"  kinematic=\"false\"  mortal=\"true\"  fixed_rot=\"false\"  sleep=\"true\"  "
        "linear_damp=\"0\"  angular_damp=\"0\"  />\n"
        "<shapes>\n"
        "<circle  radius=\"1e+06\"  density=\"0\"  x=\"0\"  y=\"0\"  friction=\"1e-05\"  restitution=\"0\"  />\n"
        "<box  density=\"0\"  x=\"0\"  y=\"0\"  w=\"2\"  h=\"3\"  friction=\"0\"  restitution=\"0\"  angle=\"0\"  />\n"
        "<polygon  density=\"0\"  friction=\"0.2\"  restitution=\"0\"  >\n"
        "<vertex  x=\"0\"  y=\"0\"  />\n<vertex  x=\"1\"  y=\"0\"  />\n<vertex  x=\"0\"  y=\"1\"  />\n"
        "</polygon>\n"
        "</shapes>\n"
        "<waypoints>\n"
        "<point  x=\"5\"  y=\"6\"  time=\"1.5\"  angle=\"0\"  mortal=\"false\"  anim=\"a\"  />\n"
        "</waypoints>\n"
        "<spawn  times=\"-1\"  cycle=\"1\"  file=\"f.xml\"  >\n"
        "<position  x=\"0\"  y=\"0\"  angle=\"0\"  relative=\"true\"  />\n"
        "<velocity  x=\"0\"  y=\"0\"  angle=\"0\"  relative=\"false\"  />\n"
        "</spawn>\n"
        "</obstacle>\n";
    EXPECT_EQ(expected, ResourceLoader::getEntityString(entity, ""));

    ResourceLoader::saveEntity(entity, "", "rock_saved.xml");
    // The file must hold the same text as the string, so both ways of writing stay in step.
    EXPECT_EQ(expected, home.read("rock_saved.xml"));
    std::unique_ptr<SEntityParms> back = ResourceLoader::loadEntityParms(std::string("rock_saved.xml"));
    ASSERT_TRUE(back);
    // The angle went from radians to degrees in text and back, so it is compared with a tolerance.
    // The values below need no conversion and must return exactly.
    EXPECT_NEAR(1.5708f, back->bodyDef.angle, 1e-5f);
    EXPECT_EQ(1000000.0f, back->circles[0].radius);
    EXPECT_EQ(0.2f, back->bodyDef.position.y);
    EXPECT_EQ(3u, back->polygons[0].vertices.size());
    EXPECT_EQ("a", back->waypoints[0].anim);
    EXPECT_TRUE(back->spawnEnabled);
    EXPECT_EQ(-1, back->spawnTimes);
    EXPECT_TRUE(back->mortal);
    EXPECT_TRUE(back->solid);

    // A plain entity without shapes or path still writes both elements.
    SEntityParms plain;
    // Not being solid is what makes the writer choose entity instead of obstacle, the reverse of
    // what the reader does.
    plain.solid = false;
    plain.bodyDef.position.Set(10.0f, 10.0f);
    const std::string text = ResourceLoader::getEntityString(world->createEntity(&plain), "");
    EXPECT_NE(std::string::npos, text.find("<entity>\n"));
    EXPECT_NE(std::string::npos, text.find("<shapes>\n</shapes>\n<waypoints>\n</waypoints>\n</entity>\n"));
    // The spawn element has to be left out, since its presence alone would switch spawning on when
    // the file is read.
    EXPECT_EQ(std::string::npos, text.find("<spawn"));
}

TEST_F(EntityFile, PointsWriteNoShapesAndOtherKindsOnlyTheirComment)
{
    TiXmlDocument document;
    document.Parse("<finish><position x=\"7\" y=\"8\" /><shapes><box w=\"1\" h=\"1\" /></shapes></finish>");
    Zarvoline::CEntity* finish = ResourceLoader::loadEntity(world.get(), "", document.RootElement());
    const std::string text = ResourceLoader::getEntityString(finish, "");
    // The shapes of a point are not saved, not even the extra box given here. The reader adds the
    // preset circle anyway, so a written one would be there twice after the next load.
    EXPECT_EQ(std::string::npos, text.find("<shapes>"));
    EXPECT_NE(std::string::npos, text.find("<sprite  file=\"imagenes/vortice.xml\""));
    EXPECT_NE(std::string::npos, text.find("</finish>\n"));

    // Lets warnings through for the checks on stderr below; TearDown() sets the level again.
    CLogger::currentLogLevel = 2;
    SEntityParms track;
    track.type = Zarvoline::ET_TRACK;
    Zarvoline::CEntity* trackEntity = world->createEntity(&track);
    const std::string uid = std::to_string(trackEntity->getUid());
    // Capturing starts after the entity is made, so that only the output of getEntityString() is
    // compared. The capture has to be collected before the next one can start.
    testing::internal::CaptureStderr();
    EXPECT_EQ("<!-- Entity: uid=" + uid + " -->\n", ResourceLoader::getEntityString(trackEntity, ""));
    EXPECT_EQ("ResourceLoader::getEntityString Warning ! Trying to save unknow entity " + uid + " \n",
              testing::internal::GetCapturedStderr());

    // The type is left at its default, which can be written, so it is the transient flag alone
    // that reduces the output to the comment.
    SEntityParms debris;
    debris.transient = true;
    Zarvoline::CEntity* debrisEntity = world->createEntity(&debris);
    const std::string debrisUid = std::to_string(debrisEntity->getUid());
    testing::internal::CaptureStderr();
    EXPECT_EQ("<!-- Entity: uid=" + debrisUid + " -->\n", ResourceLoader::getEntityString(debrisEntity, ""));
    EXPECT_EQ("ResourceLoader::getEntityString Warning ! Trying to save transient entity " + debrisUid + " \n",
              testing::internal::GetCapturedStderr());
}

TEST_F(EntityFile, SaveFailureNamesEntityAndPath)
{
    SEntityParms parms;
    Zarvoline::CEntity* entity = world->createEntity(&parms);
    // Makes readme a plain file, so the path below uses a file as a directory and the save has to
    // fail.
    home.write("taken/readme", "x");
    const std::string thrown =
        zvtest::thrownException([&] { ResourceLoader::saveEntity(entity, "", "taken/readme/e.xml"); });
    // Finding the text at position 0 makes this a prefix check. What follows the bracket is not
    // compared, so the test does not depend on the wording of the underlying error.
    EXPECT_EQ(0u, thrown.find("-13 ResourceLoader::saveEntity Error saving entity " + std::to_string(entity->getUid()) +
                              " to taken/readme/e.xml ("))
        << thrown;
}
