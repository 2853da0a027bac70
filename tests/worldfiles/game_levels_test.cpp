// The game's own levels under data/xml/fases: what each level gives the
// player (size, passengers, obstacles) and the texts and thumbnails every
// level needs. Their rides are proven by the runner (tests/game_levels.cmake).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <SDL/SDL_image.h>
#include <tinyxml.h>

#include "media/fs_manager.h"
#include "media/screen.h"
#include "tests/support/shipped_levels.h"
#include "tests/support/temp_dir.h"
#include "world/entity.h"
#include "world/passenger.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

namespace
{

// The world view of the play screen: the first four levels may neither pan
// nor zoom, so they must fit it.
const float VIEW_WIDTH = 1024.0f;
const float VIEW_HEIGHT = 768.0f;
// The first eight files in level order are the tutorial. This bound is shared by the order check,
// the search for obstacles and the check of the tutorial texts.
const unsigned TUTORIAL_LEVELS = 8;
const unsigned MAX_SLIDES = 10;

// The three characters after a four-letter prefix: "fase101.xml" gives "101", which is how a level
// file finds its "shot101.png". substr throws for a name shorter than four characters.
std::string code(const std::string& file)
{
    return file.substr(4, 3);
}

// Every text of a language file by key.
std::map<std::string, std::string> words(const std::string& language)
{
    std::map<std::string, std::string> out;
    TiXmlDocument doc(zvtest::sourcePath("data/lang/lang_" + language + ".xml"));
    // A file that does not load is a non-fatal failure: the loops below then find nothing and the
    // caller gets an empty map, so its own lookups fail too.
    EXPECT_TRUE(doc.LoadFile()) << language;
    for (TiXmlElement* lang = doc.FirstChildElement("lang"); lang != nullptr; lang = lang->NextSiblingElement("lang"))
        for (TiXmlElement* w = lang->FirstChildElement("word"); w != nullptr; w = w->NextSiblingElement("word"))
            out[w->Attribute("name")] = w->Attribute("text") ? w->Attribute("text") : "";
    // A key that appears twice keeps its last text, and a word without a text is still a key, with
    // "". Counting a key therefore proves that it exists, not that it says anything.
    return out;
}

// Loads the shipped levels as worlds without opening a window. The search path and the no-sprites
// flag are set once for the suite, before the first test, and the flag is put back after the last
// so that later suites do not inherit it.
class GameLevels : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Entities without sprites: no window here.
        CScreen::st_noGLContext = true;
        // load() names its files relative to data, so that folder has to be on the search path
        // before any test runs.
        ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 0));
    }
    static void TearDownTestSuite() { CScreen::st_noGLContext = false; }

    // The caller owns the world and has to check it: tests assert that the pointer is not null and
    // look at isValidWorld() on their own.
    std::unique_ptr<Zarvoline::CWorld> load(const std::string& file)
    {
        return Zarvoline::ResourceLoader::loadWorld("", "xml/fases/" + file, false);
    }
};

TEST_F(GameLevels, TheTestsListTheLevelsAsTheGameDoes)
{
    const std::vector<std::string> files = zvtest::shippedLevelFiles();
    // Vectors compare element by element, so a different order fails as well as a different set. A
    // level added to the game also needs the count below changed.
    EXPECT_EQ(Zarvoline::ResourceLoader::levelFiles(), files);
    EXPECT_EQ(32u, files.size());
}

TEST_F(GameLevels, TheFirstPageHoldsLevels101To108InOrder)
{
    const std::vector<std::string> files = zvtest::shippedLevelFiles();
    // Fatal, because the loop indexes the first eight entries and a shorter list would be read
    // past its end. Index 0 has to be "fase101.xml" and index 7 "fase108.xml".
    ASSERT_GE(files.size(), TUTORIAL_LEVELS);
    for (unsigned i = 0; i < TUTORIAL_LEVELS; ++i)
        EXPECT_EQ("fase10" + std::to_string(i + 1) + ".xml", files[i]);
}

