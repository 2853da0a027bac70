/*
 * Opens the shipped play screen in a GL window on small generated levels and checks a visit from
 * the start dialog to leaving. A test puts its inputs into the shared data store and the temporary
 * home first, then enters a level, since the screen picks them up on entering. Runs are not ridden
 * to their end: playAndEnd starts one, sets the world's result by hand and runs one more frame, in
 * which the screen reacts. Most steps call the screen's handlers directly with a made-up click,
 * while the erase-all test pushes SDL events through whole frames. Results are read back from
 * widgets, the stored player record, the files in the home and the requests queued for the host.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/mouse_state.h"
#include "gui/progress_bar.h"
#include "gui/resource_loader.h"
#include "gui/text.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "media/no_silence.h"
#include "media/sonido.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/web_minigame.h"
#include "platform/ksstatsclient/xml_rpc_values.h"
#include "play/game_toolbar.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/play_screen_env.h"
#include "tests/support/program_store.h"
#include "tests/support/solution_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_sounds.h"
#include "tests/support/track_points.h"
#include "tests/support/wire_values.h"
#include "tests/support/world_text.h"
#include "world/passenger.h"
#include "world/track.h"
#include "world/triskelion.h"
#include "world/world.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/resource_loader.h"
#include "worldfiles/stats_requests.h"

using Zarvoline::CWorld;
using Zarvoline::SPlayerStats;

namespace
{

const char* const EFFECTS[] = {"beep", "2beep", "newworld", "fail", "happy", "woosh", "click"};
// Enough files for the highest level index the tests enter, 39.
const unsigned LEVELS = 40;

// Levels count from 0 and are padded to three digits: 4 gives "fase004.xml", 39 gives
// "fase039.xml".
std::string levelFile(unsigned index)
{
    // Twelve bytes are used for a three-digit index. The buffer holds up to seven digits with the
    // terminator, and snprintf cuts off anything longer.
    char name[16];
    std::snprintf(name, sizeof name, "fase%03u.xml", index);
    return name;
}

// An indicator that is absent gives "<missing>", so a test can tell it from one sent with an empty
// value, as the medal of a repeated win is.
std::string scoreText(const KSStatsClient::CScore& score, const std::string& name)
{
    auto found = score.findByIndicatorName(name);
    return found == score.end() ? "<missing>" : found->getValueString();
}

// The shipped play screen over a temporary home holding forty copies of a
// level (each with its own description), with the game's data behind it.
class InGameScreenTest : public zvtest::GLTest
{
protected:
    // The GL window comes first and the sound object before the play screen's surroundings, which
    // are given a raw pointer to it.
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        sound = std::make_unique<CNoSilence>();
        // A fatal failure inside the helper would only leave the helper, so the macro passes it on
        // and stops SetUp here.
        ASSERT_NO_FATAL_FAILURE(zvtest::setUpPlayScreen(home, sound.get()));
        zvtest::loadToneEffects(*sound, home, std::vector<std::string>(std::begin(EFFECTS), std::end(EFFECTS)));
        // Two different volumes, so that the volume test can tell the knobs apart: 0.5 and 0.25 of
        // the bar's 540 pixels are 270 and 135.
        store.set<float>("volume_fx", 0.5f);
        store.set<float>("volume_music", 0.25f);
        // The data store belongs to the state manager's single instance, so each test puts an
        // empty record in place before it enters a level.
        store.set<SPlayerStats>("player_stats", SPlayerStats());
        // The default levels have no passengers, so reaching the finish is enough to win them.
        writeLevels(zvtest::WORLD_POINTS, "");
    }
    // Undoes SetUp from the inside out: the screen goes before the surroundings it lives in, and
    // the sound object last, because both may still use it until then.
    void TearDown() override
    {
        // Also after a test that failed while it held the pointer.
        CMouseState::setSource(nullptr);
        zvtest::heldPointer = zvtest::SHeldPointer();
        // A test may have left the screen already, so leaving has to work a second time.
        leave();
        zvtest::tearDownPlayScreen();
        sound.reset();
    }

    // Rewrites all the level files with the same contents apart from the description. Call it
    // before enter: a level already open keeps the world it was loaded with.
    void writeLevels(const std::string& entities, const std::string& passengers)
    {
        for (unsigned n = 0; n < LEVELS; ++n) {
            // The description ends in the file's own index, so the hint shown on the screen also
            // proves which file was opened.
            const std::string options = "<options><size w=\"1000\" h=\"800\" /><gravity x=\"0\" y=\"10\" />"
                                        "<simulation time_factor=\"1\" /><name>L</name><desc>Desc " +
                                        std::to_string(n) + "</desc></options>";
            home.write("xml/fases/" + levelFile(n), zvtest::worldText(entities, passengers, options));
        }
    }

    // Enters the level as the state manager does.
    void enter(unsigned level) { zvtest::enterPlayScreen(screen, level); }
    void leave() { zvtest::leavePlayScreen(screen); }

    // Looks through the whole tree, so a name has to be unique on the screen to be found this way.
    // Names that occur in several panels are looked up from their panel instead.
    CWidget* w(const std::string& name) { return screen->getRoot()->getWidgetRecursive(name); }
    CWidget* finalPanel(const char* name) { return w("dialogo_final")->getWidget(name); }
    // The result of the lookup is used unchecked, so an effect asked for here must be one of those
    // loaded from EFFECTS.
    bool playing(const char* effect) { return sound->buscarSonido(effect)->getPlay(); }
    // A copy of the record as it is now. A copy kept from before a run does not follow later
    // changes, so tests call this again after each step.
    SPlayerStats stats()
    {
        SPlayerStats s;
        store.get<SPlayerStats>("player_stats", s);
        return s;
    }
    // The handlers get this event directly, without hit testing or the frame's input handling.
    // What a dialog or veil would hold back is therefore not covered by tests that use it.
    SEvent event(CWidget* target)
    {
        SEvent e = {};
        e.type = EV_CLICK;
        e.widget = target;
        return e;
    }

    // Dismisses the start dialog, presses play, runs a frame, then ends the
    // run the given way and runs the frame that sees it.
    void playAndEnd(bool success)
    {
        // finish() wins only when the passengers are satisfied. With a demanding passenger in the
        // level the same call is a loss, as the loss dialog test uses it.
        playAndEnd([success](CWorld& world) { success ? world.finish() : world.fail(); });
    }
    // The end is set between two frames: the first sees a running world, the second finds it won
    // or lost and shows the dialog, plays the sound and records the result. A caller can therefore
    // check all of these as soon as this returns.
    void playAndEnd(const std::function<void(CWorld&)>& end)
    {
        // Also called after a repeat, when the start dialog is already gone, so dismissing it
        // again must do no harm.
        screen->dismissStart(event(w("boton_start_continuar")));
        screen->getWorldView()->play();
        ASSERT_EQ(Zarvoline::WS_RUNNING, screen->getWorld()->getState());
        ASSERT_TRUE(screen->run(16));
        end(*screen->getWorld());
        // Silences what the run has started, so a sound found playing afterwards comes from the
        // frame that saw the end.
        sound->apagarTodo();
        ASSERT_TRUE(screen->run(16));
    }

    // A plain track along the points, as the player draws it.
    unsigned drawTrack(std::vector<b2Vec2> points)
    {
        // The track is created straight in the world, not through the view's drawing tools. A test
        // that needs a changed drawing to count as a new attempt therefore sets the view's flag
        // itself.
        Zarvoline::STrackParms parms;
        parms.points = std::move(points);
        parms.spriteFile = "imagenes/track.xml";
        return screen->getWorld()->createEntity(&parms)->getUid();
    }
    std::vector<std::vector<b2Vec2>> trackPoints() { return zvtest::trackPoints(*screen->getWorld()); }
    // The boxes of every track in the world.
    size_t boxCount()
    {
        // Entities of other kinds are skipped by the cast. A track has one box for each segment: a
        // drawing of two points counts 1, one of 1500 segments counts 1500.
        size_t boxes = 0;
        for (const auto& entry : screen->getWorld()->getEntities())
            if (auto* track = dynamic_cast<Zarvoline::CTrack*>(entry.second.get()))
                boxes += zvtest::boxOrder(*track).size();
        return boxes;
    }

    // Declared first, so it is built before the reference to the store below is bound and
    // destroyed after all the other members.
    zvtest::ProgramStoreScope programStore;
    // Refers to the store the screen itself uses, not to a copy: a value set here is what the next
    // enter finds.
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    zvtest::TempHome home;
    // The fixture owns the sound object while the play screen's surroundings hold only its
    // address, so it must outlive them.
    std::unique_ptr<CNoSilence> sound;
    // Filled on entering and emptied on leaving. Widget and world pointers taken from it belong to
    // one visit and are fetched again after each enter.
    std::unique_ptr<CInGameScreen> screen;
    CAnimManagerNG* anims = CAnimManagerNG::getInstance();
};

// The index alone decides the label, the tools and the tutorial; the stored record matters only
// for the hint.
TEST_F(InGameScreenTest, LevelIndexSetsLabelViewToolsHintAndTutorialTexts)
{
    // Each world has eight levels, so index 13 is world 13 / 8 + 1 = 2, level 13 % 8 + 1 = 6,
    // shown as "2.06". The rows stand on both sides of the steps: right-button erasing is there at
    // index 3, panning, zooming and the hand at 4, and the tutorial ends after the first world.
    // Index 5 solved still shows its description, while 8 solved shows the general hint.
    const struct {
        unsigned index;
        bool solved;
        const char* label;
        bool rightErase, panZoom;
        bool pen, accel, dec, hand;
        const char* hint; // null: the world's description
        bool tutorial, scoreStats;
    } cases[] = {
        {0, false, "1.01", false, false, false, false, false, false, nullptr, true, false},
        {1, false, "1.02", false, false, true, false, false, false, nullptr, true, true},
        {3, false, "1.04", true, false, true, true, true, false, nullptr, true, true},
        {4, false, "1.05", true, true, true, true, true, true, nullptr, true, true},
        {5, true, "1.06", true, true, true, true, true, true, nullptr, true, true},
        {8, false, "2.01", true, true, true, true, true, true, nullptr, false, true},
        {8, true, "2.01", true, true, true, true, true, true, "GENERIC_HINT", false, true},
        {13, false, "2.06", true, true, true, true, true, true, nullptr, false, true},
        {39, true, "5.08", true, true, true, true, true, true, "GENERIC_HINT", false, true},
    };
    CLangManager* lang = CLangManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.index) + (c.solved ? " solved" : ""));
        SPlayerStats record;
        // A new record for each row, stored before entering, so that a level solved in an earlier
        // row does not count in this one.
        record.levels[c.index].num_success = c.solved ? 1 : 0;
        store.set<SPlayerStats>("player_stats", record);
        enter(c.index);
        EXPECT_EQ(c.label, dynamic_cast<CLabel*>(w("label_level_value"))->getText());
        Zarvoline::CWorldView* view = screen->getWorldView();
        EXPECT_EQ(c.rightErase, view->isRightEraseAllowed());
        EXPECT_EQ(c.panZoom, view->isPanAllowed());
        EXPECT_EQ(c.panZoom, view->isZoomAllowed());
        // A fresh visit counts attempts, whatever the record says about the level.
        EXPECT_TRUE(view->getCountAttempts());
        Zarvoline::CGameToolbar* toolbar = screen->getRoot()->tryGetWidget<Zarvoline::CGameToolbar>("tool_container");
        EXPECT_EQ(c.pen, toolbar->isEnabled("tool_pen"));
        EXPECT_EQ(c.accel, toolbar->isEnabled("tool_acc"));
        EXPECT_EQ(c.dec, toolbar->isEnabled("tool_dec"));
        EXPECT_EQ(c.hand, toolbar->isEnabled("simul_hand"));
        const std::string hint = c.hint != nullptr ? lang->getText(c.hint) : "Desc " + std::to_string(c.index);
        EXPECT_EQ(hint, dynamic_cast<CText*>(w("label_hint_value"))->getText());
        for (const auto& panel : {std::make_pair("dialogo_ganar", "LBL_TUTORIAL_WIN_"),
                                  std::make_pair("dialogo_fail", "LBL_TUTORIAL_FAIL_")}) {
            auto* text = dynamic_cast<CText*>(finalPanel(panel.first)->getWidget("tutorial_text"));
            ASSERT_NE(nullptr, text);
            EXPECT_EQ(c.tutorial, text->isVisible());
            if (c.tutorial) {
                // The tutorial keys count from 1: index 4 looks up "LBL_TUTORIAL_WIN_5" and
                // "LBL_TUTORIAL_FAIL_5".
                const std::string key = panel.second + std::to_string(c.index + 1);
                // Without this check a missing text would go unnoticed, since the comparison below
                // asks the same language manager for both sides.
                EXPECT_NE(key, lang->getText(key)) << "the language has the key";
                EXPECT_EQ(lang->getText(key), text->getText());
            }
        }
        EXPECT_EQ(c.scoreStats, w("score_stats")->isVisible());
    }
}

TEST_F(InGameScreenTest, StartShowsTheStartDialogAndPassengerSlotsUpToFour)
{
    // Two passengers leave two of the four places empty; six are more than there are places, and
    // the last two get none.
    for (unsigned count : {2u, 6u}) {
        SCOPED_TRACE(std::to_string(count) + " passengers");
        std::string passengers;
        for (unsigned i = 0; i < count; ++i)
            passengers +=
                i % 2 == 0 ? "<passenger type=\"climb\" limit=\"1\" />" : "<passenger type=\"loop\" limit=\"1\" />";
        writeLevels(zvtest::WORLD_POINTS, passengers);
        enter(4);
        EXPECT_TRUE(w("dialogo_inicio")->isVisible());
        EXPECT_TRUE(w("overlay_ingame")->isVisible());
        const unsigned used = count < 4 ? count : 4;
        // Must hold before the loop below, which indexes the slots up to this count.
        ASSERT_EQ(used, screen->getPassengerSlots().size());
        for (unsigned i = 0; i < 4; ++i) {
            // Climb and loop alternate. Their frames, 2 and 10, are their places in the list of
            // twelve kinds used by the next test.
            const unsigned type = i % 2 == 0 ? 2 : 10;
            CWidget* intro = w("inicio_pasajero" + std::to_string(i + 1));
            EXPECT_EQ(i < count, intro->isVisible());
            if (i < used) {
                EXPECT_EQ(type, intro->getCurrentFrame());
                // The slot beside the track shows the frame after the kind's own, 3 for climb and
                // 11 for loop, while the start and final dialogs show the kind's frame itself.
                EXPECT_EQ(type + 1, screen->getPassengerSlots()[i]->getWidget("cara")->getCurrentFrame());
                EXPECT_EQ(type, w("dialogo_final")
                                    ->getWidgetRecursive(CInGameScreen::passenger_names[i])
                                    ->getWidget("cara")
                                    ->getCurrentFrame());
            }
        }
        // Dismissing brings the slots in from the right edge, one after another.
        screen->dismissStart(event(w("boton_start_continuar")));
        EXPECT_FALSE(w("overlay_ingame")->isVisible());
        // 80 frames of 16 ms are 1.28 s, enough for the last slot to arrive as well, since they
        // start one after another.
        for (int frame = 0; frame < 80; ++frame)
            screen->run(16);
        for (CWidget* slot : screen->getPassengerSlots()) {
            EXPECT_TRUE(slot->isVisible());
            EXPECT_FLOAT_EQ(912.0f, slot->getGeom().x);
        }
    }
}

// Under each face of the start dialog, what that kind of passenger likes, in
// the player's language: a text of its own for each of the twelve kinds.
TEST_F(InGameScreenTest, TheStartDialogSaysWhatEachPassengerLikesInThePlayersLanguage)
{
    // In the order of the face frames, counting from 0. The dialog shows four faces, so each
    // language needs three levels to go through the twelve kinds.
    const char* const kinds[] = {"speedy", "slow",  "climb",  "descent", "emo",  "freefall",
                                 "height", "depth", "length", "jump",    "loop", "mistery"};
    CLangManager* lang = CLangManager::getInstance();
    std::map<std::string, std::set<std::string>> texts;
    for (const char* iso : {"es", "en"}) {
        // Set before entering, so that the dialog is filled in this language.
        lang->setLanguageByIso(iso);
        for (unsigned first = 0; first < 12; first += 4) {
            std::string passengers;
            for (unsigned k = first; k < first + 4; ++k)
                passengers += std::string("<passenger type=\"") + kinds[k] + "\" limit=\"1\" />";
            writeLevels(zvtest::WORLD_POINTS, passengers);
            enter(4);
            for (unsigned i = 0; i < 4; ++i) {
                SCOPED_TRACE(std::string(iso) + " " + kinds[first + i]);
                CWidget* face = w("inicio_pasajero" + std::to_string(i + 1));
                auto* taste = dynamic_cast<CText*>(face->getWidget("gusto"));
                ASSERT_NE(nullptr, taste);
                EXPECT_TRUE(taste->isVisible());
                // An empty text fails here and a bare key fails at the next check, so neither can
                // pass as a kind's description.
                EXPECT_GT(taste->getText().size(), 8u) << taste->getText();
                EXPECT_EQ(std::string::npos, taste->getText().find("LBL_")) << taste->getText();
                // A set drops repeats: two kinds sharing a text would leave fewer than twelve at
                // the end.
                texts[iso].insert(taste->getText());
                if (std::string(iso) == "en" && std::string(kinds[first + i]) == "climb") {
                    EXPECT_EQ("Likes climbing up the tracks.", taste->getText());
                }
            }
            // Reopened from a passenger card, the dialog still says it.
            screen->dismissStart(event(w("boton_start_continuar")));
            // Opened through a passenger card this time, after the dialog has been dismissed once.
            screen->showAdvice(event(screen->getPassengerSlots()[0]));
            EXPECT_TRUE(w("inicio_pasajero1")->getWidget("gusto")->isVisible());
        }
    }
    // The language manager is shared by the whole program, so English left set here would reach
    // the tests that follow.
    lang->setLanguageByIso("es");
    EXPECT_EQ(12u, texts["es"].size()) << "one text per kind";
    EXPECT_EQ(12u, texts["en"].size()) << "one text per kind";
    // A text found in both sets would be one that was never translated.
    for (const std::string& spanish : texts["es"])
        EXPECT_EQ(0u, texts["en"].count(spanish)) << spanish;
}

// The record must change on the frame that sees the win and on no later one, and a replay of the
// same drawing must leave it alone.
TEST_F(InGameScreenTest, AWinShowsItsDialogPlaysItsSoundAndIsRecordedOnce)
{
    enter(4);
    playAndEnd(true);
    EXPECT_TRUE(w("dialogo_final")->isVisible());
    EXPECT_TRUE(finalPanel("dialogo_ganar")->isVisible());
    EXPECT_FALSE(finalPanel("dialogo_fail")->isVisible());
    EXPECT_TRUE(w("overlay_ingame")->isVisible());
    EXPECT_TRUE(playing("newworld"));
    SPlayerStats after = stats();
    EXPECT_EQ(1u, after.num_games);
    EXPECT_EQ(1u, after.levels[4].num_success);
    // The win switches the view's counting off. This is what keeps the replay at the end of the
    // test out of the record.
    EXPECT_FALSE(screen->getWorldView()->getCountAttempts());
    EXPECT_FALSE(screen->isFirstWin());
    // Without a host the whole record goes to "stats.xml".
    SPlayerStats file;
    ASSERT_TRUE(Zarvoline::PlayerStatsFile::fromText(home.read("stats.xml"), file));
    KSStatsClient::CScore written;
    written.fromXmlString(home.read("stats.xml"));
    EXPECT_EQ(84u, written.size());
    EXPECT_EQ(1u, file.levels[4].num_success);

    // The world stays won during these ten frames. Were the end handled again on any of them, the
    // sound would be back and the number of games would have grown.
    sound->apagarTodo();
    for (int frame = 0; frame < 10; ++frame)
        screen->run(16);
    EXPECT_FALSE(playing("newworld"));
    EXPECT_EQ(1u, stats().num_games);
    EXPECT_TRUE(w("dialogo_final")->isVisible());

    // Playing the same drawing again and winning records nothing.
    screen->repeatBtn(event(finalPanel("dialogo_ganar")->getWidget("boton_repetir")));
    // Repeating closes the dialog and puts the world back to editing with its tracks in place,
    // without entering the level again.
    EXPECT_FALSE(w("dialogo_final")->isVisible());
    EXPECT_EQ(Zarvoline::WS_EDITING, screen->getWorld()->getState());
    playAndEnd(true);
    EXPECT_EQ(1u, stats().num_games);
}

// A count of nothing, and a cost that took nothing off (no passenger has
// a surplus here), leaves its cell of the win panel empty.
TEST_F(InGameScreenTest, TheWinPanelLeavesEmptyWhatWasNotUsed)
{
    enter(4);
    // The run ends after a single frame, before anything rides this track, so its whole length
    // counts as placed but unused.
    drawTrack({b2Vec2(100, 600), b2Vec2(300, 650), b2Vec2(500, 600)});
    playAndEnd(true);
    const SWorldScore& score = *screen->getWorld()->getScore();
    // Guards the comparison below: with nothing placed the cell would be empty and the test would
    // show nothing.
    ASSERT_NE(0u, score.placed.segments);
    auto text = [&](const char* name) { return dynamic_cast<CLabel*>(w(name))->getText(); };
    EXPECT_EQ(std::to_string(score.placed.segments), text("normalVar"));
    // A total of zero is left empty too, so the expected text is chosen from the score instead of
    // being written as a number.
    EXPECT_EQ(score.total == 0 ? std::string() : std::to_string(score.total), text("totalVar"));
    ASSERT_NE(0u, score.untouchedTrackCost);
    // Only plain track was drawn, so the cells of the other kinds have nothing to show.
    for (const char* zero : {"specialVar", "restoVar", "acelVar", "decelVar", "restoacelVar", "restodecelVar"})
        EXPECT_EQ("", text(zero)) << zero;
    EXPECT_NE("", text("restonormalVar"));
}

// The win panel's lines add up: each passenger's 100 and its extra, less
// the charge lines, are the total shown; costs above the extras show what
// was taken off, the total staying at the passengers' full score.
TEST_F(InGameScreenTest, TheWinPanelsLinesAddUpToTheTotal)
{
    // A limit of 0 is reached by both passengers at any of the scores below, so finishing is a win
    // in both rows.
    writeLevels(zvtest::WORLD_POINTS,
                "<passenger type=\"speedy\" limit=\"0\" /><passenger type=\"speedy\" limit=\"0\" />");
    // In the first row the extras are 64 and 14, together 78, which covers the cost of the unused
    // track. In the second they are 1 and 2, which does not.
    const struct {
        const char* what;
        float scores[2];
        bool floor; // the costs exceed the extras
    } rows[] = {
        {"extras above the costs", {164.5f, 114.5f}, false},
        {"costs above the extras", {101.5f, 102.5f}, true},
    };
    // The panel leaves a cell empty for zero, and stoi throws on an empty text, so that case is
    // answered first.
    auto number = [this](CWidget* parent, const char* name) {
        const std::string text = dynamic_cast<CLabel*>(parent->getWidgetRecursive(name))->getText();
        return text.empty() ? 0 : std::stoi(text);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        enter(4);
        drawTrack({b2Vec2(100, 600), b2Vec2(300, 650), b2Vec2(500, 600)});
        // The speeds are fed in before finish(), which looks at the passengers' scores to decide
        // between a win and a loss.
        playAndEnd([&row](CWorld& world) {
            for (unsigned i = 0; i < 2; ++i) {
                Zarvoline::STelemetryData t;
                t.started = true;
                t.speed = row.scores[i];
                world.getPassengers()[i]->updateScore(1000, t);
            }
            world.finish();
        });
        ASSERT_TRUE(finalPanel("dialogo_ganar")->isVisible());
        const SWorldScore& score = *screen->getWorld()->getScore();
        ASSERT_NE(0u, score.untouchedTrackCost);
        // Checks that the drawn track really costs what the row needs: more than the extras in the
        // second, no more than them in the first.
        ASSERT_EQ(row.floor, score.untouchedTrackCost > score.excess);

        CWidget* dialog = w("dialogo_final");
        // The charge lines carry their minus sign, so plain adding takes them off.
        int lines = number(dialog, "specialVar") + number(dialog, "restoVar");
        for (const char* passenger : {"pasajero1", "pasajero2"}) {
            CWidget* passengerRow = dialog->getWidgetRecursive(passenger);
            lines += number(passengerRow, "score") + number(passengerRow, "bonus");
        }
        EXPECT_EQ(static_cast<int>(score.total), number(dialog, "totalVar"));
        EXPECT_EQ(number(dialog, "totalVar"), lines);
        // The fraction of each passenger's extra is dropped before adding: 1.5 and 2.5 give 1 + 2
        // = 3, not 4. Costs can take off no more than that, so the line shows -3.
        EXPECT_EQ(row.floor ? -3 : -static_cast<int>(score.untouchedTrackCost), number(dialog, "restoVar"));
        // 278 is 100 + 64 and 100 + 14. In the other row the costs eat up the extras, and the two
        // full scores of 100 remain.
        EXPECT_EQ(row.floor ? 200 : 278 - static_cast<int>(score.untouchedTrackCost), number(dialog, "totalVar"));
    }
}

TEST_F(InGameScreenTest, AFailureShowsItsDialogLogsAndSoundsOnce)
{
    enter(4);
    // The log is captured over the end of the run and the ten frames after it, so a message
    // repeated on a later frame is seen as well.
    testing::internal::CaptureStderr();
    playAndEnd(false);
    EXPECT_TRUE(playing("fail"));
    sound->apagarTodo();
    for (int frame = 0; frame < 10; ++frame)
        screen->run(16);
    const std::string log = testing::internal::GetCapturedStderr();
    // The first and the last occurrence being the same means at most one. The next check rules out
    // none at all, for which both searches would also agree.
    EXPECT_EQ(log.find("CInGameScreen::run Lose !\n"), log.rfind("CInGameScreen::run Lose !\n"));
    EXPECT_NE(std::string::npos, log.find("CInGameScreen::run Lose !\n"));
    EXPECT_FALSE(playing("fail"));
    EXPECT_TRUE(finalPanel("dialogo_fail")->isVisible());
    EXPECT_FALSE(finalPanel("dialogo_ganar")->isVisible());
    // A failed run alone is not a game yet. It is recorded when the player leaves.
    EXPECT_EQ(0u, stats().num_games);
    EXPECT_EQ("", home.read("stats.xml"));

    // Leaving after two failed runs records one abandoned game.
    screen->repeatBtn(event(finalPanel("dialogo_fail")->getWidget("boton_fail_repetir")));
    playAndEnd(false);
    screen->goPlayer(event(finalPanel("dialogo_fail")->getWidget("boton_fail_salir")));
    EXPECT_EQ("PLAYER", screen->getNext());
    // Once a next state is set the screen's run returns false, which hands control back to the
    // state manager.
    EXPECT_FALSE(screen->run(16));
    EXPECT_EQ(1u, stats().num_games);
    EXPECT_EQ(0u, stats().levels[4].num_success);
    EXPECT_EQ("", home.read("stats.xml")) << "an abandon writes no file";
}

// Six visits to one level, each with a win, then a second win and an abandon within the last
// visit.
TEST_F(InGameScreenTest, MedalsFollowTheCountedWinsOfTheLevelAndGoToTheHostWithTheProfile)
{
    KSStatsClient::CWebMinigame minigame("ZarvoLine", "", "zarvoline", 0, 911, KSCommon::EP_LINUX_I386, "abc",
                                         "zarvoline.xml", "", 1, "", "", 0);
    // The link has no server behind it here: requests wait in its queue until the test takes them
    // out.
    KSStatsClient::CMGServerIface link(nullptr, &minigame);
    store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", &link);
    store.set<bool>(Zarvoline::StatsRequests::PROFILE_ARRIVED_KEY, true);
    // The medal belongs to the win with that number: the first gives bronze, the second silver,
    // the third gold and the fifth platinum, while the fourth and sixth give none.
    const char* const medals[] = {"bronze", "silver", "gold", "none", "platinum", "none"};
    for (const char* medal : medals) {
        SCOPED_TRACE(medal);
        // Entering anew makes the win count for the level again. Repeating within a visit would
        // not.
        enter(9);
        playAndEnd(true);
        // The requests come out in the order they were queued, the game before the profile, and
        // the test takes over their ownership.
        std::unique_ptr<KSStatsClient::CServerRequest> game(link.getNextRequest());
        std::unique_ptr<KSStatsClient::CServerRequest> profile(link.getNextRequest());
        ASSERT_NE(nullptr, profile);
        EXPECT_FALSE(link.hasNextRequest());
        EXPECT_EQ(KSStatsClient::CProtocol::ERM_ADD_MINIGAME_SCORE, game->getRemoteMethod());
        EXPECT_EQ(KSStatsClient::CProtocol::ERM_SET_MINIGAME_PROFILE, profile->getRemoteMethod());
        const KSStatsClient::CScore gameScore = zvtest::requestScore(*game);
        EXPECT_EQ(13u, gameScore.size());
        EXPECT_EQ(medal, scoreText(gameScore, "medal"));
        EXPECT_EQ(6u, zvtest::requestScore(*profile).size());
    }
    EXPECT_EQ(6u, stats().levels[9].num_success);
    // With a host connected the record goes there, and no local file is written.
    EXPECT_EQ("", home.read("stats.xml"));

    // A second win in one visit (the drawing changed) sends an empty medal.
    screen->repeatBtn(event(finalPanel("dialogo_ganar")->getWidget("boton_repetir")));
    drawTrack({b2Vec2(10, 700), b2Vec2(200, 700)});
    // The track above bypassed the view, so counting, switched off by the last win, is switched on
    // by hand.
    screen->getWorldView()->setCountAttempts(true);
    playAndEnd(true);
    std::unique_ptr<KSStatsClient::CServerRequest> game(link.getNextRequest());
    std::unique_ptr<KSStatsClient::CServerRequest> profile(link.getNextRequest());
    ASSERT_NE(nullptr, game);
    // Empty, not "<missing>": the indicator is still sent.
    EXPECT_EQ("", scoreText(zvtest::requestScore(*game), "medal"));
    // The level's wins stay at six while the number of games rises to seven: within a visit only
    // the first win counts for the level.
    EXPECT_EQ(6u, stats().levels[9].num_success);
    EXPECT_EQ(7u, stats().num_games);

    // An abandon after a failed run: the game and the four overall values.
    screen->repeatBtn(event(finalPanel("dialogo_ganar")->getWidget("boton_repetir")));
    // Without this the failed run would not count, and leaving would send nothing.
    screen->getWorldView()->setCountAttempts(true);
    playAndEnd(false);
    screen->goPlayer(event(w("boton_confirmar_salir")));
    std::unique_ptr<KSStatsClient::CServerRequest> abandon(link.getNextRequest());
    std::unique_ptr<KSStatsClient::CServerRequest> overall(link.getNextRequest());
    ASSERT_NE(nullptr, overall);
    EXPECT_EQ("none", scoreText(zvtest::requestScore(*abandon), "medal"));
    EXPECT_EQ(4u, zvtest::requestScore(*overall).size());
    // The link is a local of this test and is destroyed before TearDown runs, so the screen that
    // uses it has to go first.
    leave();
}

TEST_F(InGameScreenTest, AHostWithoutMinigameRecordOrAFailedStatsWriteKeepsTheWin)
{
    // A link without a minigame: nothing can be queued, but the win must still reach the player's
    // record.
    KSStatsClient::CMGServerIface bare(nullptr, nullptr);
    store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", &bare);
    enter(4);
    playAndEnd(true);
    EXPECT_FALSE(bare.hasNextRequest());
    EXPECT_EQ(1u, stats().levels[4].num_success);
    // Leaves while the link still exists and before the store is told that there is no host.
    leave();

    // "stats.xml" cannot be written: a folder stands in its place.
    store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", nullptr);
    // A folder of that name makes opening the file for writing fail on any platform, without
    // touching permissions.
    ASSERT_TRUE(QVX::FsManager::getInstance()->mkdir("stats.xml"));
    enter(5);
    testing::internal::CaptureStderr();
    playAndEnd(true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("CInGameScreen::sendWinningStats Could not write stats!")) << log;
    EXPECT_EQ(1u, stats().levels[5].num_success);
    // The failed write concerns the file only: the record in the store holds both wins.
    EXPECT_EQ(2u, stats().num_games);
    EXPECT_TRUE(screen->run(16));
    EXPECT_TRUE(Zarvoline::PlayerStatsFile::isUnsaved());

    // The next change of the record, here an abandon, writes it after all.
    std::filesystem::remove_all(home.file("stats.xml"));
    // Clears the way for the file. The replay then fails on purpose, so that leaving is an
    // abandon.
    screen->repeatBtn(event(finalPanel("dialogo_ganar")->getWidget("boton_repetir")));
    screen->getWorldView()->setCountAttempts(true);
    playAndEnd(false);
    screen->goPlayer(event(finalPanel("dialogo_fail")->getWidget("boton_fail_salir")));
    EXPECT_FALSE(screen->run(16));
    SPlayerStats file;
    // An abandon alone writes no file, as the failure test checks. It does here because the
    // earlier win is still unsaved, and the file then holds the whole record.
    ASSERT_TRUE(Zarvoline::PlayerStatsFile::fromText(home.read("stats.xml"), file));
    EXPECT_EQ(1u, file.levels[5].num_success);
    // The wins of levels 4 and 5 and this abandon.
    EXPECT_EQ(3u, file.num_games);
    EXPECT_FALSE(Zarvoline::PlayerStatsFile::isUnsaved());
}

// A spawner's broken file: the level is refused as it opens, or, when the
// file breaks after that, the run ends as a failure; the game goes on.
TEST_F(InGameScreenTest, ABrokenSpawnerFileRefusesTheLevelOrFailsTheRun)
{
    const std::string rock = "<obstacle><position /><shapes><circle radius=\"8\" density=\"1\" /></shapes></obstacle>";
    // The obstacle takes what it spawns from a second file, so the level's own file stays valid
    // while the test changes the other one.
    writeLevels(std::string(zvtest::WORLD_POINTS) +
                    "<obstacle><position x=\"500\" y=\"300\" /><shapes><box w=\"20\" h=\"20\" /></shapes>"
                    "<spawn times=\"-1\" cycle=\"0.2\" file=\"xml/rock.xml\" /></obstacle>",
                "");
    // A box of width 0 is refused when the level opens, before there is a world to run.
    home.write("xml/rock.xml", "<obstacle><position /><shapes><box w=\"0\" h=\"4\" /></shapes></obstacle>");
    testing::internal::CaptureStderr();
    enter(4);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("CInGameScreen::start The level fase004.xml is refused: ")) << log;
    EXPECT_NE(std::string::npos, log.find("xml/rock.xml")) << log;
    // A refused level leaves the screen without a world, so nothing that needs one may be called
    // until the next enter.
    EXPECT_EQ(nullptr, screen->getWorld());
    EXPECT_EQ("PLAYER", screen->getNext());
    EXPECT_FALSE(screen->run(16)) << "back to the player screen";
    std::string refused;
    EXPECT_TRUE(store.get<std::string>("refused_level", refused)) << "for the player screen to tell";
    EXPECT_EQ("fase004.xml", refused);

    home.write("xml/rock.xml", rock);
    enter(4);
    ASSERT_NE(nullptr, screen->getWorld());
    EXPECT_TRUE(screen->run(16));
    // Replaced while the level is open: the spawner reads the file again during the run and finds
    // an element it does not know.
    home.write("xml/rock.xml", "<boulder><position /></boulder>");
    screen->dismissStart(event(w("boton_start_continuar")));
    screen->getWorldView()->play();
    testing::internal::CaptureStderr();
    // Stops as soon as the run is no longer going. A run that never fails ends after 100 frames,
    // 1.6 s, and is caught by the state check below.
    for (int frame = 0; frame < 100 && screen->getWorld()->getState() == Zarvoline::WS_RUNNING; ++frame)
        ASSERT_TRUE(screen->run(16));
    // One more frame, for the screen to show the loss if the last one only changed the world's
    // state.
    ASSERT_TRUE(screen->run(16));
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Zarvoline::WS_FAILED, screen->getWorld()->getState());
    EXPECT_NE(std::string::npos, log.find("CInGameScreen::run The run stopped: ")) << log;
    EXPECT_NE(std::string::npos, log.find("xml/rock.xml")) << log;
    EXPECT_TRUE(finalPanel("dialogo_fail")->isVisible());
    // Playing again is possible.
    home.write("xml/rock.xml", rock);
    // The world is reused after the failure, so the repaired file must be enough without entering
    // the level again.
    screen->repeatBtn(event(finalPanel("dialogo_fail")->getWidget("boton_fail_repetir")));
    screen->getWorldView()->play();
    EXPECT_EQ(Zarvoline::WS_RUNNING, screen->getWorld()->getState());
    for (int frame = 0; frame < 30; ++frame)
        EXPECT_TRUE(screen->run(16));
}

TEST_F(InGameScreenTest, SavingWritesTheLevelsFileAtOnceThenAsksAndNeverWhileRunning)
{
    enter(12);
    // Named by the index counted from 0 and not padded, unlike the level files.
    EXPECT_EQ("savefiles/level12.save", screen->getSaveFileName());
    drawTrack({b2Vec2(100, 300), b2Vec2(300, 320), b2Vec2(500, 360)});
    screen->toggleDialogExit(event(w("btnmenu")));
    EXPECT_TRUE(w("dialogo_salir")->isVisible());
    // There is no saved file yet in the fresh home, so there is nothing to load.
    EXPECT_FALSE(w("boton_cargar")->isVisible());
    EXPECT_TRUE(w("boton_guardar")->isVisible());
    // The first save has nothing to overwrite, so it is done at once and goes straight to the
    // success panel.
    EXPECT_TRUE(screen->showSaveConfirmDialog(event(w("boton_guardar"))));
    EXPECT_TRUE(w("void_save_success")->isVisible());
    EXPECT_FALSE(w("void_salir")->isVisible());
    EXPECT_TRUE(screen->getWorldView()->getCountAttempts()) << "saving leaves the flag as it was";
    const std::string saved = home.read("savefiles/level12.save");
    EXPECT_NE("", saved);
    screen->hideSaveSuccessDialog(event(w("boton_exito_guardar")));
    EXPECT_TRUE(w("void_salir")->isVisible());

    // Changes the drawing, so that a save would change the file. Only then does an equal text
    // below prove that nothing was written.
    drawTrack({b2Vec2(600, 300), b2Vec2(700, 300)});
    screen->showSaveConfirmDialog(event(w("boton_guardar")));
    EXPECT_TRUE(w("void_confirm_save")->isVisible());
    screen->hideSaveConfirmDialog(event(w("boton_cancelar_guardar")));
    EXPECT_EQ(saved, home.read("savefiles/level12.save"));

    // Started on the world itself, leaving the dialogs as they are. While it runs, saving reports
    // the click as handled but writes no file and shows no success panel.
    screen->getWorld()->play();
    EXPECT_TRUE(screen->saveSolution(event(w("boton_confirmar_guardar"))));
    EXPECT_EQ(saved, home.read("savefiles/level12.save"));
    EXPECT_FALSE(w("void_save_success")->isVisible());
}

TEST_F(InGameScreenTest, AWinAfterSavingIsRecordedOnceAndItsReplayNotAgain)
{
    enter(4);
    drawTrack({b2Vec2(100, 300), b2Vec2(300, 320), b2Vec2(500, 360)});
    screen->toggleDialogExit(event(w("btnmenu")));
    ASSERT_TRUE(screen->showSaveConfirmDialog(event(w("boton_guardar"))));
    ASSERT_NE("", home.read("savefiles/level4.save"));
    screen->hideSaveSuccessDialog(event(w("boton_exito_guardar")));
    // The exit dialog is closed again before the run, as a player has to do.
    screen->toggleDialogExit(event(w("boton_confirmar_volver")));

    playAndEnd(true);
    EXPECT_EQ(1u, stats().num_games);
    EXPECT_EQ(1u, stats().levels[4].num_success);
    SPlayerStats file;
    ASSERT_TRUE(Zarvoline::PlayerStatsFile::fromText(home.read("stats.xml"), file));
    EXPECT_EQ(1u, file.levels[4].num_success);

    // The same tracks, saved again and won again: nothing more is recorded.
    screen->repeatBtn(event(finalPanel("dialogo_ganar")->getWidget("boton_repetir")));
    screen->toggleDialogExit(event(w("btnmenu")));
    screen->saveSolution(event(w("boton_confirmar_guardar")));
    screen->toggleDialogExit(event(w("boton_confirmar_volver")));
    // The file as the first win left it. The replay must not even rewrite it with other contents.
    const std::string written = home.read("stats.xml");
    playAndEnd(true);
    EXPECT_EQ(1u, stats().num_games);
    EXPECT_EQ(written, home.read("stats.xml"));
}

TEST_F(InGameScreenTest, LoadingReplacesTheDrawingOnlyFromAGoodFile)
{
    enter(4);
    drawTrack({b2Vec2(100, 300), b2Vec2(300, 320), b2Vec2(500, 360)});
    const auto solution = trackPoints();
    // Saved through the loader instead of the dialog, so the file holds the first drawing while
    // the world gets another one.
    Zarvoline::ResourceLoader::saveWorldTracks(screen->getSaveFileName(), screen->getWorld());
    screen->getWorld()->clearTracks();
    drawTrack({b2Vec2(50, 500), b2Vec2(250, 520)});
    // An undo record of the drawing, as a stroke leaves one.
    const auto drawing = trackPoints();
    // Off beforehand, so that both outcomes show: a refused file leaves it off, a loaded one
    // switches it on.
    screen->getWorldView()->setCountAttempts(false);

    const std::string good = home.read("savefiles/level4.save");
    // Each row must leave the drawing as it stands. The good track followed by a bad one shows
    // that a file is not applied piece by piece: its first track must not appear either.
    const struct {
        const char* what;
        std::string text; // empty: no file
    } bad[] = {{"missing", ""},
               {"not XML", "<track"},
               {"without deleted", "<track x0=\"0\" x1=\"0\" x2=\"0\" x3=\"0\" "
                                   "y0=\"0\" y1=\"0\" y2=\"0\" y3=\"0\"></track>"},
               {"a good track then a bad one", good + "<dec x0=\"1\"></dec>"},
               {"past the box limit", zvtest::trackElement(zvtest::manySegments(2100, 100.0f))}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        // Removes the file of the row before, so that a row without text really finds none.
        std::remove(home.file("savefiles/level4.save").c_str());
        if (!b.text.empty())
            home.write("savefiles/level4.save", b.text);
        EXPECT_FALSE(screen->loadSolution(event(w("boton_confirmar_cargar"))));
        EXPECT_EQ(drawing, trackPoints());
        EXPECT_EQ(1u, boxCount()) << "the drawing's one segment stands";
        EXPECT_FALSE(screen->getWorldView()->getCountAttempts());
        EXPECT_TRUE(w("void_salir")->isVisible());
    }

    home.write("savefiles/level4.save", good);
    EXPECT_TRUE(screen->loadSolution(event(w("boton_confirmar_cargar"))));
    EXPECT_EQ(solution, trackPoints());
    // The undo steps belonged to the tracks that were replaced, so they go with them and undo has
    // nothing to do.
    EXPECT_TRUE(screen->getWorldView()->getCommands().empty());
    EXPECT_TRUE(screen->getWorldView()->getCountAttempts());
    EXPECT_FALSE(screen->getWorldView()->undo());

    // A drawing and a file that would not fit together: the file rides alone,
    // with all its boxes.
    screen->getWorld()->clearTracks();
    // Together 3000 segments, well above the 2100 that are refused in a single file. Loading
    // succeeds only if the old drawing's boxes do not count against the new ones.
    drawTrack(zvtest::manySegments(1500, 100.0f));
    home.write("savefiles/level4.save", zvtest::trackElement(zvtest::manySegments(1500, 400.0f)));
    EXPECT_TRUE(screen->loadSolution(event(w("boton_confirmar_cargar"))));
    ASSERT_EQ(1u, trackPoints().size());
    // The height of the first point shows that the track left is the file's and not the drawn one.
    EXPECT_EQ(zvtest::manySegments(1500, 400.0f).front().y, trackPoints()[0].front().y);
    EXPECT_EQ(1500u, boxCount());
}

// The knob's place is the volume: x from 0 to 540 stands for 0 to 1, and the bar, the percentage
// and the stored value follow it.
TEST_F(InGameScreenTest, TheVolumeFollowsTheKnobAsItIsShownAndStaysWithinItsBar)
{
    enter(4);
    CWidget* knob = w("volume_fx");
    EXPECT_FLOAT_EQ(270.0f, knob->getGeom().x) << "0.5 of 540";
    EXPECT_FLOAT_EQ(135.0f, w("volume_music")->getGeom().x);
    // The motion that starts a drag comes again as the first move: the drag
    // start itself leaves the knob.
    const struct {
        // The rows build on each other, each move starting where the last one ended: 270 + 54 =
        // 324, then -1000 stops at 0, 27 leads to 27, and 2000 stops at 540.
        EvType type;
        int motion;
        float x;
    } moves[] = {{EV_DRAG_START, 54, 270.0f},
                 {EV_DRAG_MOVE, 54, 324.0f},
                 {EV_DRAG_MOVE, -1000, 0.0f},
                 {EV_DRAG_MOVE, 27, 27.0f},
                 {EV_DRAG_MOVE, 2000, 540.0f}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.motion);
        SEvent e = event(knob);
        e.type = m.type;
        e.event.type = SDL_MOUSEMOTION;
        e.event.motion.xrel = static_cast<Sint16>(m.motion);
        screen->slideDragMove(e);
        EXPECT_FLOAT_EQ(m.x, knob->getGeom().x);
        EXPECT_FLOAT_EQ(m.x / 540.0f, screen->getVolumeFx());
        CWidget* bar = w("volFx");
        EXPECT_FLOAT_EQ(100.0f * m.x / 540.0f,
                        dynamic_cast<CProgressBar*>(bar->getWidget("progressbar"))->getProgress());
        // The percentage is cut to a whole number: 324 / 540 shows as 60%, 27 / 540 as 5%.
        EXPECT_EQ(std::to_string(static_cast<int>(100.0f * m.x / 540.0f)) + "%",
                  dynamic_cast<CLabel*>(bar->getWidget("percent"))->getText());
        float stored = -1;
        ASSERT_TRUE(store.get<float>("volume_fx", stored));
        EXPECT_NEAR(m.x / 540.0f, stored, 1e-6);
    }
}

TEST_F(InGameScreenTest, TheExitDialogAndTheReopenedStartDialogSoundWhenTheirSlideEnds)
{
    // The opening handler is kept as a member pointer, so both dialogs go through the same steps.
    const struct {
        const char* dialog;
        bool (CInGameScreen::*open)(const SEvent&);
        const char* pressed;
    } cases[] = {{"dialogo_salir", &CInGameScreen::toggleDialogExit, "btnmenu"},
                 {"dialogo_inicio", &CInGameScreen::showAdvice, "pasajero1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        enter(4);
        // The start dialog's own entrance ends first.
        for (int frame = 0; frame < 120; ++frame)
            screen->run(16);
        screen->dismissStart(event(w("boton_start_continuar")));
        screen->run(16);
        // Silences the sounds of the start dialog, so that a "2beep" heard below belongs to the
        // slide being tested.
        sound->apagarTodo();
        (screen.get()->*c.open)(event(w(c.pressed)));
        ASSERT_TRUE(w(c.dialog)->isVisible());
        // Six frames are 96 ms, with the slide still under way. The ten after them make 256 ms, by
        // which time it has ended and sounded.
        for (int frame = 0; frame < 6; ++frame)
            screen->run(16);
        EXPECT_FALSE(playing("2beep")) << "still sliding";
        for (int frame = 0; frame < 10; ++frame)
            screen->run(16);
        EXPECT_TRUE(playing("2beep"));
    }
}

TEST_F(InGameScreenTest, EscapeOpensTheExitDialogOnlyWithoutADialogUp)
{
    enter(4);
    SDL_Event escape = {};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SEvent e = event(screen->getRoot());
    e.type = EV_KEY_DOWN;
    e.event = escape;
    // The veil is up with any of the dialogs, here the start dialog, and Escape must not open a
    // second one over it.
    ASSERT_TRUE(w("overlay_ingame")->isVisible()) << "the start dialog";
    screen->mainKey(e);
    EXPECT_FALSE(w("dialogo_salir")->isVisible());
    screen->dismissStart(event(w("boton_start_continuar")));
    screen->mainKey(e);
    EXPECT_TRUE(w("dialogo_salir")->isVisible());
    // A second Escape does not close the dialog. Only its own button does, further down.
    screen->mainKey(e);
    EXPECT_TRUE(w("dialogo_salir")->isVisible());
    screen->toggleDialogExit(event(w("boton_confirmar_volver")));
    EXPECT_FALSE(w("dialogo_salir")->isVisible());
    EXPECT_FALSE(w("overlay_ingame")->isVisible());
    e.event.key.keysym.sym = SDLK_a;
    EXPECT_FALSE(screen->mainKey(e));
}

// The erase-all question holds the frame's input as the other dialogs do:
// a stroke under it draws nothing and q starts no ride; answered, the
// drawing and the ride go on.
TEST_F(InGameScreenTest, TheEraseAllQuestionHoldsTheInputLikeTheOtherDialogs)
{
    // The handlers are not called directly here: what is tested is whether a frame passes its
    // input on at all.
    enter(4);
    screen->dismissStart(event(w("boton_start_continuar")));
    // Takes both veils away at once, so that only the dialog under test can come between the
    // pointer and the world.
    for (const char* veil : {"overlay_intro", "overlay_blank"})
        w(veil)->setVisible(false);
    // The screen also asks for the buttons' state, which must agree with the pushed events and not
    // with the real mouse.
    CMouseState::setSource(&zvtest::heldPointerState);
    // Each event its own frame, the button held as the event says.
    auto frame = [this](SDL_Event e, Uint8 held) {
        // Set before the frame runs, so that the state it reads matches the event it handles.
        zvtest::heldPointer.buttons = held;
        ASSERT_EQ(0, SDL_PushEvent(&e));
        ASSERT_TRUE(screen->run(16));
    };
    const Uint8 left = SDL_BUTTON(SDL_BUTTON_LEFT);
    // Left of the dialog and below it.
    auto stroke = [&] {
        frame(zvtest::press(100, 620), left);
        frame(zvtest::motion(200, 640, 100, 20), left);
        frame(zvtest::motion(300, 660, 100, 20), left);
        frame(zvtest::motion(400, 680, 100, 20), left);
        frame(zvtest::release(400, 680), 0);
    };
    auto ask = [&] {
        frame(zvtest::key(SDL_KEYDOWN, SDLK_5), 0);
        ASSERT_TRUE(w("dialogo_eraseall")->isVisible());
        EXPECT_TRUE(w("overlay_ingame")->isVisible());
    };
    auto answer = [&](const char* button) {
        // Calls the click handler set on the button itself, so the answer does not depend on where
        // the dialog stands at that moment.
        EXPECT_TRUE(w("dialogo_eraseall")->getWidget(button)->tryCallHandlerEvent(EV_CLICK, SDL_Event(), 0, 0));
        EXPECT_FALSE(w("dialogo_eraseall")->isVisible());
        EXPECT_FALSE(w("overlay_ingame")->isVisible());
    };

    ask();
    stroke();
    // The stroke lies clear of the dialog, so the dialog did not simply catch the press: the frame
    // held the input back.
    EXPECT_TRUE(trackPoints().empty());
    frame(zvtest::key(SDL_KEYDOWN, SDLK_q), 0);
    EXPECT_EQ(Zarvoline::WS_EDITING, screen->getWorld()->getState());

    answer("boton_volver");
    // The same stroke now makes a track, which shows that it was the question that stopped it
    // before.
    stroke();
    EXPECT_EQ(1u, trackPoints().size());
    ask();
    answer("boton_eraseall");
    EXPECT_TRUE(trackPoints().empty());
    frame(zvtest::key(SDL_KEYDOWN, SDLK_q), 0);
    EXPECT_EQ(Zarvoline::WS_RUNNING, screen->getWorld()->getState());
}

// The loss dialog says why the run was lost, from the world's end state; a
// level of the first world gives its tutorial hint below, the one about a
// cause only for a loss of that cause (1.08's mine only when it shocked).
TEST_F(InGameScreenTest, TheLossDialogSaysWhyTheRunWasLost)
{
    // A passenger who wants this much is never satisfied here, so the first row's finish() is a
    // loss as well.
    writeLevels(zvtest::WORLD_POINTS, "<passenger type=\"speedy\" limit=\"1000\" />");
    const struct {
        const char* what;
        std::function<void(CWorld&)> end;
        const char* key;
        bool shocked;
    } rows[] = {
        {"into the finish, a passenger wants more", [](CWorld& world) { world.finish(); }, "juego_fail_pasajeros",
         false},
        {"out of the world", [](CWorld& world) { world.fail(Zarvoline::LR_OUT_OF_WORLD); }, "juego_fail_fuera", false},
        {"shocked", [](CWorld& world) { world.fail(Zarvoline::LR_SHOCKED); }, "juego_fail_descarga", true},
        {"no known cause", [](CWorld& world) { world.fail(); }, "juego_fail_texto", false},
    };
    CLangManager* lang = CLangManager::getInstance();
    std::set<std::string> texts;
    // 1.08's hint for any loss says nothing of its mine, in either language.
    const std::string shown = lang->getLanguageIso();
    for (const auto& mine : {std::make_pair("en", "mine"), std::make_pair("es", "mina")}) {
        lang->setLanguageByIso(mine.first);
        EXPECT_EQ(std::string::npos, lang->getText("LBL_TUTORIAL_FAIL_8").find(mine.second)) << mine.first;
        EXPECT_NE(std::string::npos, lang->getText("LBL_TUTORIAL_FAIL_8_SHOCKED").find(mine.second)) << mine.first;
    }
    lang->setLanguageByIso(shown);
    // Index 0 is 1.01, whose hint is the same for any loss. Index 7 is 1.08, which has a hint of
    // its own for a shock. Index 8 is 2.01, the first level without a tutorial.
    for (unsigned level : {0u, 7u, 8u}) {
        enter(level);
        CWidget* panel = finalPanel("dialogo_fail");
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " in level " + std::to_string(level));
            playAndEnd(row.end);
            ASSERT_TRUE(panel->isVisible());
            const std::string text = dynamic_cast<CText*>(panel->getWidget("texto"))->getText();
            // As above, an untranslated key would otherwise match itself in the next check.
            EXPECT_NE(row.key, text) << "the language has the key";
            EXPECT_EQ(lang->getText(row.key), text);
            texts.insert(text);
            auto* tutorial = dynamic_cast<CText*>(panel->getWidget("tutorial_text"));
            EXPECT_EQ(level < 8, tutorial->isVisible());
            const char* hint = level == 0    ? "LBL_TUTORIAL_FAIL_1"
                               : row.shocked ? "LBL_TUTORIAL_FAIL_8_SHOCKED"
                                             : "LBL_TUTORIAL_FAIL_8";
            if (level < 8) {
                EXPECT_NE(hint, lang->getText(hint)) << "the language has the key";
                EXPECT_EQ(lang->getText(hint), tutorial->getText());
            }
            // Back to editing for the next row: playAndEnd has to be able to start the run again.
            screen->repeatBtn(event(panel->getWidget("boton_fail_repetir")));
        }
    }
    // Twelve losses were shown, four causes in three levels. Four different texts mean that the
    // cause alone chooses the text, not the level.
    EXPECT_EQ(4u, texts.size()) << "each loss says its own";
}

} // namespace
