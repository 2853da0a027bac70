/*
 * Checks the way between level files and worlds in both directions, and what is thrown when a file
 * is bad. Most tests write a text to one path in a temporary home, load it through ResourceLoader
 * and look at the resulting world, at its parameters or at the thrown text. Three outcomes are
 * kept apart: a document that cannot be read gives a null world, one that can be read but has
 * wrong content throws, and a bad spawner file is noticed only by a separate check after loading.
 * The writing tests compare the output with a fixed text, then load what was saved and save it
 * again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/lang_manager.h"
#include "platform/kscommon/exception.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"
#include "tests/support/world_text.h"
#include "world/entity.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

using Zarvoline::CWorld;
using Zarvoline::ResourceLoader;
using Zarvoline::SWorldParams;

namespace
{

// Relative to the temporary home. It is also the path that refusals quote, so the expected
// messages are built from it.
const char* const PATH = "xml/fases/fase_test.xml";

class WorldFile : public ::testing::Test
{
protected:
    // The log level is a static shared by the whole test program. The tests provoke many errors on
    // purpose, so it is changed around each test; gtest calls TearDown even when an assertion has
    // ended the test early.
    void SetUp() override { CLogger::currentLogLevel = -1; }
    void TearDown() override { CLogger::currentLogLevel = 3; }

    // Each call overwrites the same file, so a test can load many texts in turn. The last argument
    // asks for descriptions to be translated.
    std::unique_ptr<CWorld> load(const std::string& text)
    {
        home.write(PATH, text);
        return ResourceLoader::loadWorld("", PATH, true);
    }
    // Returns a copy, because the world is destroyed on leaving. A null world is reported and
    // replaced by default parameters, so the loop of the caller goes on without touching a null
    // pointer.
    SWorldParams params(const std::string& text)
    {
        std::unique_ptr<CWorld> world = load(text);
        EXPECT_TRUE(world != nullptr);
        return world ? world->getParams() : SWorldParams();
    }
    // Gives the thrown code and text as one string, such as "-13 ResourceLoader::...". A text that
    // loads without trouble gives "no exception", so it cannot pass for an expected failure.
    std::string failure(const std::string& text)
    {
        return zvtest::thrownException([&] { load(text); });
    }

    zvtest::TempHome home;
};

// Size and gravity are fixed, the rest is up to the caller. Passing an empty string leaves that
// element out altogether, which the tests for missing elements use; "<name/>" is an element that
// is present but empty.
std::string options(const std::string& simulation, const std::string& name = "<name>Test</name>",
                    const std::string& desc = "<desc>D</desc>")
{
    return "<options><size w=\"1000\" h=\"800\" /><gravity x=\"0\" y=\"10\" />" + simulation + name + desc +
           "</options>";
}

} // namespace

TEST_F(WorldFile, ReadsOptionsPassengersPoolAndEntitiesInDocumentOrder)
{
    // The sections stand in another order than the one saveWorld writes, with comments in between:
    // each is found by its name, not by its place. Only among the entities does the order count.
    const std::string text = "<?xml version=\"1.0\"?>\n<!-- level -->\n<world background=\"sky\">"
                             "<entities><!-- first --> <obstacle><position x=\"500\" y=\"400\" /><shapes>"
                             "<box w=\"10\" h=\"5\" /></shapes></obstacle>\n" +
                             std::string(zvtest::WORLD_POINTS) +
                             "</entities><randompass max=\"3\"><passenger type=\"loop\" limit=\"4\" />"
                             "<passenger type=\"jump\" limit=\"-2\" factor=\"0.5\" /></randompass>"
                             "<passengers><passenger type=\"speedy\" limit=\"10\" factor=\"2\" />"
                             "<passenger type=\"speedy\" limit=\"20\" /><other type=\"slow\" /></passengers>"
                             "<options><desc>Desc</desc><name>Name</name><simulation time_factor=\"1.5\" "
                             "initial_zoom=\"3\" sleep=\"false\" /><gravity x=\"1\" y=\"-9.5\" />"
                             "<size w=\"2048\" h=\"1536.5\" /></options></world>";
    std::unique_ptr<CWorld> world = load(text);
    ASSERT_TRUE(world);
    const SWorldParams& p = world->getParams();
    EXPECT_EQ("sky", p.background);
    EXPECT_EQ("Name", p.name);
    EXPECT_EQ("Desc", p.desc);
    // The file holds just a width and a height. They become the upper bound, and the lower bound
    // stays at the origin.
    EXPECT_EQ(0.0f, p.worldBox.lowerBound.x);
    EXPECT_EQ(0.0f, p.worldBox.lowerBound.y);
    EXPECT_EQ(2048.0f, p.worldBox.upperBound.x);
    EXPECT_EQ(1536.5f, p.worldBox.upperBound.y);
    EXPECT_EQ(1.0f, p.gravity.x);
    EXPECT_EQ(-9.5f, p.gravity.y);
    EXPECT_EQ(1.5f, p.timeFactor);
    EXPECT_EQ(3, p.initialZoom);
    EXPECT_FALSE(p.sleep);
    // Three elements stand under passengers, but the one named "other" is skipped, although its
    // type would be a known one.
    ASSERT_EQ(2u, p.passengers.size());
    EXPECT_EQ(0, p.passengers[0].type);
    EXPECT_EQ(10.0f, p.passengers[0].limit);
    EXPECT_EQ(2.0f, p.passengers[0].factor);
    EXPECT_EQ(20.0f, p.passengers[1].limit);
    // The second passenger has no factor in the file, so it gets 1.
    EXPECT_EQ(1.0f, p.passengers[1].factor);
    ASSERT_EQ(2u, p.randomPool.size());
    EXPECT_EQ(10, p.randomPool[0].type);
    EXPECT_EQ(9, p.randomPool[1].type);
    // A limit below zero is accepted for this type. The types that divide by their limit refuse
    // it, as the table of malformed worlds shows.
    EXPECT_EQ(-2.0f, p.randomPool[1].limit);
    EXPECT_EQ(0.5f, p.randomPool[1].factor);
    EXPECT_EQ(3u, p.maxRandom);

    ASSERT_EQ(3u, world->getEntities().size());
    // The entities are keyed by uid, so walking them from the start gives the order in which they
    // were created, and that has to be the order of the document.
    auto it = world->getEntities().begin();
    EXPECT_EQ(Zarvoline::ET_ENTITY, it->second->getType());
    EXPECT_EQ(Zarvoline::ET_START_POINT, (++it)->second->getType());
    // Relies on the line before having moved the iterator on to the start point. Gtest evaluates
    // the arguments of these macros once, so each ++it is a single step.
    EXPECT_EQ(static_cast<int32_t>(it->first), world->getStartPointUid());
    EXPECT_EQ(Zarvoline::ET_FINISH_POINT, (++it)->second->getType());
    EXPECT_TRUE(world->isValidWorld());
}

TEST_F(WorldFile, OptionalValuesKeepTheirPresets)
{
    // A zoom that is no number leaves the preset -1, but a negative number such as -3 is taken as
    // it is. Sleep stays true for words such as "yes"; the text with "false" in the test above
    // shows the value that turns it off.
    struct {
        const char* simulation;
        int32_t zoom;
        bool sleep;
    } cases[] = {
        {"<simulation time_factor=\"1\" />", -1, true},
        {"<simulation time_factor=\"1\" initial_zoom=\"none\" sleep=\"TRUE\" />", -1, true},
        {"<simulation time_factor=\"1\" initial_zoom=\"-3\" sleep=\"yes\" />", -3, true},
    };
    for (const auto& c : cases) {
        SWorldParams p = params(zvtest::worldText(zvtest::WORLD_POINTS, "", options(c.simulation)));
        EXPECT_EQ(c.zoom, p.initialZoom) << c.simulation;
        EXPECT_EQ(c.sleep, p.sleep) << c.simulation;
        EXPECT_EQ("", p.background);
        EXPECT_TRUE(p.randomPool.empty());
        EXPECT_EQ(4u, p.maxRandom);
    }
}

TEST_F(WorldFile, RandomPoolSizeIsZeroToThreeOrElseFour)
{
    // Whatever lies outside 0 to 3 ends as 4, and so does a missing, unreadable or overflowing
    // number: "3" gives 3, "7" gives 4. The "-1" matters most, because the result is unsigned and
    // a plain conversion would give a huge pool.
    struct {
        const char* max;
        uint32_t expected;
    } cases[] = {{"max=\"0\"", 0},  {"max=\"3\"", 3},   {"max=\"4\"", 4}, {"max=\"7\"", 4},
                 {"max=\"-1\"", 4}, {"max=\"two\"", 4}, {"", 4},          {"max=\"99999999999\"", 4}};
    for (const auto& c : cases) {
        const std::string pool = "<randompass " + std::string(c.max) +
                                 "><passenger type=\"emo\" limit=\"50\" />"
                                 "</randompass>";
        SWorldParams p = params(zvtest::worldText(zvtest::WORLD_POINTS, "", zvtest::WORLD_OPTIONS, pool));
        EXPECT_EQ(c.expected, p.maxRandom) << c.max;
        // The maximum does not trim the list: even with max="0" the one passenger is read into the
        // pool.
        EXPECT_EQ(1u, p.randomPool.size());
    }
}

TEST_F(WorldFile, NameAndDescriptionTexts)
{
    // One word has an empty name on purpose. It is what a description made of a lone "$" looks up.
    home.write("lang/lang_es.xml", "<lang iso=\"es\" name=\"Espanol\"><word name=\"level_desc\" text=\"Traducido\" />"
                                   "<word name=\"\" text=\"Vacio\" /></lang>");
    // Has to come after the file is written, since the words looked up below come from it.
    CLangManager::getInstance()->setupLanguage();
    // Only a description is translated, and only when "$" is its first character: "$level_desc"
    // becomes "Traducido", while "plain $x" stays. A key with no word comes back without its "$".
    // For names, text counts only as the first child, so "<b>x</b>y" gives an empty name.
    struct {
        const char* name;
        const char* desc;
        const char* expectedName;
        const char* expectedDesc;
    } cases[] = {
        {"<name/>", "<desc>$level_desc</desc>", "", "Traducido"},
        {"<name>$level_desc</name>", "<desc>$</desc>", "$level_desc", "Vacio"},
        {"<name><b>x</b>y</name>", "<desc>$missing_key</desc>", "", "missing_key"},
        {"<name>a &amp; b</name>", "<desc>plain $x</desc>", "a & b", "plain $x"},
    };
    for (const auto& c : cases) {
        SWorldParams p = params(
            zvtest::worldText(zvtest::WORLD_POINTS, "", options("<simulation time_factor=\"1\" />", c.name, c.desc)));
        EXPECT_EQ(c.expectedName, p.name) << c.name;
        EXPECT_EQ(c.expectedDesc, p.desc) << c.desc;
    }
    // Translating is the caller's choice on the element path.
    TiXmlDocument document;
    document.Parse(zvtest::worldText(zvtest::WORLD_POINTS, "",
                                     options("<simulation time_factor=\"1\" />", "<name/>", "<desc>$level_desc</desc>"))
                       .c_str());
    EXPECT_EQ("$level_desc", ResourceLoader::loadWorld("", document.RootElement(), false)->getParams().desc);
}

TEST_F(WorldFile, UnreadableDocumentsGiveNoWorld)
{
    // Text that is no well-formed XML must give null and not an exception, down to an empty file
    // and one holding nothing but a byte order mark. Exceptions are for documents that parse but
    // have the wrong content.
    for (const char* text : {"", "<world><options></world>", "not xml at all <", "\xef\xbb\xbf"}) {
        EXPECT_EQ(nullptr, load(text)) << text;
    }
    EXPECT_EQ(nullptr, ResourceLoader::loadWorld("", "xml/fases/missing.xml", true));
}

TEST_F(WorldFile, MalformedWorldsThrowTheirCodeAndText)
{
    // The messages are compared to the last character, with their mixed languages, the trailing
    // space and the line break. Changing a text in the loader means changing it in these helpers.
    const std::string points = zvtest::WORLD_POINTS;
    const std::string child = "CResourceLoader::queryChildElement name:%s attr: val: falló \n";
    auto missing = [&](const char* name) {
        // Works on a copy, since the template is captured by reference and every call needs its
        // "%s" intact. For "size" the result begins "-13 CResourceLoader::queryChildElement
        // name:size".
        std::string text = child;
        return "-13 " + text.replace(text.find("%s"), 2, name);
    };
    auto floatMissing = [](const std::string& attr, const std::string& element) {
        return "-13 CResourceLoader::queryAttribute Atributo flotante " + attr + " obligatorio en el elemento " +
               element + " \n";
    };
    // Refusals of values name the function, the reason, the element and the file. The two helpers
    // above build messages for what is absent or unreadable, and those do not name the file.
    auto refused = [](const std::string& where, const std::string& what, const std::string& element) {
        return "-13 ResourceLoader::" + where + " " + what + " in the element " + element + " of " + PATH + " \n";
    };
    auto withSimulation = [&](const std::string& simulation) {
        return zvtest::worldText(points, "", options(simulation));
    };
    auto withPassenger = [&](const std::string& passenger) { return zvtest::worldText(points, passenger); };
    // The entity is put behind the points, so the world already stands with its start and finish
    // when the bad element is reached.
    auto withEntity = [&](const std::string& entity) { return zvtest::worldText(points + entity); };
    const std::string poly = "<obstacle><position x=\"500\" y=\"500\" /><shapes><polygon>";
    const std::string polyEnd = "</polygon></shapes></obstacle>";
    // The vertices lie on the parabola y = x * x, from 0,0 to 16,256. They are all distinct and no
    // three are in line, so their number, one above the limit of 16, is what is wrong with them.
    std::string seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen += "<vertex x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(i * i) + "\" />";

    // Where a text has several faults, the expected message shows which is met first: options with
    // only a size that lacks w complain about w, not about the missing gravity, because the size
    // is read before gravity is looked up. The 3.5e38 fits a double but lies above the largest
    // float, about 3.4e38. An unknown entity element has code -1, the other rows -13.
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"<level/>", missing("world")},
        {"<world><passengers/><entities/></world>", missing("options")},
        {"<world>" + std::string(zvtest::WORLD_OPTIONS) + "<entities/></world>", missing("passengers")},
        {"<world>" + std::string(zvtest::WORLD_OPTIONS) + "<passengers/></world>", missing("entities")},
        // The children are looked up before anything is read.
        {"<world><options/><passengers><passenger/></passengers></world>", missing("entities")},
        {"<world><options><gravity/></options><passengers/><entities/></world>", missing("size")},
        {zvtest::worldText(points, "", "<options><size w=\"1\" h=\"1\" /></options>"), missing("gravity")},
        {zvtest::worldText(points, "", "<options><size w=\"1\" h=\"1\" /><gravity x=\"0\" y=\"0\" /></options>"),
         missing("simulation")},
        {zvtest::worldText(points, "", options("<simulation time_factor=\"1\" />", "")), missing("name")},
        {zvtest::worldText(points, "", options("<simulation time_factor=\"1\" />", "<name/>", "")), missing("desc")},
        {zvtest::worldText(points, "", "<options><size h=\"1\" /></options>"), floatMissing("w", "size")},
        {withSimulation("<simulation time_factor=\"fast\" />"), floatMissing("time_factor", "simulation")},
        {withPassenger("<passenger limit=\"1\" />"),
         "-13 CResourceLoader::queryAttribute Atributo type obligatorio en el elemento passenger \n"},
        {withPassenger("<passenger type=\"slow\" />"), floatMissing("limit", "passenger")},
        {withPassenger("<passenger type=\"Speedy\" limit=\"1\" />"),
         "-13 ResourceLoader::parseWorldPassengers Unknown passenger type: Speedy \n"},
        {zvtest::worldText(points, "", zvtest::WORLD_OPTIONS,
                           "<randompass><passenger type=\"fast\" limit=\"1\" /></randompass>"),
         "-13 ResourceLoader::parseWorldPassengers Unknown passenger type: fast \n"},
        // Numbers that are no finite float, mandatory or not.
        {zvtest::worldText(points, "", "<options><size w=\"1e999\" h=\"1\" /></options>"),
         refused("readFloat", "Attribute w is not a finite number", "size")},
        {zvtest::worldText(points, "", "<options><size w=\"3.5e38\" h=\"1\" /></options>"),
         refused("readFloat", "Attribute w is not a finite number", "size")},
        {withPassenger("<passenger type=\"slow\" limit=\"1\" factor=\"-inf\" />"),
         refused("readFloat", "Attribute factor is not a finite number", "passenger")},
        {withEntity("<entity><position x=\"nan\" /></entity>"),
         refused("readFloat", "Attribute x is not a finite number", "position")},
        // Kinds that divide by their limit.
        {withPassenger("<passenger type=\"emo\" limit=\"0\" />"),
         refused("parseWorldPassengers", "A emo passenger needs a limit above 0", "passenger")},
        {withPassenger("<passenger type=\"length\" limit=\"-1\" />"),
         refused("parseWorldPassengers", "A length passenger needs a limit above 0", "passenger")},
        {zvtest::worldText(points, "", zvtest::WORLD_OPTIONS,
                           "<randompass><passenger type=\"mistery\" limit=\"0\" /></randompass>"),
         refused("parseWorldPassengers", "A mistery passenger needs a limit above 0", "passenger")},
        // Entities.
        {withEntity("<Start><position /></Start>"), "-1 ResourceLoader::LoadEntity Uknow entity type : Start\n"},
        {withEntity("<wall><position /></wall>"), "-1 ResourceLoader::LoadEntity Uknow entity type : wall\n"},
        {withEntity("<obstacle><shapes/></obstacle>"), missing("position")},
        {withEntity("<obstacle><position /><shapes><box w=\"1\" /></shapes></obstacle>"), floatMissing("h", "box")},
        {withEntity("<obstacle><position /><shapes><circle x=\"1\" /></shapes></obstacle>"),
         floatMissing("radius", "circle")},
        {withEntity("<obstacle><position /><waypoints><point x=\"1\" y=\"1\" /></waypoints></obstacle>"),
         floatMissing("time", "point")},
        {withEntity("<obstacle><position /><sprite xscale=\"2\" /></obstacle>"),
         "-13 CResourceLoader::queryAttribute Atributo file obligatorio en el elemento sprite \n"},
        {withEntity("<obstacle><position /><spawn times=\"2\" /></obstacle>"),
         "-13 CResourceLoader::queryAttribute Atributo file obligatorio en el elemento spawn \n"},
        {withEntity("<obstacle><position /><waypoints><point x=\"1\" y=\"1\" time=\"0\" /></waypoints></obstacle>"),
         refused("parseEntityWaypoints", "A waypoint needs a time above 0", "point")},
        {withEntity("<obstacle><position /><waypoints><point x=\"1\" y=\"1\" time=\"-2\" /></waypoints></obstacle>"),
         refused("parseEntityWaypoints", "A waypoint needs a time above 0", "point")},
        {withEntity(poly + "<vertex x=\"0\" y=\"0\" /><vertex x=\"10\" y=\"0\" />" + polyEnd),
         refused("parseEntityShapes", "CPhysWorld::validatePolygon Invalid polygon: has 2 vertices, not 3 to 16",
                 "polygon")},
        {withEntity(poly + polyEnd),
         refused("parseEntityShapes", "CPhysWorld::validatePolygon Invalid polygon: has 0 vertices, not 3 to 16",
                 "polygon")},
        {withEntity(poly + seventeen + polyEnd),
         refused("parseEntityShapes", "CPhysWorld::validatePolygon Invalid polygon: has 17 vertices, not 3 to 16",
                 "polygon")},
        // Bodies and worlds the physics refuses name their element too.
        {withEntity("<obstacle><position /><shapes><box w=\"5\" h=\"5\" density=\"-1\" /></shapes></obstacle>"),
         refused("loadEntityParms", "CPhysWorld::addPolygonPieces density out of range", "obstacle")},
        {withEntity("<entity><position /><shapes><circle radius=\"-5\" /></shapes></entity>"),
         refused("loadEntityParms", "CPhysWorld::addCirclePiece radius out of range", "entity")},
        {withEntity("<obstacle><position /><shapes><box w=\"0\" h=\"5\" /></shapes></obstacle>"),
         refused("loadEntityParms", "CPhysWorld::validatePolygon Invalid polygon: has two vertices at the same point",
                 "obstacle")},
        {withEntity("<obstacle><position bodyscale=\"0\" /><shapes><box w=\"5\" h=\"5\" /></shapes></obstacle>"),
         refused("loadEntityParms", "CPhysWorld::validatePolygon Invalid polygon: has two vertices at the same point",
                 "obstacle")},
        {withSimulation("<simulation time_factor=\"0\" />"),
         refused("loadWorld", "CWorld::CWorld time factor out of range", "options")},
        {zvtest::worldText(points, "",
                           "<options><size w=\"0\" h=\"800\" /><gravity x=\"0\" y=\"10\" />"
                           "<simulation time_factor=\"1\" /><name/><desc/></options>"),
         refused("loadWorld", "CPhysWorld::CPhysWorld world box out of range", "options")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, failure(c.text)) << c.text;

    // No area: three points on a line.
    const std::string line = failure(
        withEntity(poly + "<vertex x=\"0\" y=\"0\" /><vertex x=\"5\" y=\"0\" /><vertex x=\"10\" y=\"0\" />" + polyEnd));
    // Only the head and the tail of the message are fixed here. The reason in between is left
    // open, so its wording may change without breaking the test.
    EXPECT_EQ(0u, line.find("-13 ResourceLoader::parseEntityShapes CPhysWorld::validatePolygon Invalid polygon: "))
        << line;
    EXPECT_NE(std::string::npos, line.find(" in the element polygon of xml/fases/fase_test.xml \n")) << line;
}

TEST_F(WorldFile, AFailureAfterTheWorldStandsDestroysItAndItsEntities)
{
    // Entities before the bad one were built; none of them survives (the
    // sanitizer build reports anything left behind).
    const unsigned before = Zarvoline::CEntity::st_currentUid;
    // The unknown element comes last, so the failure strikes when the world already owns three
    // entities.
    EXPECT_EQ("-1 ResourceLoader::LoadEntity Uknow entity type : bad\n",
              failure(zvtest::worldText(std::string(zvtest::WORLD_POINTS) +
                                        "<obstacle><position x=\"5\" y=\"5\" /><shapes><circle radius=\"3\" "
                                        "density=\"1\" /></shapes></obstacle><bad/>")));
    // Start, finish and the obstacle each took a uid; the unknown element took none. The counter
    // is not set back when the world is destroyed, so uids are not reused after a failed load.
    EXPECT_EQ(before + 3, Zarvoline::CEntity::st_currentUid);
    // A record the world refuses (out of Box2D's range) fails the same way.
    EXPECT_EQ(0u, failure(zvtest::worldText("<obstacle><position x=\"5\" y=\"5\" /><shapes><box w=\"1e30\" h=\"1\" />"
                                            "</shapes></obstacle>"))
                      .find("-13 "));
}

TEST_F(WorldFile, TheWorldsSpawnersReadEntityFiles)
{
    // The comment before the root and the second element after it are both passed over: the first
    // element of the file is the entity.
    home.write("xml/ball.xml", "<?xml version=\"1.0\"?><!-- a ball --><entity><position /><shapes>"
                               "<circle radius=\"5\" density=\"1\" /></shapes></entity><ignored/>");
    std::unique_ptr<CWorld> world = load(zvtest::worldText(
        std::string(zvtest::WORLD_POINTS) +
        "<entity><position x=\"500\" y=\"100\" /><spawn times=\"1\" cycle=\"0.05\" file=\"xml/ball.xml\" /></entity>"));
    ASSERT_TRUE(world);
    ASSERT_TRUE(world->play());
    // Counted after play() and before the first run(), so the difference below is what the running
    // world has added.
    const size_t standing = world->getEntities().size();
    for (int i = 0; i < 10; ++i)
        world->run(10);
    // With times="1" the spawner adds one entity and then stops, although the world goes on
    // running after its first cycle.
    ASSERT_EQ(standing + 1, world->getEntities().size());
    // The highest uid belongs to the newest entity, which is the spawned one. Its radius of 5 can
    // only have come from ball.xml, because the level text has no circle of that kind.
    const Zarvoline::SEntityParms& spawned = world->getEntities().rbegin()->second->getParms();
    EXPECT_TRUE(spawned.transient);
    ASSERT_EQ(1u, spawned.circles.size());
    EXPECT_EQ(5.0f, spawned.circles[0].radius);
}

// A level opens only when every spawner's file builds its entity: the
// check names the file and the reason, and leaves the world as it was.
TEST_F(WorldFile, SpawnerFilesAreCheckedOnceByBuildingWhatTheySpawn)
{
    const std::string ball = "<entity><position /><shapes><circle radius=\"5\" density=\"1\" /></shapes></entity>";
    // A spawned entity may itself be a spawner, so the check has to follow the files down. In the
    // last case spawned.xml is sound and the fault lies in inner.xml, which is the file that must
    // be named.
    const struct {
        const char* what;
        std::string file;    // empty: no file
        std::string inner;   // the file the spawned entity spawns in turn, when not empty
        const char* failure; // null: the level opens
    } cases[] = {
        {"a ball", ball, "", nullptr},
        {"a ball spawning balls", "<entity><position /><spawn file=\"xml/inner.xml\" /></entity>", ball, nullptr},
        {"an unknown element", "<rock><position /></rock>", "", "Uknow entity type : rock"},
        {"a box of width 0", "<obstacle><position /><shapes><box w=\"0\" h=\"4\" /></shapes></obstacle>", "",
         "Invalid polygon"},
        {"no file", "", "", "Could not load entity file"},
        {"not XML", "<entity", "", "Could not load entity file"},
        {"a broken file two spawners down", "<entity><position /><spawn file=\"xml/inner.xml\" /></entity>",
         "<obstacle><position /><shapes><box w=\"3\" h=\"0\" /></shapes></obstacle>", "Invalid polygon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one temporary home. Without the removal the case "no file" would find
        // the file of the case before it and pass or fail for the wrong reason.
        std::remove(home.file("xml/spawned.xml").c_str());
        std::remove(home.file("xml/inner.xml").c_str());
        if (!c.file.empty())
            home.write("xml/spawned.xml", c.file);
        if (!c.inner.empty())
            home.write("xml/inner.xml", c.inner);
        std::unique_ptr<CWorld> world =
            load(zvtest::worldText(std::string(zvtest::WORLD_POINTS) +
                                   "<obstacle><position x=\"500\" y=\"100\" /><shapes><box w=\"4\" h=\"4\" /></shapes>"
                                   "<spawn times=\"2\" cycle=\"0.5\" file=\"xml/spawned.xml\" /></obstacle>"));
        // Loading succeeds in every case, even with a broken or absent spawner file. The fault
        // comes to light in checkSpawnerFiles, so a caller that wants to know before play has to
        // call it.
        ASSERT_TRUE(world);
        const size_t standing = world->getEntities().size();
        const std::string thrown = zvtest::thrownException([&] { ResourceLoader::checkSpawnerFiles(world.get()); });
        if (c.failure == nullptr) {
            EXPECT_EQ("no exception", thrown);
        } else {
            // When there is an inner file it is the one at fault, as no failing case pairs an
            // inner file with a bad outer one.
            const std::string file = c.inner.empty() ? "xml/spawned.xml" : "xml/inner.xml";
            EXPECT_EQ(0u, thrown.find("-13 ResourceLoader::")) << thrown;
            // The first letter is left out so that the search fits both "Entity file" and "entity
            // file", as the messages may begin with the word or have it further in.
            EXPECT_NE(std::string::npos, thrown.find("ntity file " + file)) << thrown;
            EXPECT_NE(std::string::npos, thrown.find(c.failure)) << thrown;
        }
        // The check builds what the files describe, so it could leave trial entities behind or
        // move the world out of editing. Neither may happen, because the same world is played or
        // edited afterwards.
        EXPECT_EQ(standing, world->getEntities().size());
        EXPECT_EQ(Zarvoline::WS_EDITING, world->getState());
    }
}

namespace
{

// The text without the uid comments, which differ between two worlds.
std::string withoutUids(std::string text)
{
    // Cuts from "<!-- Entity" through the end of its line; the 4 is the length of "-->" and the
    // line break. The search starts over after each cut, since the erase has shifted what follows.
    for (size_t at = text.find("<!-- Entity"); at != std::string::npos; at = text.find("<!-- Entity"))
        text.erase(at, text.find("-->\n", at) + 4 - at);
    return text;
}

} // namespace

TEST_F(WorldFile, WritesTheWorldFile)
{
    SWorldParams p;
    p.background = "night";
    p.name = "Uno";
    p.desc = "Two words";
    p.worldBox.upperBound.Set(1024.0f, 768.0f);
    p.gravity.Set(0.0f, 10.0f);
    p.timeFactor = 0.2f;
    p.initialZoom = -1;
    // Type 12 has no name and is written as "unknown". The limits are chosen for their notation:
    // 1000000 is written as "1e+06" and 0.00001 as "1e-05".
    p.passengers = {{0, 1000000.0f, 1.0f}, {12, 0.00001f, 0.5f}};
    CWorld world(p);
    Zarvoline::SEntityParms start;
    start.type = Zarvoline::ET_START_POINT;
    start.bodyDef.position.Set(1.0f, 2.0f);
    // The uid counter is shared by every world in the program, so the number depends on the tests
    // run before. The expected text is therefore put together with the uid the entity really got.
    const unsigned uid = world.createEntity(&start)->getUid();
    ResourceLoader::saveWorld(&world, "", "world_out.xml");
    // The whole file is compared, down to the double spaces between attributes. Fields that were
    // not set show their defaults, such as max="4" for the random pool. An entity without shapes
    // or a spawn file has no such elements, whereas its empty waypoints are still written.
    EXPECT_EQ("<world background=\"night\">\n"
              "<options>\n"
              "<name>Uno</name>\n"
              "<desc>Two words</desc>\n"
              "<size  w=\"1024\"  h=\"768\"  />\n"
              "<gravity  x=\"0\"  y=\"10\"  />\n"
              "<simulation  time_factor=\"0.2\"  sleep=\"true\"  initial_zoom=\"-1\"  />\n"
              "</options>\n"
              "<passengers>\n"
              "<passenger type=\"speedy\"  limit=\"1e+06\"  factor=\"1\"  />\n"
              "<passenger type=\"unknown\"  limit=\"1e-05\"  factor=\"0.5\"  />\n"
              "</passengers>\n"
              "<randompass  max=\"4\"  >\n"
              "</randompass>\n"
              "<entities>\n"
              "<!-- Entity: uid=" +
                  std::to_string(uid) +
                  " -->\n"
                  "<start>\n"
                  "<position  x=\"1\"  y=\"2\"  bodyscale=\"1\"  angle=\"0\"  />\n"
                  "<sprite  file=\"\"  xscale=\"1\"  yscale=\"1\"  />\n"
                  "<options  bullet=\"false\"  kinematic=\"false\"  mortal=\"false\"  fixed_rot=\"false\"  "
                  "sleep=\"true\"  linear_damp=\"0\"  angular_damp=\"0\"  />\n"
                  "<waypoints>\n"
                  "</waypoints>\n"
                  "</start>\n"
                  "\n"
                  "</entities>\n"
                  "</world>\n",
              home.read("world_out.xml"));
    // Type 11 still has a name; 12 and -1 lie just outside at either end and must give "unknown"
    // instead of reading past the names.
    for (auto& passenger : {0, 5, 11, 12, -1})
        EXPECT_EQ(passenger == 12 || passenger < 0 ? "unknown"
                  : passenger == 5                 ? "freefall"
                  : passenger                      ? "mistery"
                                                   : "speedy",
                  ResourceLoader::getPassengerTypeName(passenger));
}

TEST_F(WorldFile, WrittenWorldsReadBackToTheSameRecords)
{
    // Holds the characters that need escaping as well as text that already looks escaped. If
    // "&amp;" or "&#x41;" were written as they stand, they would come back as "&" and "A". The
    // double spaces, the tab, the line break and the space at the end would be lost to a reader
    // that condenses white space.
    const std::string awkward = "a<b & \"c\" 'd' > e &amp; &#x41;  two\tspaces\nnew line ";
    SWorldParams p;
    p.background = awkward;
    p.name = "  " + awkward;
    p.desc = "not a $key " + awkward;
    p.worldBox.upperBound.Set(1500.0f, 900.0f);
    // Halves and quarters have exact binary values and short decimal ones, so they survive the way
    // through text and can be compared for equality.
    p.gravity.Set(0.5f, -3.25f);
    p.timeFactor = 2.0f;
    p.sleep = false;
    p.initialZoom = 2;
    p.maxRandom = 2;
    p.passengers = {{4, 50.0f, 1.0f}, {7, -3.0f, 0.25f}};
    // The pool is longer than maxRandom, and all three entries must still be written and read.
    // Limits of types that divide by them have to stay above 0, or loading the file back would
    // throw.
    p.randomPool = {{8, 30.0f, 2.0f}, {11, 5.0f, 1.0f}, {1, 4.0f, 1.0f}};
    CWorld world(p);
    TiXmlDocument entities;
    entities.Parse(("<obstacle><position x=\"400\" y=\"300\" angle=\"30\" bodyscale=\"1.5\" /><sprite file=\"" +
                    std::string("we&quot;ird &lt;name&gt;.xml") +
                    "\" yscale=\"2\" /><options mortal=\"true\" kinematic=\"true\" linear_damp=\"0.1\" />"
                    "<shapes><box w=\"10\" h=\"4\" angle=\"15\" density=\"1\" /><circle radius=\"3\" y=\"2\" />"
                    "<polygon friction=\"0.4\"><vertex x=\"0\" y=\"0\" /><vertex x=\"10\" y=\"0\" />"
                    "<vertex x=\"5\" y=\"8\" /></polygon></shapes><waypoints><point x=\"400\" y=\"300\" time=\"1\" />"
                    "<point x=\"500\" y=\"300\" time=\"2.5\" angle=\"45\" mortal=\"false\" anim=\"&amp;go\" />"
                    "</waypoints><spawn times=\"3\" cycle=\"0.75\" file=\"xml/s p&amp;wn.xml\"><position x=\"1\" "
                    "relative=\"false\" /><velocity y=\"-2\" angle=\"90\" relative=\"true\" /></spawn></obstacle>")
                       .c_str());
    // Goes in before the points and so gets the lowest uid, which is why the test later finds it
    // at the beginning of the entities.
    ResourceLoader::loadEntity(&world, "", entities.RootElement());
    TiXmlDocument points;
    points.Parse(zvtest::WORLD_POINTS);
    // The points are several elements side by side with no common root, so they are walked as
    // siblings of the document.
    for (TiXmlElement* e = points.FirstChildElement(); e; e = e->NextSiblingElement())
        ResourceLoader::loadEntity(&world, "", e);

    ResourceLoader::saveWorld(&world, "", "first.xml");
    // Loaded without translation, so the texts are compared as they were written.
    std::unique_ptr<CWorld> back = ResourceLoader::loadWorld("", "first.xml", false);
    ASSERT_TRUE(back);
    const SWorldParams& q = back->getParams();
    EXPECT_EQ(p.background, q.background);
    EXPECT_EQ(p.name, q.name);
    EXPECT_EQ(p.desc, q.desc);
    EXPECT_EQ(p.worldBox.upperBound.x, q.worldBox.upperBound.x);
    EXPECT_EQ(p.gravity.y, q.gravity.y);
    EXPECT_EQ(p.timeFactor, q.timeFactor);
    EXPECT_EQ(p.sleep, q.sleep);
    EXPECT_EQ(p.initialZoom, q.initialZoom);
    EXPECT_EQ(p.maxRandom, q.maxRandom);
    // The sizes are asserted first, because the loop below indexes both lists with the count of
    // one.
    ASSERT_EQ(p.passengers.size(), q.passengers.size());
    ASSERT_EQ(p.randomPool.size(), q.randomPool.size());
    for (size_t i = 0; i < p.randomPool.size(); ++i) {
        EXPECT_EQ(p.randomPool[i].type, q.randomPool[i].type);
        EXPECT_EQ(p.randomPool[i].limit, q.randomPool[i].limit);
        EXPECT_EQ(p.randomPool[i].factor, q.randomPool[i].factor);
    }
    ASSERT_EQ(3u, back->getEntities().size());
    const Zarvoline::SEntityParms& rock = back->getEntities().begin()->second->getParms();
    // The name has been decoded twice by now, once from the text above and once from the saved
    // file. It is right only if saving escaped the quote and the angle brackets again.
    EXPECT_EQ("we\"ird <name>.xml", rock.spriteFile);
    EXPECT_EQ("&go", rock.waypoints[1].anim);
    EXPECT_EQ("xml/s p&wn.xml", rock.spawnFile);
    EXPECT_EQ(3, rock.spawnTimes);
    EXPECT_FALSE(rock.spawnOffsetRelative);
    EXPECT_TRUE(rock.spawnVelocityRelative);

    // Written again, the file is the same but for the uids.
    ResourceLoader::saveWorld(back.get(), "", "second.xml");
    // Covers what is not compared field by field above, such as shapes, waypoint angles and the
    // spawn velocity: a value that changed on the way in or out would make the two files differ.
    EXPECT_EQ(withoutUids(home.read("first.xml")), withoutUids(home.read("second.xml")));
}

TEST_F(WorldFile, SaveFailureNamesThePath)
{
    CWorld world(params(zvtest::worldText()));
    // A plain file stands where the path needs a directory, so the output cannot be opened.
    home.write("taken", "x");
    const std::string thrown = zvtest::thrownException([&] { ResourceLoader::saveWorld(&world, "", "taken/w.xml"); });
    // Compared up to the opening parenthesis only; what follows it is left open.
    EXPECT_EQ(0u, thrown.find("-13 ResourceLoader::saveEntity Error saving world to taken/w.xml (")) << thrown;
}
