#include <gtest/gtest.h>

#include <string>

#include "play/in_game_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"

namespace
{

TEST(InGameScreen, ConstructorReadsItsFourKeysAndLoadsNothing)
{
    zvtest::ProgramStoreScope programStore;
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    for (const char* key : {"homedir", "sound_pointer", "volume_fx", "volume_music"}) {
        SCOPED_TRACE(key);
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

} // namespace
