/*
 * Drives a screen made of widgets loaded from a GUI file. The root is null until loadResources
 * builds it and again after unloadResources; run and paint test for that, so both work on an
 * unloaded screen. The constructor takes "homedir" from the data store, so that key has to be set
 * before a screen is created.
 */
#include "core/gui_screen.h"

#include <SDL/SDL.h>

#include "core/game_state_manager.h"
#include "gui/anim_manager.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "platform/kscommon/exception.h"

CGuiScreen::CGuiScreen(std::string guiFile, std::string loadFailure, std::string escapeState)
    : m_guiFile(std::move(guiFile)), m_loadFailure(std::move(loadFailure)), m_escapeState(std::move(escapeState))
{
    CGameStateManager::getInstance()->m_dataStore.get<std::string>("homedir", m_homeDir);
}

void CGuiScreen::loadResources()
{
    // A second call keeps the tree that is there, so pointers from getRoot stay valid.
    if (m_root != nullptr)
        return;
    m_root.reset(CResourceLoader::createGUIFromXML(m_homeDir, m_guiFile));
    if (m_root == nullptr)
        throw CException(-14, "%s", m_loadFailure.c_str());
}

void CGuiScreen::unloadResources()
{
    m_root.reset();
}

bool CGuiScreen::run(unsigned int ms)
{
    CAnimManagerNG::getInstance()->run(static_cast<int>(ms));
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Leaves at once: events queued behind Escape stay in SDL's queue for whoever polls next.
        if (!m_escapeState.empty() && event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
            setNext(m_escapeState);
            return false;
        }
        if (m_root != nullptr)
            m_root->handleEvent(event, 0, 0);
    }
    return true;
}

void CGuiScreen::paint(SDL_Surface*)
{
    if (m_root != nullptr)
        m_root->draw();
}

void CGuiScreen::stop()
{
    CAnimManagerNG::getInstance()->deleteAll();
}