TEST_F(GameLevels, EachLevelLoadsWithItsPassengersAndTheFirstFourFitTheView)
{
    const std::vector<std::string> files = zvtest::shippedLevelFiles();
    // These four gather what the levels offer between them and are judged only after the loop,
    // since no single level has to show it all.
    std::set<unsigned> passengerCounts;
    std::set<Zarvoline::EPassType> kinds;
    bool obstacle = false;
    bool deadly = false;
    for (unsigned i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        std::unique_ptr<Zarvoline::CWorld> world = load(files[i]);
        // A fatal stop: the rest of the loop body dereferences the world.
        ASSERT_TRUE(world);
        EXPECT_TRUE(world->isValidWorld());
        const b2AABB& box = world->getParams().worldBox;
        // Only the upper corner of the world box is compared with the view; the lower one is not
        // checked.
        if (i < 4) {
            EXPECT_LE(box.upperBound.x, VIEW_WIDTH);
            EXPECT_LE(box.upperBound.y, VIEW_HEIGHT);
        }
        const size_t passengers = world->getPassengers().size();
        EXPECT_GE(passengers, 1u);
        EXPECT_LE(passengers, 4u);
        if (i == 0) {
            EXPECT_EQ(1u, passengers);
        }
        passengerCounts.insert(static_cast<unsigned>(passengers));
        for (const auto& p : world->getPassengers())
            kinds.insert(p->getInfo().type);
        // Obstacles are looked for in the tutorial levels only, so one that first appears in the
        // ninth level does not satisfy the two checks at the end.
        if (i < TUTORIAL_LEVELS)
            for (const auto& entry : world->getEntities())
                if (entry.second->getType() == Zarvoline::ET_ENTITY && entry.second->getParms().solid)
                    (entry.second->getParms().mortal ? deadly : obstacle) = true;
    }
    // At least one level must carry a single passenger and at least one must carry two; levels
    // with three or four are allowed but not required.
    EXPECT_TRUE(passengerCounts.count(1) && passengerCounts.count(2));
    EXPECT_GE(kinds.size(), 6u);
    EXPECT_TRUE(obstacle);
    EXPECT_TRUE(deadly);
}

TEST_F(GameLevels, EveryTutorialLevelHasItsTextsInEveryLanguage)
{
    const std::vector<std::string> files = zvtest::shippedLevelFiles();
    for (const char* language : {"es", "en"}) {
        const std::map<std::string, std::string> texts = words(language);
        // Level numbers in the keys start at 1 and follow the order of the files, not the three
        // digits in their names: level 1 is "fase101.xml".
        for (unsigned n = 1; n <= TUTORIAL_LEVELS && n <= files.size(); ++n) {
            SCOPED_TRACE(std::string(language) + " level " + std::to_string(n));
            // The closing underscore keeps level 1 from also matching the keys of a level 12.
            const std::string level = "LVL" + std::to_string(n) + "_";
            EXPECT_EQ(1u, texts.count(level + "1"));
            // Slides run from 1 without gaps: a key after a missing one is never shown.
            unsigned slides = 0;
            // Stops at the first gap. With keys 1, 2 and 4 the count is 2, and key 4 then fails
            // the range check below.
            while (texts.count(level + std::to_string(slides + 1)))
                ++slides;
            EXPECT_LE(slides, MAX_SLIDES);
            for (const auto& t : texts)
                if (t.first.rfind(level, 0) == 0) {
                    // What follows the prefix is a slide number, perhaps with a suffix. stoul
                    // reads the leading digits, 2 from "2_HELP", and throws when there are none,
                    // which also fails the test.
                    const std::string rest = t.first.substr(level.size());
                    const unsigned k = static_cast<unsigned>(std::stoul(rest));
                    EXPECT_TRUE(k >= 1 && k <= slides) << t.first;
                    // Rebuilding the key from the parsed number refuses what stoul lets through,
                    // such as "02" or "2_OTHER".
                    EXPECT_TRUE(rest == std::to_string(k) || rest == std::to_string(k) + "_HELP") << t.first;
                }
            EXPECT_EQ(1u, texts.count("LBL_TUTORIAL_WIN_" + std::to_string(n)));
            EXPECT_EQ(1u, texts.count("LBL_TUTORIAL_FAIL_" + std::to_string(n)));
        }
    }
    // A loss hint about one cause names a cause the game tells apart, and
    // every language has it.
    const std::map<std::string, std::string> es = words("es");
    const std::map<std::string, std::string> en = words("en");
    // The first pattern takes any failure text with a suffix after its number, the second only the
    // accepted levels and causes. A misspelt cause matches the first alone and is reported.
    const std::regex causeHint("LBL_TUTORIAL_FAIL_[0-9]+_.*");
    const std::regex knownCause("LBL_TUTORIAL_FAIL_[1-8]_(UNSATISFIED|OUT_OF_WORLD|SHOCKED)");
    unsigned causeHints = 0;
    // Both languages are walked, so a hint present in only one is found from whichever side has
    // it.
    for (const auto* language : {&es, &en})
        for (const auto& t : *language)
            if (std::regex_match(t.first, causeHint)) {
                EXPECT_TRUE(std::regex_match(t.first, knownCause)) << t.first;
                EXPECT_EQ(1u, es.count(t.first)) << t.first;
                EXPECT_EQ(1u, en.count(t.first)) << t.first;
                ++causeHints;
            }
    // Without this the test would pass if no hint matched the pattern at all.
    EXPECT_GT(causeHints, 0u);
}

