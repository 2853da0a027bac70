/*
 * Runs the tutorial panel over the play screen. start binds the buttons and sets the mascot
 * moving; showSlide then reads the level's texts through setupSlides and shows the first one. The
 * button handlers move m_current within m_count and let changeSlide put the slide's text, help and
 * counter into the widgets. run keeps the panel out of the way while the dialog layer is visible,
 * which is also how opening the help page hides it.
 */
#include "play/tutorial_screen.h"

#include <cstddef>

#include "core/logger.h"
#include "gui/anim_manager.h"
#include "gui/button.h"
#include "gui/event_wrapper.h"
#include "gui/key_frame_anim.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/scroll_widget.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "platform/kscommon/exception.h"
#include "states/game_state_manager.h"

namespace
{

// The mascot's loops: (frame, time in ms). The mouth talks for 2.8 s; the
// eyes blink now and then over 5.8 s, so that the two rarely line up.
const CKeyFrameAnim::SKeyFrame MOUTH_KEYS[] = {{0, 200},  {3, 400},  {2, 600},  {1, 800},  {4, 1000},
                                               {2, 1200}, {1, 1300}, {2, 1600}, {3, 1800}, {0, 2800}};
const CKeyFrameAnim::SKeyFrame EYE_KEYS[] = {{0, 1000}, {1, 1100}, {0, 2200}, {1, 2300}, {0, 2600},
                                             {1, 2700}, {0, 5000}, {1, 5100}, {0, 5700}, {1, 5800}};

// Starts a looping key-frame animation of the widget.
template <std::size_t N>
void startLoop(CAnimManagerNG* manager, CWidget* target, const CKeyFrameAnim::SKeyFrame (&keys)[N])
{
    // This object ends with the function; what goes on looping is the manager's own copy.
    CKeyFrameAnim anim(target, true);
    for (const CKeyFrameAnim::SKeyFrame& key : keys)
        anim.addKeyFrame(key);
    manager->addAnimation(anim);
}

} // namespace

// A null panel is accepted here and refused only by start. The other methods use m_panel
// unchecked, so start has to come first.
CTutorialScreen::CTutorialScreen(CWidget* panel)
    : m_current(0), m_count(0), m_panel(panel), m_animManager(CAnimManagerNG::getInstance())
{
}

CTutorialScreen::~CTutorialScreen()
{
    CLogger::log(3, "CTutorialScreen::destructor \n");
}

bool CTutorialScreen::isOn()
{
    bool on = false;
    CGameStateManager::getInstance()->m_dataStore.get<bool>("bTutorialOn", on);
    return on;
}

CWidget* CTutorialScreen::parent() const
{
    CWidget* p = m_panel->getParent();
    if (p == nullptr)
        throw CException(-13, "CTutorialScreen::parent The panel %s has no parent \n", m_panel->getName().c_str());
    return p;
}

CWidget* CTutorialScreen::sibling(const std::string& name) const
{
    CWidget* w = parent()->getWidget(name);
    if (w == nullptr)
        throw CException(-13, "CWidget::tryGetWidget Could not find widget %s \n", name.c_str());
    return w;
}

// The panel is checked before the switch is acted on, so a null panel throws even while the
// tutorial is off. Each call subscribes the handlers and adds both loops again, so call it once
// per panel.
void CTutorialScreen::start()
{
    const bool on = isOn();
    if (m_panel == nullptr)
        throw CException(-13, "CTutorialScreen::start  Rootwidget is null, please load a widget first!\n");
    if (!on)
        return;
    m_panel->tryGetWidget<CButton>("next")->subscribeEvent(
        EV_CLICK, MakeEventWrapper(&CTutorialScreen::nextSlide, this, nullptr));
    m_panel->tryGetWidget<CButton>("back")->subscribeEvent(
        EV_CLICK, MakeEventWrapper(&CTutorialScreen::backSlide, this, nullptr));
    m_panel->tryGetWidget<CButton>("help")->subscribeEvent(
        EV_CLICK, MakeEventWrapper(&CTutorialScreen::toggleHelp, this, nullptr));
    parent()
        ->tryGetWidget<CButton>("boton_volver_help")
        ->subscribeEvent(EV_CLICK, MakeEventWrapper(&CTutorialScreen::toggleHelp, this, nullptr));

    CWidget* mouth = m_panel->tryGetWidget<CWidget>("boca");
    CWidget* eyes = m_panel->tryGetWidget<CWidget>("ojos");
    startLoop(m_animManager, mouth, MOUTH_KEYS);
    startLoop(m_animManager, eyes, EYE_KEYS);
    mouth->setVisible(true);
    eyes->setVisible(true);
    m_panel->tryGetWidget<CWidget>("tutorbot")->setCurrentFrame(0);
}

bool CTutorialScreen::showSlide()
{
    if (!isOn())
        return false;
    // Reset before the slides are rebuilt, since changeSlide shows whatever m_current points at
    // and the last level may have ended on a later slide.
    m_current = 0;
    setupSlides();
    if (m_slides[0].text.empty())
        return false;
    changeSlide(SEvent());
    return true;
}

