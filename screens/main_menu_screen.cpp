/*
 * Runs the main menu: each button's click handler names the state to leave for, and start adds the
 * looping pulses of clouds and halos to the decor of CMenuScreen. The play button's sparkle is a
 * chain of events: a finished step reaches pixanimstep_btn, which adds the next one for as long as
 * the pixel is visible. playHoverAnimStop breaks the chain by hiding the pixels. m_hoverAnimId
 * tells whether a sparkle is under way.
 */
#include "screens/main_menu_screen.h"

#include <string>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/pos_anim.h"
#include "gui/sequence_anim.h"
#include "media/no_silence.h"
#include "states/game_state_manager.h"

namespace
{

// Where the sparkle pixels rest, about the play button's edges.
const struct {
    float x;
    float y;
} SPARKLE_HOME[CMainMenuScreen::SPARKLE_PIXELS] = {{130, 231}, {130, 245}, {130, 259},
                                                   {364, 245}, {364, 259}, {364, 245}};

// Both orders are the same cycle, started one phase apart: while one halo fades in its neighbour
// idles, then one fades out as the other fades in.
const char* const PULSE_IN_FIRST[3] = {"alphaIn", "alphaOut", "alphaIdle"};
const char* const PULSE_IDLE_FIRST[3] = {"alphaIdle", "alphaIn", "alphaOut"};

std::string sparkleName(int i)
{
    return "pixel" + std::to_string(i) + "_jugar";
}

} // namespace

CMainMenuScreen::CMainMenuScreen()
    : CMenuScreen("/gui/main_menu.xml", "CMainMenuScreen::loadResources Could not load main widget !\n", EEK_LEAVE)
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}

void CMainMenuScreen::bindHandlers()
{
    CWidget* play = m_root->tryGetWidget<CWidget>("boton_jugar");
    CWidget* options = m_root->tryGetWidget<CWidget>("boton_opciones");
    CWidget* credits = m_root->tryGetWidget<CWidget>("boton_creditos");
    CWidget* exit = m_root->tryGetWidget<CWidget>("boton_salir");
    // Sparkle pixels are optional and skipped when absent, unlike the four buttons. Their names
    // differ from those of the decor pixels, so the base class binds its own step to other
    // widgets.
    for (int i = 1; i <= SPARKLE_PIXELS; ++i) {
        if (CWidget* w = m_root->getWidgetRecursive(sparkleName(i)))
            bind(w, EV_ANIM_END, &CMainMenuScreen::pixanimstep_btn);
    }
    bind(play, EV_CLICK, &CMainMenuScreen::goPlay);
    bind(play, EV_ANIM_END, &CMainMenuScreen::playHoverAnimStop);
    bind(options, EV_CLICK, &CMainMenuScreen::goOptions);
    bind(credits, EV_CLICK, &CMainMenuScreen::goCredits);
    bind(exit, EV_CLICK, &CMainMenuScreen::goExit);
    for (CWidget* button : {play, options, credits, exit})
        bind(button, EV_MOUSE_ENTER, &CMainMenuScreen::playHoverSound);
    // Without this call the decor pixels would have no handler for the end of their fades and
    // would stop after the first round.
    CMenuScreen::bindHandlers();
}

void CMainMenuScreen::start()
{
    if (m_sound != nullptr)
        m_sound->reproducirAmbiente("menu");
    CMenuScreen::start();
    if (m_root != nullptr) {
        for (int i = 1; i <= 3; ++i) {
            if (CWidget* w = m_root->getWidgetRecursive("cloudOver" + std::to_string(i)))
                loopPrototypes(w, PULSE_IN_FIRST);
        }
        for (int i = 1; i <= 4; ++i) {
            if (CWidget* w = m_root->getWidgetRecursive("botonFX" + std::to_string(i)))
                loopPrototypes(w, i % 2 == 1 ? PULSE_IN_FIRST : PULSE_IDLE_FIRST);
        }
    }
    CGameStateManager::getInstance()->clearStateChangeHook();
}

