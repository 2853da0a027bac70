/*
 * Shows two pictures one after the other and then leads to the main menu. loadResources must have
 * built the tree before start, which hands two sequences to the animation manager; run advances
 * them on each call. Both sequences begin together, the second with a wait as long as the whole
 * first one. The end of its last step notifies the root, whose handler goMain leaves the state.
 */
#include "screens/splash_screen.h"

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/resource_loader.h"
#include "gui/sequence_anim.h"
#include "gui/widget.h"
#include "media/no_silence.h"
#include "platform/kscommon/exception.h"
#include "states/game_state_manager.h"

namespace
{

// The steps of the two pictures, in ms: "splash" fades in, stays, fades out;
// "splash2" waits for it, then does the same, quicker.
const unsigned FIRST_FADE_MS = 2000;
// Three steps of 2000 ms make 6000 ms, the length of the first picture's sequence.
const unsigned SECOND_WAIT_MS = 3 * FIRST_FADE_MS;
const unsigned SECOND_FADE_MS = 1000;
// 6000 + 3 * 1000 = 9000 ms; changing a step without SHOW_MS stops the build.
static_assert(SECOND_WAIT_MS + 3 * SECOND_FADE_MS == CSplashScreen::SHOW_MS, "the splash lasts its steps");

// Equal from and to values make a step that merely holds the picture for ms.
CAlphaAnim fade(CWidget* w, unsigned char from, unsigned char to, unsigned ms, bool wholeTree)
{
    CAlphaAnim anim(w, from, to, ms);
    anim.m_recursive = wholeTree;
    return anim;
}

} // namespace

CSplashScreen::CSplashScreen() : CGuiScreen("/gui/splash1.xml", "", EEK_NONE)
{
    CGameStateManager::getInstance()->m_dataStore.get<CNoSilence*>("sound_pointer", m_sound);
}

void CSplashScreen::loadResources()
{
    m_animManager = CAnimManagerNG::getInstance();
    // A tree that is still loaded is kept, not built twice.
    if (m_root == nullptr)
        m_root.reset(CResourceLoader::createGUIFromXML(m_homeDir, "/gui/splash1.xml"));
}

void CSplashScreen::start()
{
    if (m_root == nullptr)
        throw CException(-13, "CSplashScreen::start  Rootwidget is null, please load a widget first!\n");
    m_root->tryGetWidget<CLabel>("texto")->setVisible(false);
    m_root->tryGetWidget<CWidget>("boton_ok")->setVisible(false);
    CWidget* first = m_root->tryGetWidget<CWidget>("splash");
    CWidget* second = m_root->tryGetWidget<CWidget>("splash2");

    CSequenceAnim firstFades(first, false);
    firstFades.addAnimation(fade(first, 0, 255, FIRST_FADE_MS, true));
    firstFades.addAnimation(fade(first, 255, 255, FIRST_FADE_MS, false));
    firstFades.addAnimation(fade(first, 255, 0, FIRST_FADE_MS, true));
    m_animManager->addAnimation(firstFades);

    CSequenceAnim secondFades(second, false);
    // Holds the second picture fully transparent while the first one plays.
    secondFades.addAnimation(fade(second, 0, 0, SECOND_WAIT_MS, false));
    secondFades.addAnimation(fade(second, 0, 255, SECOND_FADE_MS, false));
    secondFades.addAnimation(fade(second, 255, 255, SECOND_FADE_MS, false));
    CAlphaAnim last = fade(second, 255, 0, SECOND_FADE_MS, false);
    // Only this step notifies the root, so goMain is not called when an earlier step ends.
    last.setEndNotify(m_root.get());
    secondFades.addAnimation(last);
    m_animManager->addAnimation(secondFades);

    bind(m_root.get(), EV_ANIM_END, &CSplashScreen::goMain);
    if (m_sound != nullptr)
        m_sound->reproducirFX("splash");
    setNext("MAIN_MENU");
    m_done = false;
}

bool CSplashScreen::run(unsigned int ms)
{
    m_animManager->run(static_cast<int>(ms));
    // Tested after the animations have moved on; once set, events are no longer handled.
    if (m_done)
        return false;
    return handleEvents();
}

bool CSplashScreen::goMain(const SEvent&)
{
    return leaveFor("MAIN_MENU");
}
