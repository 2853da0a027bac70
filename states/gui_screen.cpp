/*
 * Carries a screen through one visit. Loading builds the tree and binds the handlers, then each
 * run advances the animations and passes input to the tree. A handler does not switch states
 * itself: leaveFor records the target and sets m_done, and the false that run returns next makes
 * the manager read that target.
 */
#include "states/gui_screen.h"

#include <SDL/SDL.h>

#include "gui/anim_manager.h"
#include "gui/resource_loader.h"
#include "platform/kscommon/exception.h"
#include "states/game_state_manager.h"

CGuiScreen::CGuiScreen(std::string guiFile, std::string loadFailure, EEscapeKey escape, std::string escapeState)
    : m_animManager(CAnimManagerNG::getInstance()), m_guiFile(std::move(guiFile)),
      m_loadFailure(std::move(loadFailure)), m_escape(escape), m_escapeState(std::move(escapeState))
{
    // A missing key is no error here: get returns false and leaves m_homeDir as it was.
    CGameStateManager::getInstance()->m_dataStore.get<std::string>("homedir", m_homeDir);
}

void CGuiScreen::loadResources()
{
    m_animManager = CAnimManagerNG::getInstance();
    if (m_root == nullptr) {
        m_root.reset(CResourceLoader::createGUIFromXML(m_homeDir, m_guiFile));
        if (m_root == nullptr)
            throw CException(-14, "%s", m_loadFailure.c_str());
    }
    bindHandlers();
}

void CGuiScreen::unloadResources()
{
    m_root.reset();
}

void CGuiScreen::start()
{
    m_done = false;
    // EEK_LEAVE names no state of its own, so escape then ends the game unless setNext was called
    // later in the visit.
    setNext("GAME_END");
}

bool CGuiScreen::run(unsigned int ms)
{
    if (m_done)
        return false;
    m_animManager->run(static_cast<int>(ms));
    return handleEvents();
}

bool CGuiScreen::handleEvents()
{
    SDL_Event event;
    // A handler that sets m_done does not end this loop: the remaining events still reach the
    // tree, and a later leaveFor replaces the earlier target.
    while (SDL_PollEvent(&event)) {
        if (m_escape != EEK_NONE && event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
            if (m_escape == EEK_LEAVE_TO)
                setNext(m_escapeState);
            return false;
        }
        if (m_root != nullptr)
            m_root->handleEvent(event, 0, 0);
    }
    return true;
}

bool CGuiScreen::leaveFor(const std::string& next)
{
    m_done = true;
    setNext(next);
    return true;
}

void CGuiScreen::paint(SDL_Surface*)
{
    if (m_root != nullptr)
        m_root->draw();
}

void CGuiScreen::stop()
{
    // The animation manager is shared, so this also ends animations that the screen did not start.
    m_animManager->deleteAll();
}