void CMainMenuScreen::loopPrototypes(CWidget* w, const char* const (&order)[3])
{
    CSequenceAnim loop(w, true);
    for (const char* name : order) {
        IAnimation* prototype = nullptr;
        // One missing prototype gives up the whole loop; nothing has reached the animation manager
        // by then, so the widget simply stays still.
        if (!w->getDataStore().get<IAnimation*>(name, prototype) || prototype == nullptr)
            return;
        // The target is set before the prototype joins the sequence, so that what is added already
        // animates w.
        prototype->setTarget(w);
        loop.addAnimation(*prototype);
    }
    m_animManager->addAnimation(loop);
}

bool CMainMenuScreen::goPlay(const SEvent&)
{
    return leaveFor("PLAYER");
}

bool CMainMenuScreen::goOptions(const SEvent&)
{
    return leaveFor("OPTIONS");
}

bool CMainMenuScreen::goCredits(const SEvent&)
{
    return leaveFor("CREDITS");
}

bool CMainMenuScreen::goExit(const SEvent&)
{
    return leaveFor("GAME_END");
}

bool CMainMenuScreen::playHoverAnimStart(const SEvent& e)
{
    if (m_hoverAnimId >= 0 || m_root == nullptr)
        return true;
    // Puts the pixels back first, so the geometry read below is their resting place, and sets the
    // id to -1, so the first pixel found can record its own.
    playHoverAnimStop(e);
    CWidget* play = m_root->getWidgetRecursive("boton_jugar");
    for (int i = 1; i <= SPARKLE_PIXELS; ++i) {
        CWidget* w = m_root->getWidgetRecursive(sparkleName(i));
        if (w == nullptr)
            continue;
        w->setVisible(true);
        const QVX::CRect geom = w->getGeom();
        // The first step goes left: "pixel1_jugar" moves from x 130 to 115 in 100 ms. Its end
        // notifies the pixel, and pixanimstep_btn takes over.
        const unsigned id = m_animManager->addAnimation(
            CPosAnim(w, geom.x, geom.x - PIXEL_STEP, geom.y, geom.y, SPARKLE_STEP_MS, false));
        if (m_hoverAnimId < 0)
            m_hoverAnimId = static_cast<int>(id);
        // The fade runs beside the steps, about ten of them in its 1000 ms. Its end must not
        // notify the pixel itself, or pixanimstep_btn would take it for a finished step and start
        // a second chain.
        CAlphaAnim fade(w, 255, 0, SPARKLE_FADE_MS);
        // The third pixel's fade ends the sparkle.
        fade.setEndNotify(i == 3 ? play : nullptr);
        m_animManager->addAnimation(fade);
    }
    return true;
}

bool CMainMenuScreen::playHoverAnimStop(const SEvent&)
{
    if (m_root != nullptr) {
        for (int i = 1; i <= SPARKLE_PIXELS; ++i) {
            if (CWidget* w = m_root->getWidgetRecursive(sparkleName(i))) {
                w->setPosicion(SPARKLE_HOME[i - 1].x, SPARKLE_HOME[i - 1].y);
                w->setVisible(false);
            }
        }
    }
    m_hoverAnimId = -1;
    return true;
}

bool CMainMenuScreen::pixanimstep_btn(const SEvent& e)
{
    CWidget* w = e.widget;
    // A step still running when playHoverAnimStop hides the pixel ends here without a successor.
    if (w == nullptr || !w->isVisible())
        return true;
    const QVX::CRect geom = w->getGeom();
    float x = geom.x;
    float y = geom.y;
    randomStep(x, y);
    // The end notification is left on, so this step's end calls this handler again.
    m_animManager->addAnimation(CPosAnim(w, geom.x, x, geom.y, y, SPARKLE_STEP_MS, false));
    return true;
}
