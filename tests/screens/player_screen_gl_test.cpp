/*
 * Drives the player and statistics screens with real GUI files, fonts and sounds, and checks their
 * widgets, the shared data store and pixels read back from the window. The fixture writes level
 * files into a temporary home, fills the store with a record and a host link, and then enters and
 * leaves a screen as the state manager would. Clicks are made by calling a widget's handler,
 * Escape goes through the SDL queue, and time passes only as a test steps the animation manager.
 * Store, animations, caches, language and waiting flag belong to the whole program, so set-up and
 * tear-down both reset them in a fixed order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/anim_manager.h"
#include "gui/grid_widget.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/resource_loader.h"
#include "media/frame_sprite.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "media/no_silence.h"
#include "media/sonido.h"
#include "platform/kscommon/platform_names.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/player_info.h"
#include "platform/ksstatsclient/protocol.h"
#include "platform/ksstatsclient/ranking.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "screens/level_progress.h"
#include "screens/player_screen.h"
#include "screens/stats_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/gui_gl_test.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"
#include "tests/support/test_sounds.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/stats_requests.h"

namespace
{

using Zarvoline::SPlayerStats;

// The effects loaded as tones and the ones played() stops again. A screen effect missing here
// would not be silenced between checks and would show up in the next one.
const char* const EFFECTS[] = {"click", "beep", "2beep", "newlevel", "newworld", "bling"};

// A thumbnail's colour by level number, so that each reads back as its own.
zvtest::Rgba shotColour(unsigned number)
{
    // Level 1 gives (20, 200, 235). From level 13 on the casts wrap, 260 becoming 4, but 20 * n
    // modulo 256 first repeats after 64 levels, so neighbouring levels stay distinct.
    return zvtest::Rgba{static_cast<Uint8>(20 * number), 200, static_cast<Uint8>(255 - 20 * number), 255};
}

// Takes the level's number counted from 1, while the record and the cells count from 0: level
// index 8 is fase009.xml. Characters 4 to 6 are the three digits that callers cut out for
// thumbnails and captions.
std::string levelFile(unsigned number)
{
    // Room for seven digits with the prefix, the extension and the closing zero.
    char name[16];
    std::snprintf(name, sizeof name, "fase%03u.xml", number);
    return name;
}

// A record with levels solved: {index, wins, best}.
SPlayerStats record(std::initializer_list<std::vector<unsigned>> levels)
{
    // The first value of an entry is an index from 0, and both index and wins must be present;
    // only the best score may be left out and then counts as 0.
    SPlayerStats stats;
    for (const std::vector<unsigned>& level : levels) {
        stats.levels[level[0]].num_success = level[1];
        stats.levels[level[0]].best = level.size() > 2 ? level[2] : 0;
    }
    // The totals follow from the levels: bests of 70 and 30 give a current_score of 100. Without
    // this call the record would hold wins but neither score nor unlocked levels.
    stats.updateScore();
    return stats;
}

// Stands in for the loading screen, which waiting needs.
class CIdleState : public IGameState
{
public:
    // Does nothing and never asks to leave, so the manager can sit in its waiting state without
    // loading or drawing.
    void loadResources() override {}
    void unloadResources() override {}
    void start() override {}
    bool run(unsigned int) override { return true; }
    void paint(SDL_Surface*) override {}
    void drawGL() override {}
    void stop() override {}
};

// Puts the key in SDL's queue, where the next run() of a screen finds it. A failed push ends only
// this helper, as ASSERT_EQ returns from the function it stands in, and the caller goes on.
void pushEscape()
{
    SDL_Event escape = {};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(0, SDL_PushEvent(&escape));
}

// The shipped player and statistics screens over a temporary home holding
// the levels fase001.xml to fase<levels>.xml with their thumbnails; the game's
// data without its levels (GUI files, images, Spanish texts) is mounted behind it.
class PlayerScreenTest : public zvtest::GLTest
{
protected:
    // The program-wide state comes first, as an earlier test may have left widgets, animations or
    // cached files behind. The data folders are mounted next, since language, GUI files and images
    // are looked up in them.
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        zvtest::resetWidgetStatics();
        anims->deleteAll();
        CResourceLoader::clearCache();
        // Not the game's own levels: the tests write theirs.
        for (const std::string folder : {"gui", "imagenes", "lang", "fuentes", "backgrounds"})
            ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data/" + folder).c_str(), 1,
                                                                folder.c_str()));
        // Has to follow the mounting of the lang folder above, otherwise the captions compared in
        // the tests would have no texts to come from.
        CLangManager::getInstance()->setupLanguage();
        sound = std::make_unique<CNoSilence>();
        // The tones are written under the temporary home, so they vanish with it.
        zvtest::loadToneEffects(*sound, home, std::vector<std::string>(std::begin(EFFECTS), std::end(EFFECTS)));
        store.set<std::string>("homedir", home.path() + "/");
        // A bare pointer to what the fixture owns, which is why the screen has to go before the
        // sound does.
        store.set<CNoSilence*>("sound_pointer", sound.get());
        // A present key with a null link means playing without a host. Leaving the key out is a
        // different case, in which start() throws.
        store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", nullptr);
        CGameStateManager::getInstance()->setWaiting(false);
    }
    // Stops and destroys the screen first, then clears what it may have been using: animations,
    // sound and caches.
    void TearDown() override
    {
        // Null in tests that use just the statistics screen. Tests that end with leave(), or whose
        // start() threw, also come through here, so stop() and unloadResources() have to bear a
        // second call and a visit that never began.
        if (screen != nullptr) {
            screen->stop();
            screen->unloadResources();
        }
        screen.reset();
        anims->deleteAll();
        CGameStateManager::getInstance()->setWaiting(false);
        sound.reset();
        CResourceLoader::clearCache();
        CImageCache::getInstance()->clearCache();
        zvtest::resetWidgetStatics();
    }

    // The levels are an empty world element, as the screens here list them without playing them.
    // Files are added or overwritten but not removed, so a smaller count needs the surplus deleted
    // by the caller.
    void writeLevels(unsigned count, bool thumbnails = true)
    {
        for (unsigned n = 1; n <= count; ++n) {
            home.write("xml/fases/" + levelFile(n), "<world/>");
            if (thumbnails)
                home.write("imagenes/misshots/shot" + levelFile(n).substr(4, 3) + ".png",
                           zvtest::pngBytes(160, 100, shotColour(n)));
        }
    }

    // Loads and starts the screen as the state manager enters it.
    CPlayerScreen& enter()
    {
        // The same object serves all visits of a test. What it remembers between them, such as the
        // current page, is part of what is tested; a new screen for each visit would lose it.
        if (screen == nullptr)
            screen = std::make_unique<CPlayerScreen>();
        screen->loadResources();
        screen->start();
        return *screen;
    }
    // Ends a visit but keeps the object. Widgets fetched before this are not to be used after the
    // next enter(), which loads the GUI again.
    void leave()
    {
        screen->stop();
        screen->unloadResources();
    }

    CWidget* root() { return screen->getRoot(); }
    // A page has two rows of four. Level 13 gives page 13 / 8 = 1, row 13 / 4 % 2 = 1 and column
    // 13 % 4 = 1. A slot without a level yields null.
    CWidget* cell(unsigned level) { return screen->getPages()[level / 8]->getCellWidget(level / 4 % 2, level % 4); }
    // Only for levels that have a file: the null of an empty slot would be followed here.
    CWidget* part(unsigned level, const std::string& name) { return cell(level)->getWidgetRecursive(name); }
    std::string labelText(CWidget* parent, const std::string& name)
    {
        return parent->tryGetWidget<CLabel>(name)->getText();
    }

    // The effects playing now, stopped.
    std::set<std::string> played()
    {
        // A set, so an effect playing on two channels counts once and the order of the channels
        // does not matter.
        std::set<std::string> names;
        for (const auto& channel : CSonido::getPlayingSounds())
            names.insert(channel.second->getName());
        // Silencing them makes the next call report only what started since. Tests also call
        // played() just for this, dropping the result.
        for (const char* effect : EFFECTS)
            sound->buscarSonido(effect)->apagar();
        return names;
    }

    // Declared first, so it is in place before the store reference below is bound and goes only
    // after home, sound and screen have been destroyed.
    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
    zvtest::TempHome home;
    std::unique_ptr<CNoSilence> sound;
    // Last, so that even without TearDown() it would be destroyed before the sound it may point
    // to.
    std::unique_ptr<CPlayerScreen> screen;
};

// Ten levels leave the second page partly filled, which shows both that cells are created per
// level file and that pages exist without any.
TEST_F(PlayerScreenTest, TenLevelsFillTheFirstPageAndTheFirstRowOfTheSecond)
{
    writeLevels(10);
    enter();
    ASSERT_EQ(10u, screen->getLevelFiles().size());
    // Four pages although ten levels need two: the number of pages does not follow the number of
    // files.
    ASSERT_EQ(4u, screen->getPages().size());
    for (unsigned i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        CWidget* button = cell(i);
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(levelFile(i + 1), button->getName());
        // The widget is found under "mission_button" inside its cell, yet its own name is the
        // level file.
        EXPECT_EQ(levelFile(i + 1), button->getWidget("mission_button")->getName());
        const std::string code = levelFile(i + 1).substr(4, 3);
        // The three digits are split after the first: 001 reads "Nivel 0.01" and 010 reads "Nivel
        // 0.10".
        EXPECT_EQ("Nivel " + code.substr(0, 1) + "." + code.substr(1), labelText(button, "mission_name"));
        EXPECT_EQ("/imagenes/misshots/shot" + code + ".png", button->getWidget("mission_shot")->getSprite()->getFile());
    }
    // The last level, index 9, sits in row 0, column 1 of this page. The first slot of the next
    // row and the next slot of the same row must both be empty.
    EXPECT_EQ(nullptr, screen->getPages()[1]->getCellWidget(1, 0));
    EXPECT_EQ(nullptr, screen->getPages()[1]->getCellWidget(0, 2));
    // The cells sit 200 apart from (10, 10) of the page.
    EXPECT_EQ(610, cell(3)->getGeom().x);
    // Index 5 is in the second row: 10 + 220 = 230. Rows are 220 apart, where columns are 200 and
    // index 3 comes to 10 + 3 * 200 = 610.
    EXPECT_EQ(230, cell(5)->getGeom().y);

    // Only the current page and its world show.
    EXPECT_TRUE(screen->getPages()[0]->isVisible());
    EXPECT_FALSE(screen->getPages()[1]->isVisible());
    EXPECT_TRUE(root()->getWidgetRecursive("mundoIMG1")->isVisible());
    EXPECT_FALSE(root()->getWidgetRecursive("mundoIMG2")->isVisible());
    EXPECT_EQ("Mundo 1 · Colinas", labelText(root(), "mundo"));
    EXPECT_EQ("Mundo 1 · Colinas", labelText(root(), "mundosombra"));

    // The ninth level's button: its index goes to the play screen with a
    // copy of the record to compare against on the way back.
    store.set<SPlayerStats>("player_stats", record({{8, 2, 40}}));
    // Calls the handler itself, so it works although this button lies on the page that is not
    // showing. A real click would need the slide first.
    EXPECT_TRUE(part(8, "mission_button")->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    // An index none of the ten levels has, so an 8 can only have come from the store.
    unsigned level = 99;
    ASSERT_TRUE(store.get<unsigned>("num_level", level));
    EXPECT_EQ(8u, level);
    SPlayerStats old;
    ASSERT_TRUE(store.get<SPlayerStats>("old_player_stats", old));
    EXPECT_EQ(2u, old.levels[8].num_success);
    // The click only notes where to go; run() returning false is what ends the screen, and
    // getNext() then names the state to enter.
    EXPECT_FALSE(screen->run(1));
    EXPECT_EQ("IN_GAME", screen->getNext());
}

TEST_F(PlayerScreenTest, AMissingOrBrokenThumbnailLeavesTheStandInWithALogLine)
{
    writeLevels(3);
    // Overwrites the good thumbnail written just before, so the path exists and only decoding
    // fails.
    home.write("imagenes/misshots/shot002.png", "not a png");
    std::remove(home.file("imagenes/misshots/shot003.png").c_str());
    testing::internal::CaptureStderr();
    enter();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("shot002.png not loaded")) << log;
    EXPECT_NE(std::string::npos, log.find("No thumbnail /imagenes/misshots/shot003.png")) << log;
    for (unsigned i : {1u, 2u}) {
        CFrameSprite* shot = part(i, "mission_shot")->getSprite();
        EXPECT_EQ("imagenes/player/shot_vacio.png", shot->getFile()) << i;
        EXPECT_NE(nullptr, shot->getImage()) << i;
    }
    // One bad thumbnail must not spoil the others: the first level keeps its own.
    EXPECT_EQ("/imagenes/misshots/shot001.png", part(0, "mission_shot")->getSprite()->getFile());
}

// Follows the current page through a refused move, a slide, a second visit and a visit with fewer
// levels. Arrows, title and world image have to agree with the page each time.
TEST_F(PlayerScreenTest, PagesSlideOnlyToPagesWithLevelsAndTheLastOneIsKept)
{
    writeLevels(10);
    enter();
    CWidget* left = root()->getWidgetRecursive("boton_izq");
    CWidget* right = root()->getWidgetRecursive("boton_der");
    // An arrow shows only where it leads somewhere.
    const auto arrows = [&] { return std::make_pair(left->isVisible(), right->isVisible()); };
    EXPECT_EQ(std::make_pair(false, true), arrows());
    // A handler that returns false has refused the move. The arrow is hidden here, but the handler
    // must hold the limit by itself, with "2beep" as the sound of refusal.
    EXPECT_FALSE(left->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    EXPECT_EQ(std::set<std::string>{"2beep"}, played());
    EXPECT_EQ(0u, screen->getCurrentPage());

    EXPECT_TRUE(right->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    EXPECT_EQ(std::set<std::string>{"beep"}, played());
    EXPECT_EQ(1u, screen->getCurrentPage());
    EXPECT_EQ(std::make_pair(true, false), arrows());
    EXPECT_EQ("Mundo 2 · Ciudad", labelText(root(), "mundo"));
    EXPECT_FALSE(root()->getWidgetRecursive("mundoIMG1")->isVisible());
    EXPECT_TRUE(root()->getWidgetRecursive("mundoIMG2")->isVisible());
    // After 100 the pages have gone half of the 800 between them, so the slide takes 200 at an
    // even pace. The further 150 runs past its end, where the positions must stop at -800 and 0
    // and the page that left is hidden.
    anims->run(100);
    EXPECT_EQ(-400, screen->getPages()[0]->getGeom().x);
    EXPECT_EQ(400, screen->getPages()[1]->getGeom().x);
    anims->run(150);
    EXPECT_FALSE(screen->getPages()[0]->isVisible());
    EXPECT_EQ(-800, screen->getPages()[0]->getGeom().x);
    EXPECT_TRUE(screen->getPages()[1]->isVisible());
    EXPECT_EQ(0, screen->getPages()[1]->getGeom().x);

    // The third page holds no level: it is never entered.
    EXPECT_FALSE(right->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    EXPECT_EQ(std::set<std::string>{"2beep"}, played());
    EXPECT_EQ(1u, screen->getCurrentPage());

    // Back from a level, the second page shows again.
    leave();
    // Loads the GUI anew, so the arrows are fetched again below instead of using the earlier
    // pointers.
    enter();
    left = root()->getWidgetRecursive("boton_izq");
    right = root()->getWidgetRecursive("boton_der");
    EXPECT_EQ(1u, screen->getCurrentPage());
    EXPECT_EQ(std::make_pair(true, false), arrows());
    EXPECT_TRUE(screen->getPages()[1]->isVisible());
    EXPECT_FALSE(screen->getPages()[0]->isVisible());
    EXPECT_EQ("Mundo 2 · Ciudad", labelText(root(), "mundo"));

    // With fewer levels the page of the last visit may be gone: the first shows.
    leave();
    // Takes away the two levels of the second page. Eight remain, which is exactly one full page,
    // and the remembered page 1 no longer has any.
    for (unsigned n = 9; n <= 10; ++n)
        std::remove(home.file("xml/fases/" + levelFile(n)).c_str());
    enter();
    left = root()->getWidgetRecursive("boton_izq");
    right = root()->getWidgetRecursive("boton_der");
    EXPECT_EQ(0u, screen->getCurrentPage());
    EXPECT_TRUE(screen->getPages()[0]->isVisible());
    EXPECT_EQ(std::make_pair(false, false), arrows()) << "one page";
}

// Twenty levels reach index 19, on the third page. With an empty record only indexes 0 to 11 are
// open, so that page can be entered but all of it is locked.
TEST_F(PlayerScreenTest, ALockedPageSaysSoAndTheLeaveButtonsDropTheOldRecord)
{
    writeLevels(20);
    enter();
    CWidget* right = root()->getWidgetRecursive("boton_der");
    ASSERT_TRUE(right->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    ASSERT_TRUE(right->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    EXPECT_EQ(2u, screen->getCurrentPage());
    EXPECT_TRUE(root()->getWidgetRecursive("boton_izq")->isVisible());
    EXPECT_FALSE(right->isVisible()) << "the last page with levels";
    EXPECT_EQ("Mundo bloqueado", labelText(root(), "mundo"));
    // The locked title goes with no world image at all, not with the image of the world left
    // behind.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(root()->getWidgetRecursive("mundoIMG" + std::to_string(i))->isVisible()) << i;

    struct SLeave {
        const char* button;
        const char* next;
    };
    for (const SLeave& c : {SLeave{"boton_volver", "MAIN_MENU"}, SLeave{"boton_stats", "STATS"}}) {
        SCOPED_TRACE(c.button);
        // Put back in each round, because the button under test removes it.
        store.set<SPlayerStats>("old_player_stats", SPlayerStats());
        // Starting again clears the exit chosen in the round before; otherwise the second button's
        // result could be a leftover of the first.
        screen->start();
        EXPECT_TRUE(root()->getWidgetRecursive(c.button)->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
        EXPECT_EQ(c.next, screen->getNext());
        SPlayerStats old;
        EXPECT_FALSE(store.get<SPlayerStats>("old_player_stats", old));
    }

    // Escape leaves for the main menu too, but keeps the old record.
    store.set<SPlayerStats>("old_player_stats", SPlayerStats());
    screen->start();
    // Queued after start() and read by the run() that follows.
    pushEscape();
    EXPECT_FALSE(screen->run(1));
    EXPECT_EQ("MAIN_MENU", screen->getNext());
    SPlayerStats old;
    EXPECT_TRUE(store.get<SPlayerStats>("old_player_stats", old));
}

// One visit after a level: the record before, the record now, and what the screen has to show and
// play for the difference. The lists cover levels 0 to 15, the first two pages, so changes further
// on show only in the dialog, the sound and the score.
struct SProgressCase {
    const char* what;
    SPlayerStats old;
    SPlayerStats now;
    const char* dialogLabel;            // shown label of the dialog, or null
    std::set<std::string> sounds;       // effects played
    // Frame 0 is one win, 1 is two, 2 is three or four, 3 is five. Levels of the first page have
    // just frame 4, for solved, however many wins they have.
    std::vector<int> medals;            // medal frame of levels 0 to 15, -1 hidden
    // Checked only for levels that are open, as are the flashes.
    std::vector<unsigned> newMarks;     // levels whose "new" marker shows
    std::vector<unsigned> flashes;      // levels whose medal improved
    std::vector<unsigned> openLevels;   // levels 0 to 15 that are open
    // Null in most cases, which therefore leave it out. It decides the dialog's label even when
    // the same visit brings other news.
    const char* refusedLevel = nullptr; // what the play screen left under "refused_level"
};

// Both ends are included: range(12, 15) gives the four levels of group 3. A first above the last
// gives an empty list.
std::vector<unsigned> range(unsigned first, unsigned last)
{
    std::vector<unsigned> out;
    for (unsigned i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// Starts from sixteen hidden medals and sets the frames listed, so an empty list means none.
// Indexes must stay below 16.
std::vector<int> noMedals(std::initializer_list<std::pair<unsigned, int>> set)
{
    std::vector<int> medals(16, -1);
    for (const auto& m : set)
        medals[m.first] = m.second;
    return medals;
}

// Three solved levels in each of the groups from first to last (two in
// the last when onlyTwoInLast).
SPlayerStats threeInGroups(unsigned first, unsigned last, bool onlyTwoInLast = false)
{
    // Group g holds levels 4 * g to 4 * g + 3, so group 2 gets wins in 8, 9 and 10 and its fourth
    // level stays unsolved. With onlyTwoInLast, groups 2 to 7 end at level 29, and level 30 is the
    // one win that separates the two records.
    SPlayerStats stats;
    for (unsigned g = first; g <= last; ++g)
        for (unsigned i = 0; i < (g == last && onlyTwoInLast ? 2u : 3u); ++i)
            stats.levels[4 * g + i].num_success = 1;
    stats.updateScore();
    return stats;
}

// Over the game's 32 levels (groups 0 to 7, four pages).
TEST_F(PlayerScreenTest, ProgressShowsMedalsAndAnnouncesWhatIsNew)
{
    writeLevels(32);
    // The records come in pairs that differ by a single win: level 10 for group 2, level 14 for
    // group 3.
    const SPlayerStats twoOfGroup2 = record({{8, 1, 30}, {9, 1, 20}});
    const SPlayerStats threeOfGroup2 = record({{8, 1, 30}, {9, 1, 20}, {10, 1, 50}});
    const SPlayerStats threeOfGroup3 =
        record({{8, 1, 30}, {9, 1, 20}, {10, 1, 50}, {12, 1, 10}, {13, 1, 10}, {14, 1, 5}});
    const SPlayerStats twoOfGroup3 = record({{8, 1, 30}, {9, 1, 20}, {10, 1, 50}, {12, 1, 10}, {13, 1, 10}});
    // Groups 0 to 2 are open from the start, and three wins in a group open the next. Group 3 is
    // still on the second page and is announced as new levels, while group 4 begins the third page
    // and is announced as a new world. One effect plays per visit: opening something takes the
    // place of the "bling" of a better medal.
    const std::vector<SProgressCase> cases = {
        {"a new player", SPlayerStats(), SPlayerStats(), nullptr, {}, noMedals({}), {}, {}, range(0, 11)},
        {"the third win of group 2 opens group 3",
         twoOfGroup2,
         threeOfGroup2,
         "new_level_lbl",
         {"newlevel"},
         noMedals({{8, 0}, {9, 0}, {10, 0}}),
         range(12, 15),
         {10},
         range(0, 15)},
        {"the third win of group 3 opens a new world",
         twoOfGroup3,
         threeOfGroup3,
         "new_world_lbl",
         {"newworld"},
         noMedals({{8, 0}, {9, 0}, {10, 0}, {12, 0}, {13, 0}, {14, 0}}),
         {},
         {14},
         range(0, 15)},
        // The record opens group 8 (unlocked_levels 24), which holds no level.
        {"the third win of the last group announces no world",
         threeInGroups(2, 7, true),
         threeInGroups(2, 7),
         nullptr,
         {"bling"},
         noMedals({{8, 0}, {9, 0}, {10, 0}, {12, 0}, {13, 0}, {14, 0}}),
         {},
         {},
         range(0, 15)},
        {"a level the play screen refused",
         SPlayerStats(),
         SPlayerStats(),
         "nivel_rechazado",
         {},
         noMedals({}),
         {},
         {},
         range(0, 11),
         "fase003.xml"},
        {"a level refused while its win opened group 3",
         twoOfGroup2,
         threeOfGroup2,
         "nivel_rechazado",
         {"newlevel"},
         noMedals({{8, 0}, {9, 0}, {10, 0}}),
         range(12, 15),
         {10},
         range(0, 15),
         "fase010.xml"},
        {"a second win of level 9",
         record({{9, 1, 20}}),
         record({{9, 2, 25}}),
         nullptr,
         {"bling"},
         noMedals({{9, 1}}),
         {},
         {9},
         range(0, 11)},
        {"a fourth win keeps the gold",
         record({{9, 3, 20}}),
         record({{9, 4, 20}}),
         nullptr,
         {},
         noMedals({{9, 2}}),
         {},
         {},
         range(0, 11)},
        {"five wins give platinum",
         record({{9, 4}}),
         record({{9, 5}}),
         nullptr,
         {"bling"},
         noMedals({{9, 3}}),
         {},
         {9},
         range(0, 11)},
        {"a first-page level solved",
         SPlayerStats(),
         record({{3, 1, 0}}),
         nullptr,
         {"bling"},
         noMedals({{3, 4}}),
         {},
         {3},
         range(0, 11)},
        {"a first-page level solved again",
         record({{3, 1}}),
         record({{3, 2}}),
         nullptr,
         {},
         noMedals({{3, 4}}),
         {},
         {},
         range(0, 11)},
    };
    // Only receives the value in the check that the key is gone.
    std::string refused;
    for (const SProgressCase& c : cases) {
        SCOPED_TRACE(c.what);
        store.set<SPlayerStats>("player_stats", c.now);
        store.set<SPlayerStats>("old_player_stats", c.old);
        // The cases without a refused level rely on the visit before having removed the key; one
        // left behind would change the dialog of the next case.
        if (c.refusedLevel != nullptr)
            store.set<std::string>("refused_level", c.refusedLevel);
        // Silences what the previous case left playing, so the check after enter() sees this
        // visit's effects alone.
        played();
        enter();
        EXPECT_EQ(c.sounds, played());
        const bool dialog = c.dialogLabel != nullptr;
        EXPECT_EQ(dialog, root()->getWidget("dialogo_info")->isVisible());
        EXPECT_EQ(dialog, root()->getWidget("overlay_info")->isVisible());
        // At most one of the three labels shows. Testing dialog first also keeps the null
        // dialogLabel out of the string comparison.
        for (const char* label : {"new_level_lbl", "new_world_lbl", "nivel_rechazado"})
            EXPECT_EQ(dialog && std::string(label) == c.dialogLabel, root()->getWidgetRecursive(label)->isVisible())
                << label;
        // The congratulation goes with everything but a refusal. Its own flag stays set while the
        // dialog around it is hidden, so this holds for the cases without news too.
        EXPECT_EQ(c.refusedLevel == nullptr, root()->getWidgetRecursive("enhorabuena")->isVisible());
        // Told once.
        EXPECT_FALSE(store.get<std::string>("refused_level", refused));
        // Covers two pages of which only one shows, so isVisible() here tells a widget's own state
        // and not whether it can be seen on screen.
        for (unsigned i = 0; i < 16; ++i) {
            SCOPED_TRACE("level " + std::to_string(i));
            const bool open = std::find(c.openLevels.begin(), c.openLevels.end(), i) != c.openLevels.end();
            // Thumbnail and button hide together on a locked level; the medal is checked apart
            // from them.
            EXPECT_EQ(open, part(i, "mission_button")->isVisible());
            EXPECT_EQ(open, part(i, "mission_shot")->isVisible());
            CWidget* medal = part(i, "medalla");
            EXPECT_EQ(c.medals[i] >= 0, medal->isVisible());
            if (c.medals[i] >= 0) {
                EXPECT_EQ(static_cast<unsigned>(c.medals[i]), medal->getCurrentFrame());
            }
            if (!open)
                continue;
            const bool isNew = std::find(c.newMarks.begin(), c.newMarks.end(), i) != c.newMarks.end();
            EXPECT_EQ(isNew, part(i, "newmission")->isVisible());
            const bool flash = std::find(c.flashes.begin(), c.flashes.end(), i) != c.flashes.end();
            EXPECT_EQ(flash, part(i, "destello")->isVisible());
            // A best of 0 leaves the text empty instead of showing "0". The first page keeps score
            // and caption hidden, whatever the record holds.
            const unsigned best = c.now.levels[i].best;
            EXPECT_EQ(best == 0 ? "" : std::to_string(best), labelText(cell(i), "puntuacionVar"));
            EXPECT_EQ(i >= 8, part(i, "puntuacionVar")->isVisible());
            EXPECT_EQ(i >= 8, part(i, "puntuacionLabel")->isVisible());
        }
        EXPECT_EQ(std::to_string(c.now.current_score), labelText(root(), "puntuacionValue"));
        // The link is null in these cases, so no player's name is known.
        EXPECT_EQ("Anonymous", labelText(root(), "playerValue"));
        // The OK button closes the dialog.
        EXPECT_TRUE(root()->getWidgetRecursive("boton_aceptar")->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
        // The button is clicked in the cases without a dialog as well, where it must answer and
        // leave things closed.
        EXPECT_FALSE(root()->getWidget("dialogo_info")->isVisible());
        EXPECT_FALSE(root()->getWidget("overlay_info")->isVisible());
        leave();
    }
}

// A second win of level 9 changes its medal from frame 0 to 1, which starts the drop and the
// flash.
TEST_F(PlayerScreenTest, AnImprovedMedalDropsInAndItsFlashTurnsAndFades)
{
    writeLevels(10);
    store.set<SPlayerStats>("player_stats", record({{9, 2}}));
    store.set<SPlayerStats>("old_player_stats", record({{9, 1}}));
    enter();
    CWidget* medal = part(9, "medalla");
    CWidget* flash = part(9, "destello");
    anims->run(300);
    EXPECT_EQ(121u, medal->getGeom().y); // 100 + 42 * 300 / 600
    // Half of the 600 has passed: 255 * 300 / 600 is 127.5, cut to 127.
    EXPECT_EQ(127, medal->getAlpha());
    // The flash fades more slowly: 191 fits 1200 at an even pace, as 255 * 900 / 1200 is 191.25.
    EXPECT_EQ(191, flash->getAlpha());
    // Brings the total to 1300, past the end of both animations, where the values have to stay at
    // their targets.
    anims->run(1000);
    EXPECT_EQ(142u, medal->getGeom().y);
    EXPECT_EQ(255, medal->getAlpha());
    EXPECT_EQ(0, flash->getAlpha());
}

// Enters the screen four times, erasing the stored record before the second and third visit so
// that the file is read, and keeping it before the fourth.
TEST_F(PlayerScreenTest, TheRecordComesFromStatsXmlAndMissingValuesReadAsZero)
{
    writeLevels(10);
    // Without the file: a new player, nothing stored but the default.
    enter();
    SPlayerStats stats;
    ASSERT_TRUE(store.get<SPlayerStats>("player_stats", stats));
    EXPECT_EQ(0u, stats.current_score);
    // Something other than null to start from, so that the null found below must have been stored
    // by the screen.
    const KSStatsClient::CPlayerInfo someone;
    const KSStatsClient::CPlayerInfo* player = &someone;
    ASSERT_TRUE(store.get<const KSStatsClient::CPlayerInfo*>("player_info", player));
    EXPECT_EQ(nullptr, player);
    leave();

    // A file written by the game.
    store.erase("player_stats");
    // Bests of 70 and 30 make the 100 expected below, and three wins of level 8 its gold frame 2.
    SPlayerStats saved = record({{8, 3, 70}, {9, 1, 30}});
    saved.num_games = 6;
    ASSERT_TRUE(Zarvoline::PlayerStatsFile::write(saved));
    enter();
    ASSERT_TRUE(store.get<SPlayerStats>("player_stats", stats));
    EXPECT_EQ(6u, stats.num_games);
    EXPECT_EQ(100u, stats.current_score);
    EXPECT_EQ("100", labelText(root(), "puntuacionValue"));
    EXPECT_EQ(2u, part(8, "medalla")->getCurrentFrame());
    leave();

    // A file lacking most keys: what is missing reads as 0.
    store.erase("player_stats");
    KSStatsClient::CScore partial;
    partial.push_back(KSStatsClient::CValue("", 4, 0.0, KSStatsClient::CIndicator("num_games")));
    // Keys count levels from 1: current_score_10 is levels[9], shown in cell 9.
    partial.push_back(KSStatsClient::CValue("", 55, 0.0, KSStatsClient::CIndicator("current_score_10")));
    partial.push_back(KSStatsClient::CValue("", 1, 0.0, KSStatsClient::CIndicator("num_success_10")));
    home.write("stats.xml", partial.toXmlString());
    // Captured only to keep it out of the test's output; nothing is asked of the text.
    testing::internal::CaptureStderr();
    enter();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store.get<SPlayerStats>("player_stats", stats));
    EXPECT_EQ(4u, stats.num_games);
    EXPECT_EQ(0u, stats.total_time);
    // The file has no total, yet it is not 0: it is worked out again from the levels' bests.
    EXPECT_EQ(55u, stats.current_score);
    EXPECT_EQ("55", labelText(cell(9), "puntuacionVar"));

    // A record in the store is used as it is: the file is not read again.
    leave();
    // Would lose the 55 if the file were read on this visit.
    home.write("stats.xml", "garbage");
    enter();
    EXPECT_EQ("55", labelText(root(), "puntuacionValue"));
}

// Takes one profile from request to display. The screen shows an empty record while it waits,
// replaces it when the answer comes, and asks again on no later visit.
TEST_F(PlayerScreenTest, WithAHostTheProfileIsRequestedOnceAndItsAnswerShown)
{
    writeLevels(10);
    KSStatsClient::CPlayerInfo player("ann", "Ann", "ann@x", "", "");
    KSStatsClient::CWebMinigame minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc",
                                         "zarvoline.xml", "h", 1, "", "", 0);
    KSStatsClient::CMGServerIface link(&player, &minigame);
    store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", &link);
    CGameStateManager* states = CGameStateManager::getInstance();
    // Has to be set before enter(), which puts the manager into waiting as soon as the request is
    // queued.
    states->setWaitingState(new CIdleState());

    enter();
    ASSERT_TRUE(link.hasNextRequest());
    // The request taken from the link is the caller's to free.
    std::unique_ptr<KSStatsClient::CServerRequest> request(link.getNextRequest());
    EXPECT_EQ(KSStatsClient::CProtocol::ERM_GET_MINIGAME_PROFILE, request->getRemoteMethod());
    // The request carries the hash given to the minigame above, which is what ties it to this
    // game.
    EXPECT_TRUE(request->testMinigameDllHash("abc"));
    EXPECT_TRUE(states->isWaiting());
    EXPECT_EQ("Ann", labelText(root(), "playerValue"));
    EXPECT_EQ("0", labelText(root(), "puntuacionValue"));
    SPlayerStats stats;
    EXPECT_TRUE(store.get<SPlayerStats>("player_stats", stats));

    // The answer, partial: shown without news although the old record differs.
    store.set<SPlayerStats>("old_player_stats", SPlayerStats());
    // Drops the effects of entering, so that the empty set expected later speaks of the profile
    // alone.
    played();
    KSStatsClient::CScore profile;
    for (const char* key : {"current_score", "total_time", "num_games"})
        profile.push_back(KSStatsClient::CValue("", 1, 0.0, KSStatsClient::CIndicator(key)));
    // Levels 8, 9 and 10 are three of group 2. Against the empty old record they would open group
    // 3, flash three medals and play an effect, so silence proves that a profile is not compared.
    for (unsigned k : {9u, 10u, 11u}) {
        profile.push_back(
            KSStatsClient::CValue("", 40, 0.0, KSStatsClient::CIndicator("current_score_" + std::to_string(k))));
        profile.push_back(
            KSStatsClient::CValue("", 2, 0.0, KSStatsClient::CIndicator("num_success_" + std::to_string(k))));
    }
    testing::internal::CaptureStderr();
    screen->setMinigameProfile(profile);
    testing::internal::GetCapturedStderr();
    // Three bests of 40. The profile's own current_score of 1 is not taken over.
    EXPECT_EQ("120", labelText(root(), "puntuacionValue"));
    // Two wins give frame 1, with the medal in place and no flash.
    EXPECT_EQ(1u, part(8, "medalla")->getCurrentFrame());
    EXPECT_TRUE(part(8, "medalla")->isVisible());
    EXPECT_FALSE(part(8, "destello")->isVisible());
    EXPECT_FALSE(root()->getWidget("dialogo_info")->isVisible());
    EXPECT_EQ(std::set<std::string>{}, played());
    SPlayerStats old;
    EXPECT_FALSE(store.get<SPlayerStats>("old_player_stats", old));
    // Ends the wait by hand, so that the check after the next enter() can only be true of that
    // visit.
    states->setWaiting(false);

    // Later visits ask nothing.
    leave();
    enter();
    EXPECT_FALSE(link.hasNextRequest());
    EXPECT_FALSE(states->isWaiting());
    EXPECT_EQ("120", labelText(root(), "puntuacionValue"));

    // A host record without this minigame cannot key a request: no wait.
    leave();
    // Without a stored record the screen would want to ask again, so the missing minigame is what
    // holds the request back.
    store.erase("player_stats");
    KSStatsClient::CMGServerIface unkeyed(&player, nullptr);
    store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", &unkeyed);
    testing::internal::CaptureStderr();
    enter();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(unkeyed.hasNextRequest());
    EXPECT_FALSE(states->isWaiting());
}

// A record already known is shown for the player of the current link: a
// player kept from an earlier link may be gone (a host that runs the game
// again, a session after a hosted one).
TEST_F(PlayerScreenTest, ThePlayerShownIsTheCurrentLinksOnEveryVisit)
{
    // One level file is enough: the total comes from the record, whose level 8 has no cell here.
    writeLevels(1);
    KSStatsClient::CPlayerInfo ann("ann", "Ann", "ann@x", "", "");
    KSStatsClient::CPlayerInfo bob("bob", "Bob", "bob@x", "", "");
    KSStatsClient::CMGServerIface annLink(&ann, nullptr);
    KSStatsClient::CMGServerIface bobLink(&bob, nullptr);
    store.set<SPlayerStats>("player_stats", record({{8, 1, 30}}));
    // Together with the stored record this makes each visit one that asks the link for nothing.
    store.set<bool>(Zarvoline::StatsRequests::PROFILE_ARRIVED_KEY, true);
    // Each row changes the link between two visits of the same screen, the last one to no link at
    // all, where both the stored player and the name must fall back.
    const struct {
        KSStatsClient::CMGServerIface* link;
        const KSStatsClient::CPlayerInfo* player;
        const char* shown;
    } visits[] = {{&annLink, &ann, "Ann"}, {&bobLink, &bob, "Bob"}, {nullptr, nullptr, "Anonymous"}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.shown);
        store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", v.link);
        enter();
        // Starts as Ann, so on the second and third visit an unchanged pointer would be seen as
        // wrong.
        const KSStatsClient::CPlayerInfo* stored = &ann;
        ASSERT_TRUE(store.get<const KSStatsClient::CPlayerInfo*>("player_info", stored));
        EXPECT_EQ(v.player, stored);
        EXPECT_EQ(v.shown, labelText(root(), "playerValue"));
        EXPECT_EQ("30", labelText(root(), "puntuacionValue"));
        leave();
    }
    EXPECT_FALSE(annLink.hasNextRequest());
    EXPECT_FALSE(bobLink.hasNextRequest());
}

// A missing key is an error of the program's set-up, unlike the null link, which means playing
// alone.
TEST_F(PlayerScreenTest, WithoutTheServerKeyTheStatisticsCannotBeObtained)
{
    writeLevels(1);
    store.erase("mg_server_iface");
    // Built by hand, as enter() would let the exception out of the test. Loading needs no link;
    // only start() asks for it.
    screen = std::make_unique<CPlayerScreen>();
    screen->loadResources();
    try {
        screen->start();
        // Reached only if start() returned; it marks the failure without leaving the block.
        ADD_FAILURE() << "nothing thrown";
    } catch (const CException& e) {
        EXPECT_EQ(-1, e.obtenerCodigo());
        EXPECT_STREQ("CInGameScreen::sendStats Could not get server interface\n", e.obtenerDescripcion());
    }
}

} // namespace

namespace
{

// Colours expected at single points inside the drawn images, compared with a tolerance of 8.
const zvtest::Rgba k_padlock = {0x9a, 0xa6, 0xb4, 255};
const zvtest::Rgba k_gold = {0xff, 0xc9, 0x3c, 255};
const zvtest::Rgba k_solvedGreen = {0x2e, 0xa4, 0x4f, 255};
const zvtest::Rgba k_clockFace = {0xbf, 0xe3, 0xff, 255};

// A cell's top-left on screen: the pages lie at (112, 204), their cells 200
// by 220 apart from (10, 10).
int cellX(unsigned level)
{
    // The page's 112 plus the cell margin of 10. Level 9 is in column 1, at 122 + 200 = 322. Valid
    // only while the level's page is at rest, as a slide moves the cells.
    return 122 + 200 * static_cast<int>(level % 4);
}
int cellY(unsigned level)
{
    // Rows repeat on each page: level 5 is in row 1, at 214 + 220 = 434, and level 9 is back in
    // row 0, at 214.
    return 214 + 220 * static_cast<int>(level / 4 % 2);
}

// Checks by pixel what the other tests read from widgets: that the images loaded are drawn, in the
// right cell and on top.
TEST_F(PlayerScreenTest, OnScreenThumbnailsMedalsAndPadlocksShowWhereTheyBelong)
{
    writeLevels(16);
    store.set<SPlayerStats>("player_stats", record({{5, 1}, {9, 3, 70}}));
    enter();
    // A thumbnail in the middle of its window, the check of a solved
    // first-page level in its medal's corner.
    EXPECT_TRUE(zvtest::near(shotColour(1), zvtest::drawnAt(*root(), cellX(0) + 90, cellY(0) + 82), 2))
        << zvtest::drawnAt(*root(), 212, 296);
    // Cells count from 0 and thumbnails from 1, so cell 6 shows the colour of level file 7.
    EXPECT_TRUE(zvtest::near(shotColour(7), zvtest::drawnAt(*root(), cellX(6) + 90, cellY(6) + 82), 2));
    EXPECT_TRUE(zvtest::near(k_solvedGreen, zvtest::drawnAt(*root(), cellX(5) + 132, cellY(5) + 168), 8))
        << zvtest::drawnAt(*root(), cellX(5) + 132, cellY(5) + 168);

    // The second page after its slide: level 9's gold medal and the padlocks
    // of group 3.
    ASSERT_TRUE(root()->getWidgetRecursive("boton_der")->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    // Longer than the slide, so the second page rests at its place and the cell positions hold.
    anims->run(250);
    EXPECT_TRUE(zvtest::near(k_gold, zvtest::drawnAt(*root(), cellX(9) + 134, cellY(9) + 174), 8))
        << zvtest::drawnAt(*root(), cellX(9) + 134, cellY(9) + 174);
    // The first and last level of group 3, still locked because group 2 has a single win.
    for (unsigned level : {12u, 15u})
        EXPECT_TRUE(zvtest::near(k_padlock, zvtest::drawnAt(*root(), cellX(level) + 80, cellY(level) + 99), 8))
            << level << " " << zvtest::drawnAt(*root(), cellX(level) + 80, cellY(level) + 99);
    EXPECT_TRUE(zvtest::near(shotColour(9), zvtest::drawnAt(*root(), cellX(8) + 90, cellY(8) + 82), 2));
}

// Uses the same home, store and sound for the statistics screen. This member outlives TearDown(),
// which knows nothing of it, so the tests stop and unload the screen themselves.
class StatsScreenTest : public PlayerScreenTest
{
protected:
    std::unique_ptr<CStatsScreen> stats;
};

TEST(CStatsScreen, TimeTextInHoursMinutesAndSeconds)
{
    // Hours do not turn into days: 90061 is 25 * 3600 + 60 + 1. Numbers are not padded, and the
    // line break at the end is part of the text.
    const std::pair<unsigned, const char*> cases[] = {
        {0, "0 h : 0 m : 0 s\n"},    {3599, "0 h : 59 m : 59 s\n"}, {3600, "1 h : 0 m : 0 s\n"},
        {3725, "1 h : 2 m : 5 s\n"}, {90061, "25 h : 1 m : 1 s\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, CStatsScreen::timeText(c.first)) << c.first;
}

TEST_F(StatsScreenTest, ShowsTheFiveFiguresOfTheRecordAndLeavesForThePlayer)
{
    EXPECT_EQ(0, LevelProgress::medalPoints(SPlayerStats()));
    // The first page counts nothing; then 1, 2, 3, 3, 4 and 4 points.
    SPlayerStats record = ::record({{0, 9}, {7, 5}, {8, 1}, {9, 2}, {10, 3}, {11, 4}, {12, 5}, {39, 7}});
    record.num_games = 12;
    record.total_time = 3725;
    EXPECT_EQ(17, LevelProgress::medalPoints(record));

    // The screen needs the level files to limit its count of opened levels, but draws no
    // thumbnails.
    writeLevels(SPlayerStats::NUM_LEVELS, false);
    stats = std::make_unique<CStatsScreen>();
    stats->loadResources();
    // Unlike the player screen, this one makes no default record: without one in the store start()
    // throws. The same object must still start properly once the record is there.
    try {
        stats->start();
        ADD_FAILURE() << "nothing thrown";
    } catch (const CException& e) {
        EXPECT_EQ(-1, e.obtenerCodigo());
        EXPECT_STREQ("CInGameScreen::sendStats Could not get player stats! \n", e.obtenerDescripcion());
    }

    store.set<SPlayerStats>("player_stats", record);
    stats->start();
    CWidget* root = stats->getRoot();
    const std::string expected[] = {"12", "1 h : 2 m : 5 s\n", "17", "28", std::to_string(record.current_score)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], root->tryGetWidget<CLabel>("stat" + std::to_string(i + 1) + "Value")->getText()) << i;

    // Cleared first, so the pixel read back comes from this drawing.
    zvtest::GLWindow::clear();
    root->draw();
    EXPECT_TRUE(zvtest::near(k_clockFace, zvtest::GLWindow::readPixel(192 + 40, 150 + 146), 8))
        << zvtest::GLWindow::readPixel(232, 296);

    // A ranking changes nothing; the back button and escape lead to "PLAYER".
    stats->setRanking(KSStatsClient::CRanking());
    EXPECT_EQ("12", root->tryGetWidget<CLabel>("stat1Value")->getText());
    EXPECT_TRUE(root->getWidgetRecursive("boton_volver")->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
    EXPECT_FALSE(stats->run(1));
    EXPECT_EQ("PLAYER", stats->getNext());
    // A new start forgets the exit chosen before and goes back to "GAME_END", so the "PLAYER"
    // below is due to Escape.
    stats->start();
    EXPECT_EQ("GAME_END", stats->getNext());
    pushEscape();
    EXPECT_FALSE(stats->run(1));
    EXPECT_EQ("PLAYER", stats->getNext());
    stats->stop();
    stats->unloadResources();
}

// The record counts groups up to the tenth whatever the game holds; the
// screen shows no more opened levels than the level list has beyond the
// twelve always open.
TEST_F(StatsScreenTest, OpenedLevelsAreNoMoreThanTheLevelsThatExist)
{
    // The record counts four levels for each group with three wins: groups 2 to 7 give 6 * 4 = 24.
    // The screen shows the smaller of that and the level files less twelve: of 32 files, 20.
    const struct {
        const char* what;
        unsigned levels;
        SPlayerStats record;
        unsigned recorded; // unlocked_levels, as stored and sent
        const char* shown;
    } cases[] = {
        {"a new player", 32, SPlayerStats(), 0, "0"},
        {"three of group 2", 32, threeInGroups(2, 2), 4, "4"},
        {"two of the last group", 32, threeInGroups(2, 7, true), 20, "20"},
        {"three of the last group", 32, threeInGroups(2, 7), 24, "20"},
        {"three of group 9 of 40", 40, threeInGroups(2, 9), 32, "28"},
        {"no level beyond the twelve", 12, threeInGroups(2, 2), 4, "0"},
    };
    // Loaded once and started for each case, so the number of levels has to be counted again in
    // start().
    stats = std::make_unique<CStatsScreen>();
    stats->loadResources();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing does not remove files: going from 40 levels to 12 would otherwise leave 40 in
        // place.
        std::filesystem::remove_all(home.file("xml/fases"));
        writeLevels(c.levels, false);
        EXPECT_EQ(c.recorded, c.record.unlocked_levels);
        store.set<SPlayerStats>("player_stats", c.record);
        stats->start();
        EXPECT_EQ(c.shown, stats->getRoot()->tryGetWidget<CLabel>("stat4Value")->getText());
        // The limit is for display only; the stored record has to keep the full count.
        SPlayerStats kept;
        ASSERT_TRUE(store.get<SPlayerStats>("player_stats", kept));
        EXPECT_EQ(c.recorded, kept.unlocked_levels);
        stats->stop();
    }
    stats->unloadResources();
}

// Each caption fits its row in both languages, and the open levels' one
// says that it counts those beyond the twelve always open (unlocked_levels).
TEST_F(StatsScreenTest, CaptionsFitTheirRowsAndSayWhatTheyCount)
{
    const zvtest::TestFont font(home, "dejavusans-20", 20);
    ASSERT_TRUE(font.ok());
    for (const char* iso : {"es", "en"}) {
        SCOPED_TRACE(iso);
        // Before loadResources(), as the labels take their texts when the GUI is loaded.
        CLangManager::getInstance()->setLanguageByIso(iso);
        // If the language were not found, the loop could check the same captions twice and still
        // pass.
        ASSERT_EQ(iso, CLangManager::getInstance()->getLanguageIso());
        stats = std::make_unique<CStatsScreen>();
        stats->loadResources();
        for (int i = 1; i <= 5; ++i) {
            const CLabel* caption = stats->getRoot()->tryGetWidget<CLabel>("stat" + std::to_string(i) + "Label");
            // Measured in the font at size 20, against the width the label has in its row.
            EXPECT_LE(font.width(caption->getText()), caption->getGeom().w) << caption->getText();
        }
        const std::string open = stats->getRoot()->tryGetWidget<CLabel>("stat4Label")->getText();
        EXPECT_NE(std::string::npos, open.find("12")) << open;
        stats->unloadResources();
    }
}

// A record that could not be saved is said where the player looks: on the
// player and statistics screens, in either language, as long as it lasts,
// also when that changes during the visit; with a host, about the server.
TEST_F(StatsScreenTest, BothScreensSayWhileTheProgressIsNotSaved)
{
    // Goes through both screens, with and without a host, in both languages and with the flag
    // either way.
    writeLevels(1);
    const zvtest::TestFont font(home, "dejavusans-16", 16);
    ASSERT_TRUE(font.ok());
    KSStatsClient::CMGServerIface link(nullptr, nullptr);
    store.set<SPlayerStats>("player_stats", SPlayerStats());
    // Keeps the player screen from asking for a profile and waiting when the link is set.
    store.set<bool>(Zarvoline::StatsRequests::PROFILE_ARRIVED_KEY, true);
    stats = std::make_unique<CStatsScreen>();
    screen = std::make_unique<CPlayerScreen>();
    // Both are reached through their common base, which holds the name of the notice, so one loop
    // can check them alike.
    for (CMenuScreen* shown : {static_cast<CMenuScreen*>(screen.get()), static_cast<CMenuScreen*>(stats.get())}) {
        for (bool hosted : {false, true}) {
            // The wording depends on whether a link is stored, not on who is playing: this link
            // has neither player nor minigame.
            store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", hosted ? &link : nullptr);
            for (const char* iso : {"es", "en"}) {
                CLangManager::getInstance()->setLanguageByIso(iso);
                shown->loadResources();
                for (bool unsaved : {true, false}) {
                    SCOPED_TRACE(std::string(iso) + (hosted ? " hosted" : " alone") +
                                 (unsaved ? " unsaved" : " saved"));
                    // The state at the start of the visit. It is turned round further down, and
                    // run() alone has to bring the notice up or take it away.
                    store.set<bool>(Zarvoline::PlayerStatsFile::UNSAVED_KEY, unsaved);
                    shown->start();
                    const CLabel* notice = shown->getRoot()->tryGetWidget<CLabel>(CMenuScreen::UNSAVED_NOTICE);
                    EXPECT_EQ(unsaved, notice->isVisible());
                    // Compared whether the notice shows or not: the text must be right already
                    // when it appears during the visit.
                    EXPECT_EQ(CLangManager::getInstance()->getText(hosted ? "LBL_STATS_UNSENT" : "LBL_STATS_UNSAVED"),
                              notice->getText());
                    // Only the notice for playing alone names the file, since with a host the
                    // record goes to the server.
                    EXPECT_EQ(!hosted, notice->getText().find("stats.xml") != std::string::npos);
                    EXPECT_LE(font.width(notice->getText()), notice->getGeom().w) << notice->getText();
                    store.set<bool>(Zarvoline::PlayerStatsFile::UNSAVED_KEY, !unsaved);
                    EXPECT_TRUE(shown->run(16));
                    EXPECT_EQ(!unsaved, notice->isVisible());
                    // Stopped but not unloaded, so the second round starts again on the same
                    // widgets.
                    shown->stop();
                }
                shown->unloadResources();
            }
        }
    }
    // The language manager outlives the test, and others here compare Spanish texts.
    CLangManager::getInstance()->setLanguageByIso("es");
}

} // namespace
