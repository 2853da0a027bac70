#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "screens/credits_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_menu_screen.h"
#include "screens/options_screen.h"
#include "screens/player_screen.h"
#include "screens/splash_screen.h"
#include "screens/stats_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"

namespace
{

struct SScreenCase {
    const char* name;
    std::function<IGameState*()> make;
    std::set<std::string> keys; // data-store keys the constructor reads
    const char* loadFailure;    // loadResources' text when its GUI file is missing
};

const std::vector<SScreenCase>& screenCases()
{
    static const std::vector<SScreenCase> cases = {
        {"splash", [] { return new CSplashScreen(); }, {"homedir", "sound_pointer"}, nullptr},
        {"main menu",
         [] { return new CMainMenuScreen(); },
         {"homedir", "sound_pointer"},
         "CMainMenuScreen::loadResources Could not load main widget !\n"},
        {"credits",
         [] { return new CCreditsScreen(); },
         {"homedir", "sound_pointer"},
         "CCreditsScreen::loadResources Could not load main widget !\n"},
        {"options",
         [] { return new COptionsScreen(); },
         {"homedir", "sound_pointer", "volume_fx", "volume_music"},
         "COptionsScreen::loadResources Could not load main widget !\n"},
        {"player",
         [] { return new CPlayerScreen(); },
         {"homedir", "sound_pointer"},
         "CPlayerScreen::loadResources Could not load main widget !\n"},
        {"stats",
         [] { return new CStatsScreen(); },
         {"homedir"},
         "CPlayerScreen::loadResources Could not load main widget !\n"},
        {"loading",
         [] { return new CLoadingScreen(); },
         {},
         "CLoadingScreen::loadResources Could not load main widget !\n"},
    };
    return cases;
}

const char* const PROGRAM_KEYS[] = {"homedir", "sound_pointer", "volume_fx", "volume_music"};

TEST(Screens, ConstructorsReadTheirKeysAndThrowOnAnotherType)
{
    for (const SScreenCase& c : screenCases()) {
        for (const char* key : PROGRAM_KEYS) {
            SCOPED_TRACE(std::string(c.name) + " with " + key + " of another type");
            zvtest::ProgramStoreScope programStore;
            CGameStateManager::getInstance()->m_dataStore.set<int>(key, 7);
            std::unique_ptr<IGameState> screen;
            if (c.keys.count(key) == 0) {
                EXPECT_NO_THROW(screen.reset(c.make()));
                continue;
            }
            try {
                screen.reset(c.make());
                ADD_FAILURE() << "nothing thrown";
            } catch (const CException& e) {
                EXPECT_EQ(-1, e.obtenerCodigo());
                EXPECT_EQ(0, std::string(e.obtenerDescripcion())
                                 .find(std::string("CDataStore::get: Invalid type for key ") + key))
                    << e.obtenerDescripcion();
            }
        }
        zvtest::ProgramStoreScope programStore;
        std::unique_ptr<IGameState> screen(c.make());
        EXPECT_EQ("GAME_END", screen->getNext()) << c.name;
        // Unloading what was never loaded is harmless.
        screen->unloadResources();
    }
}

TEST(Screens, AMissingGuiFileIsReportedWithTheScreensText)
{
    zvtest::ProgramStoreScope programStore;
    zvtest::TempHome home;
    CGameStateManager::getInstance()->m_dataStore.set<std::string>("homedir", home.path() + "/");
    for (const SScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IGameState> screen(c.make());
        try {
            screen->loadResources();
            // The splash screen refuses its missing tree when it starts.
            EXPECT_EQ(nullptr, c.loadFailure);
            screen->start();
            ADD_FAILURE() << "nothing thrown";
        } catch (const CException& e) {
            if (c.loadFailure != nullptr) {
                EXPECT_EQ(-14, e.obtenerCodigo());
                EXPECT_STREQ(c.loadFailure, e.obtenerDescripcion());
            } else {
                EXPECT_EQ(-13, e.obtenerCodigo());
                EXPECT_STREQ("CSplashScreen::start  Rootwidget is null, please load a widget first!\n",
                             e.obtenerDescripcion());
            }
        }
    }
}

} // namespace