TEST_F(GameLevels, NamesAndDescriptionsAreTextsOfEveryLanguage)
{
    const std::map<std::string, std::string> es = words("es");
    const std::map<std::string, std::string> en = words("en");
    for (const std::string& file : zvtest::shippedLevelFiles()) {
        SCOPED_TRACE(file);
        TiXmlDocument doc(zvtest::sourcePath("data/xml/fases/" + file));
        ASSERT_TRUE(doc.LoadFile());
        TiXmlElement* options = doc.FirstChildElement("world")->FirstChildElement("options");
        for (const char* element : {"name", "desc"}) {
            const std::string text = options->FirstChildElement(element)->GetText();
            // The level file holds a key marked with "$", not the text itself. An empty string
            // fails here too, before substr drops the first character.
            ASSERT_EQ('$', text[0]) << element;
            EXPECT_EQ(1u, es.count(text.substr(1))) << text;
            EXPECT_EQ(1u, en.count(text.substr(1))) << text;
        }
    }
}

// A newcomer tells the start from the finish before pressing play: the start
// stands under its flag, the finish keeps the vortex.
TEST_F(GameLevels, EveryStartShowsTheFlagAndEveryFinishTheVortex)
{
    for (const std::string& file : zvtest::shippedLevelFiles()) {
        SCOPED_TRACE(file);
        std::unique_ptr<Zarvoline::CWorld> world = load(file);
        ASSERT_TRUE(world);
        ASSERT_TRUE(world->isValidWorld());
        // Compares the file name kept in the entity's parameters, because the fixture loads
        // entities without their sprites.
        const auto sprite = [&](int32_t uid) {
            return world->getEntity(static_cast<unsigned>(uid))->getParms().spriteFile;
        };
        EXPECT_EQ("imagenes/salida.xml", sprite(world->getStartPointUid()));
        EXPECT_EQ("imagenes/vortice.xml", sprite(world->getFinishPointUid()));
    }
}

// The world fills each thumbnail: no edge of it is the blank left where the
// shot reached past the world.
TEST_F(GameLevels, EveryLevelHasItsThumbnailFilledToItsEdges)
{
    for (const std::string& file : zvtest::shippedLevelFiles()) {
        const std::string shot = zvtest::sourcePath("data/imagenes/misshots/shot" + code(file) + ".png");
        SDL_Surface* image = IMG_Load(shot.c_str());
        ASSERT_NE(nullptr, image) << shot;
        EXPECT_EQ(320, image->w);
        EXPECT_EQ(200, image->h);
        // Copies the picture into a 32-bit surface of known layout, whatever the PNG's own format,
        // so that one pixel can be read as one Uint32.
        SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, image->w, image->h, 32, 0xff, 0xff00, 0xff0000, 0);
        ASSERT_NE(nullptr, rgb);
        SDL_BlitSurface(image, nullptr, rgb, nullptr);
        const auto white = [rgb](int x, int y) {
            // The pitch is in bytes and the index in pixels. At a pitch of 1280 a row is 320
            // entries, so pixel (2, 1) is entry 322. The mask drops the byte that holds no colour.
            const Uint32 p = static_cast<const Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xffffff;
            return p == 0xffffff;
        };
        // Each edge is a start, a step and a number of pixels. The bottom edge of a 320 by 200
        // picture starts at (0, 199) and takes 320 steps of (1, 0).
        const struct {
            const char* edge;
            int x0, y0, dx, dy, n;
        } edges[] = {{"left", 0, 0, 0, 1, rgb->h},
                     {"right", rgb->w - 1, 0, 0, 1, rgb->h},
                     {"top", 0, 0, 1, 0, rgb->w},
                     {"bottom", 0, rgb->h - 1, 1, 0, rgb->w}};
        for (const auto& e : edges) {
            int blank = 0;
            for (int i = 0; i < e.n; ++i)
                blank += white(e.x0 + i * e.dx, e.y0 + i * e.dy) ? 1 : 0;
            // An edge fails only when each of its pixels is white. A white patch in the picture
            // may touch the edge: 319 white pixels of 320 still pass.
            EXPECT_LT(blank, e.n) << shot << ": its " << e.edge << " edge is blank";
        }
        SDL_FreeSurface(rgb);
        SDL_FreeSurface(image);
    }
}

} // namespace
