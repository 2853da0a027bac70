/*
 * Checks the play screen's constructor and its score arithmetic. The constructor is fed wrongly
 * typed values from the data store, then a usable home directory, which shows that its errors come
 * from reading keys and that files are first needed by loadResources. A table of scores is then
 * run through chargesOf.
 */
#include <gtest/gtest.h>

#include <string>

#include "play/in_game_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"

namespace
{

TEST(InGameScreen, ConstructorReadsItsFourKeysAndLoadsNothing)
{
    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    for (const char* key : {"homedir", "sound_pointer", "volume_fx", "volume_music"}) {
        SCOPED_TRACE(key);
        // The value is an unsigned int, a type the constructor does not accept for any of these
        // keys, so the error has to begin with the message naming this key.
        store.set<unsigned int>(key, 3u);
        try {
            CInGameScreen screen;
            ADD_FAILURE() << "nothing thrown";
        } catch (const CException& e) {
            EXPECT_EQ(-1, e.obtenerCodigo());
            EXPECT_EQ(
                0,
                std::string(e.obtenerDescripcion()).find(std::string("CDataStore::get: Invalid type for key ") + key));
        }
        // ADD_FAILURE does not leave the test, so this runs on both paths. A bad value left behind
        // could raise the error for the wrong key in the next round.
        store.erase(key);
    }

    zvtest::TempHome home;
    store.set<std::string>("homedir", home.path() + "/");
    CInGameScreen screen;
    EXPECT_EQ("GAME_END", screen.getNext());
    try {
        screen.loadResources();
        ADD_FAILURE() << "nothing thrown";
    } catch (const CException& e) {
        EXPECT_EQ(-14, e.obtenerCodigo());
        EXPECT_STREQ("CInGameScreen::loadResources Could not load main widget !\n", e.obtenerDescripcion());
    }
}

// The win panel's charge lines are what the costs took off, so that two
// passengers' full 100 each and their extras, less the charges, are the
// total shown.
TEST(InGameScreen, TheChargeLinesAddUpToTheTotal)
{
    const struct {
        const char* what;
        uint32_t passengerScore, excess, special, untouched, total;
        uint32_t chargedSpecial, chargedUntouched;
    } cases[] = {
        {"extras above the costs", 250, 50, 15, 15, 220, 15, 15},
        {"costs above the extras, the total at its floor", 278, 78, 0, 115, 200, 0, 78},
        {"the extras end within the special cost", 210, 10, 30, 20, 200, 10, 0},
        {"the extras end within the untouched cost", 240, 40, 30, 20, 200, 30, 10},
        {"no extras in a level that counts costs", 200, 0, 15, 10, 200, 0, 0},
        {"extras and no drawing cost", 250, 50, 0, 0, 250, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SWorldScore score;
        score.passengerScore = c.passengerScore;
        score.excess = c.excess;
        score.specialTrackCost = c.special;
        score.untouchedTrackCost = c.untouched;
        score.total = c.total;
        const CInGameScreen::SCharges charged = CInGameScreen::chargesOf(score);
        // The special cost is taken from the extras first and the untouched cost from what
        // remains: 40 extras against 30 and 20 give charges of 30 and 10.
        EXPECT_EQ(c.chargedSpecial, charged.special);
        EXPECT_EQ(c.chargedUntouched, charged.untouched);
        EXPECT_EQ(c.total, 2 * 100 + c.excess - charged.special - charged.untouched);
    }
}

} // namespace
