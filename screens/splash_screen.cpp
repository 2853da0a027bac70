#include "screens/splash_screen.h"

#include "core/game_state_manager.h"
#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/no_silence.h"
#include "platform/kscommon/exception.h"

CSplashScreen::CSplashScreen() : CGuiScreen("/gui/splash1.xml", "", EEK_LEAVE_TO, "GAME_END")
{
    CGameStateManager::getInstance()->m_dataStore.get<CNoSilence*>("sound_pointer", m_sound);
}

void CSplashScreen::loadResources()
{
    m_animManager = CAnimManagerNG::getInstance();
    if (m_root == nullptr)
        m_root.reset(CResourceLoader::createGUIFromXML(m_homeDir, "/gui/splash1.xml"));
}

void CSplashScreen::start()
{
    if (m_root == nullptr)
        throw CException(-13, "CSplashScreen::start  Rootwidget is null, please load a widget first!");
    m_root->tryGetWidget<CLabel>("texto")->setVisible(false);
    m_root->tryGetWidget<CWidget>("boton_ok")->setVisible(false);
    m_studioCard = m_root->tryGetWidget<CWidget>("splash");
    m_titleCard = m_root->tryGetWidget<CWidget>("splash2");
    m_studioCard->setVisible(true);
    m_titleCard->setVisible(false);
    if (m_sound != nullptr)
        m_sound->reproducirFX("splash");
    CGuiScreen::start();
    m_elapsed = 0;
}

bool CSplashScreen::run(unsigned int ms)
{
    m_animManager->run(static_cast<int>(ms));
    m_elapsed += ms;
    if (m_elapsed >= SHOW_MS / 2) {
        m_studioCard->setVisible(false);
        m_titleCard->setVisible(true);
    }
    if (m_elapsed >= SHOW_MS)
        m_done = true;
    if (m_done)
        return false;
    return handleEvents();
}
