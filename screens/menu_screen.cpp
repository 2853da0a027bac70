/*
 * Gives the menu screens their moving decor, hover sound and notice of unsaved progress. start
 * launches a first jump and fade for each pixel; from then on the end of a fade-out calls
 * pixanimstep, which starts the next round. Just one animation per round may notify the pixel, or
 * the rounds would multiply. run keeps the notice in step with the save state.
 */
#include "screens/menu_screen.h"

#include <cstdlib>
#include <string>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/pos_anim.h"
#include "media/no_silence.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "states/game_state_manager.h"
#include "worldfiles/player_stats_file.h"

namespace
{

// A jump to (x2, y2) on the next frame, without an end notification.
CPosAnim jump(CWidget* w, float x1, float y1, float x2, float y2)
{
    // CPosAnim takes both x values before both y values, unlike this helper's parameters.
    CPosAnim anim(w, x1, x2, y1, y2, 0, false);
    anim.setEndNotify(nullptr);
    return anim;
}

} // namespace

void CMenuScreen::start()
{
    CGuiScreen::start();
    if (m_root == nullptr)
        return;
    showUnsavedNotice();
    for (int i = 1; i <= PIXEL_COUNT; ++i) {
        CWidget* w = m_root->getWidgetRecursive("pixel" + std::to_string(i));
        if (w == nullptr)
            continue;
        // The two prototypes belong to the root and serve all the pixels in turn, so each is
        // retargeted right before it is added. Only the fade-out notifies the pixel, which starts
        // the chain; without it the pixel jumps once and then rests.
        IAnimation* fadeIn = nullptr;
        IAnimation* fadeOut = nullptr;
        const QVX::CRect geom = w->getGeom();
        m_animManager->addAnimation(jump(w, geom.x, geom.y, geom.x - PIXEL_STEP, geom.y));
        // The prototypes themselves are retargeted: the manager runs copies.
        CDataStore& prototypes = m_root->getDataStore();
        if (prototypes.get<IAnimation*>("alphaIn", fadeIn) && fadeIn != nullptr) {
            fadeIn->setTarget(w);
            fadeIn->setEndNotify(nullptr);
        }
        if (prototypes.get<IAnimation*>("alphaOut", fadeOut) && fadeOut != nullptr) {
            fadeOut->setTarget(w);
            fadeOut->setEndNotify(w);
        }
        if (fadeIn != nullptr)
            m_animManager->addAnimation(*fadeIn);
        if (fadeOut != nullptr)
            m_animManager->addAnimation(*fadeOut);
    }
}

bool CMenuScreen::run(unsigned int ms)
{
    // The notice is touched only when the state has changed. The null check is needed because
    // showUnsavedNotice uses the root unchecked.
    if (m_root != nullptr && Zarvoline::PlayerStatsFile::isUnsaved() != m_unsavedShown)
        showUnsavedNotice();
    return CGuiScreen::run(ms);
}

void CMenuScreen::showUnsavedNotice()
{
    // Stored before the early return below; otherwise a screen without the notice would search the
    // tree again on each frame while progress is unsaved.
    m_unsavedShown = Zarvoline::PlayerStatsFile::isUnsaved();
    CWidget* notice = m_root->getWidgetRecursive(UNSAVED_NOTICE);
    if (notice == nullptr)
        return;
    // Stays null without a host, and the label then keeps the text it has.
    KSStatsClient::CMGServerIface* link = nullptr;
    CGameStateManager::getInstance()->m_dataStore.get<KSStatsClient::CMGServerIface*>("mg_server_iface", link);
    CLabel* label = dynamic_cast<CLabel*>(notice);
    if (link != nullptr && label != nullptr)
        label->setText(CLangManager::getInstance()->getText(UNSENT_TEXT));
    notice->setVisible(m_unsavedShown);
}

void CMenuScreen::bindHandlers()
{
    for (int i = 1; i <= PIXEL_COUNT; ++i) {
        if (CWidget* w = m_root->getWidgetRecursive("pixel" + std::to_string(i)))
            bind(w, EV_ANIM_END, &CMenuScreen::pixanimstep);
    }
}

bool CMenuScreen::pixanimstep(const SEvent& e)
{
    CWidget* w = e.widget;
    const QVX::CRect geom = w->getGeom();
    // The fraction is cut off so that jumps start and end on whole units: 12.7 becomes 12, and a
    // jump to the right ends at 27.
    const float x = static_cast<float>(static_cast<int>(geom.x));
    const float y = static_cast<float>(static_cast<int>(geom.y));
    float nx = x;
    float ny = y;
    randomStep(nx, ny);
    m_animManager->addAnimation(jump(w, x, y, nx, ny));
    // The remainder is 0 to 499, so a fade lasts 1000 to 1499 ms. Fade-in and fade-out draw
    // separate lengths, which also lets the pixels drift out of step with each other.
    CAlphaAnim fadeIn(w, 0, 255, PIXEL_FADE_MS + static_cast<unsigned>(std::rand()) % PIXEL_FADE_SPREAD_MS);
    fadeIn.setEndNotify(nullptr);
    m_animManager->addAnimation(fadeIn);
    // The fade-out's end notifies w itself: the next step.
    m_animManager->addAnimation(
        CAlphaAnim(w, 255, 0, PIXEL_FADE_MS + static_cast<unsigned>(std::rand()) % PIXEL_FADE_SPREAD_MS));
    return true;
}

void CMenuScreen::randomStep(float& x, float& y)
{
    switch (std::rand() % 4) {
    case 0:
        x -= PIXEL_STEP;
        break;
    case 1:
        x += PIXEL_STEP;
        break;
    case 2:
        y -= PIXEL_STEP;
        break;
    default:
        y += PIXEL_STEP;
        break;
    }
}

bool CMenuScreen::playHoverSound(const SEvent&)
{
    if (m_sound != nullptr)
        m_sound->reproducirFX("click");
    return true;
}
