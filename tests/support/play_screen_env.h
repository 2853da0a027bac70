#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/anim_manager.h"
#include "gui/lang_manager.h"
#include "gui/resource_loader.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "play/in_game_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/temp_dir.h"
#include "worldfiles/resource_loader.h"

class CNoSilence;

namespace zvtest
{

inline void dropPlayScreenHandlers()
{
    for (const char* kind : {"worldview", "gametoolbar"})
        CResourceLoader::st_elementHandlers.erase(kind);
}

// What the play screen finds around it in the game, for a test over a
// temporary home: no animation running, the game's data behind the home, a
// "savefiles" folder, the language, the GUI handlers of the world view and
// the toolbar, the home and the sound manager in the data store and no host
// (the caller's ProgramStoreScope takes the keys away again).
// Header only: the support library does not link the game.
inline void setUpPlayScreen(const TempHome& home, CNoSilence* sound)
{
    CAnimManagerNG::getInstance()->deleteAll();
    CResourceLoader::clearCache();
    ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(sourcePath("data").c_str(), 1))
        << sourcePath("data") << " " << QVX::FsManager::getInstance()->getError();
    ASSERT_TRUE(QVX::FsManager::getInstance()->mkdir("savefiles"));
    CLangManager::getInstance()->setupLanguage();
    dropPlayScreenHandlers();
    CResourceLoader::registerElementHandler("worldview", &Zarvoline::ResourceLoader::createWorldView);
    CResourceLoader::registerElementHandler("gametoolbar", &Zarvoline::ResourceLoader::createGameToolbar);
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.set<std::string>("homedir", home.path() + "/");
    store.set<CNoSilence*>("sound_pointer", sound);
    store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", nullptr);
}

// After the screen has stopped: drops the animations, the handlers and the
// cached documents and images.
inline void tearDownPlayScreen()
{
    CAnimManagerNG::getInstance()->deleteAll();
    dropPlayScreenHandlers();
    CResourceLoader::clearCache();
    CImageCache::getInstance()->clearCache();
}

// Leaves the screen entered before, if any, as the state manager does.
inline void leavePlayScreen(std::unique_ptr<CInGameScreen>& screen)
{
    if (!screen)
        return;
    screen->stop();
    screen->unloadResources();
    screen.reset();
}

// Enters the level on a new screen as the state manager does.
inline void enterPlayScreen(std::unique_ptr<CInGameScreen>& screen, unsigned level)
{
    leavePlayScreen(screen);
    CGameStateManager::getInstance()->m_dataStore.set<unsigned>("num_level", level);
    screen.reset(new CInGameScreen());
    screen->loadResources();
    screen->start();
}

} // namespace zvtest