void CTutorialScreen::setupSlides()
{
    for (STutorialSlide& slide : m_slides) {
        slide.text.clear();
        slide.help.clear();
        // The ids are the only hold on the running copies, so these must be deleted before the
        // list is cleared.
        for (unsigned id : slide.running)
            m_animManager->deleteAnimationById(id);
        slide.running.clear();
        slide.anims.clear();
        slide.show.clear();
        slide.hide.clear();
    }

    unsigned level = 0;
    CGameStateManager::getInstance()->m_dataStore.get<unsigned>("num_level", level);
    m_count = 0;
    CLangManager* lang = CLangManager::getInstance();
    for (unsigned k = 1; k <= MAX_SLIDES; ++k) {
        // Levels count from 0 in the data store but from 1 in the keys: level 0 reads "LVL1_1"
        // with "LVL1_1_HELP", then "LVL1_2" and so on.
        const std::string key = "LVL" + std::to_string(level + 1) + "_" + std::to_string(k);
        const std::string helpKey = key + "_HELP";
        const std::string text = lang->getText(key);
        const std::string help = lang->getText(helpKey);
        // Slides keep their own index: the keys are expected without gaps.
        STutorialSlide& slide = m_slides[k - 1];
        // A text equal to its own key is taken as missing. The slide then stays empty and is not
        // counted.
        if (text != key) {
            slide.text = text;
            slide.help = help;
            ++m_count;
        }
        // The help button goes through the slide's show and hide lists, so changeSlide sets it
        // afresh for each slide.
        if (help == helpKey)
            slide.hide.push_back("help");
        else
            slide.show.push_back("help");
    }

    m_panel->tryGetWidget<CButton>("back")->setVisible(false);
    if (m_count < 2)
        m_panel->tryGetWidget<CButton>("next")->setVisible(false);
}

void CTutorialScreen::changeSlide(const SEvent&)
{
    STutorialSlide& slide = m_slides[m_current];
    for (const std::string& name : slide.show)
        m_panel->tryGetWidget<CWidget>(name)->setVisible(true);
    for (const std::string& name : slide.hide)
        m_panel->tryGetWidget<CWidget>(name)->setVisible(false);

    m_panel->tryGetWidget<CText>("tutoTexto")->setText(slide.text);
    CText* help = parent()->tryGetWidget<CText>("widget_cont");
    help->setText(slide.help);
    // The new help text may be longer or shorter than the last, so the scroll area is updated
    // first and then put back to the top. A help text with another kind of parent is left as it
    // is.
    if (CScrollWidget* scroll = dynamic_cast<CScrollWidget*>(help->getParent())) {
        scroll->updateScrollVisibility();
        scroll->setScrollY(0);
    }

    for (const std::unique_ptr<IAnimation>& anim : slide.anims)
        slide.running.push_back(m_animManager->addAnimation(*anim));
    showCounter();
    m_panel->setVisible(true);
}

void CTutorialScreen::showCounter()
{
    // m_current counts from 0, the display from 1: the first of three slides reads "1/3".
    m_panel->tryGetWidget<CLabel>("info")->setText(std::to_string(m_current + 1) + "/" + std::to_string(m_count));
}

bool CTutorialScreen::nextSlide(const SEvent& e)
{
    // current + 1 < count rather than current < count - 1: no wrap at count 0.
    if (m_current + 1 < m_count) {
        ++m_current;
        showCounter();
        changeSlide(e);
        // With three slides, going from index 1 to 2 reaches the last one, since 2 + 1 >= 3, and
        // "next" disappears.
        if (m_current + 1 >= m_count)
            m_panel->tryGetWidget<CButton>("next")->setVisible(false);
        m_panel->tryGetWidget<CButton>("back")->setVisible(true);
    }
    return true;
}

bool CTutorialScreen::backSlide(const SEvent& e)
{
    // m_current is unsigned: stepping back from 0 would wrap to a huge index far outside m_slides.
    if (m_current == 0)
        return true;
    --m_current;
    showCounter();
    changeSlide(e);
    if (m_current == 0)
        m_panel->tryGetWidget<CButton>("back")->setVisible(false);
    m_panel->tryGetWidget<CButton>("next")->setVisible(true);
    return true;
}

bool CTutorialScreen::toggleHelp(const SEvent&)
{
    CWidget* page = sibling("help_info");
    CWidget* overlay = sibling("overlay_ingame");
    // Page and overlay are each flipped from their own state, so they stay together only if they
    // were both shown or both hidden before.
    page->setVisible(!page->isVisible());
    overlay->setVisible(!overlay->isVisible());
    return true;
}

void CTutorialScreen::run(unsigned)
{
    // Sets the visibility on every call, so a change made elsewhere lasts only until the next one.
    // Without slides the panel is left as it is, and the overlay is not even looked up.
    if (m_count != 0)
        m_panel->setVisible(!sibling("overlay_ingame")->isVisible());
}
