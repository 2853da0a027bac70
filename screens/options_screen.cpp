/*
 * Lets the player set two volumes, the language and the tutorial switch, each applied at once,
 * with no confirming step. A dragged knob goes through slideDragMove to the field, the sound
 * manager and the program-wide data store; the arrow buttons step an index and pass it to
 * applyLanguage; the tutorial's two buttons take each other's place. Volumes and tutorial flag are
 * read back from the store on a later visit.
 */
#include "screens/options_screen.h"

#include <algorithm>

#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/progress_bar.h"
#include "gui/volume_slider.h"
#include "media/no_silence.h"
#include "media/sound_util.h"
#include "states/game_state_manager.h"

namespace
{

// The index of the last entry equal to value, or -1.
int lastIndexOf(const std::vector<std::string>& list, const std::string& value)
{
    // Counts from size down to 1 and looks at i - 1, because an unsigned index could not go below
    // 0 to end the loop. For an empty list the result is -1.
    for (size_t i = list.size(); i > 0; --i) {
        if (list[i - 1] == value)
            return static_cast<int>(i - 1);
    }
    return -1;
}

} // namespace

COptionsScreen::COptionsScreen()
    : CMenuScreen("/gui/options.xml", "COptionsScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<float>("volume_fx", m_fxVolume);
    store.get<float>("volume_music", m_musicVolume);
    store.get<CNoSilence*>("sound_pointer", m_sound);
    CLangManager* lang = CLangManager::getInstance();
    const std::vector<std::string> isos = lang->getLanguagesByIso();
    int index = lastIndexOf(isos, CLangManager::LANG_DEFAULT);
    // A language that is not found gives -1, which is raised to 0 before the cast to unsigned.
    if (index < 0)
        index = std::max(0, lastIndexOf(isos, lang->getLanguageIso()));
    m_languageIndex = static_cast<std::uint32_t>(index);
    // The index was found in the list of ISO codes but is used on this list of names, so both must
    // have the same order.
    m_languages = lang->getLanguagesByName();
}

void COptionsScreen::loadResources()
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    // Read again before the tree is built, so that the knobs placed by bindHandlers show the
    // volumes now in the store and not those from construction.
    store.get<float>("volume_fx", m_fxVolume);
    store.get<float>("volume_music", m_musicVolume);
    CMenuScreen::loadResources();
}

void COptionsScreen::bindHandlers()
{
    showVolume("volume_fx", m_fxVolume);
    showVolume("volume_music", m_musicVolume);
    for (const char* knob : {"volume_fx", "volume_music"}) {
        CWidget* w = m_root->tryGetWidget<CWidget>(knob);
        bind(w, EV_DRAG_START, &COptionsScreen::slideDragMove);
        bind(w, EV_DRAG_MOVE, &COptionsScreen::slideDragMove);
    }
    // With no languages the index 0 is already out of range, and the label is left empty.
    m_root->tryGetWidget<CLabel>("levelVar")
        ->setText(m_languageIndex < m_languages.size() ? m_languages[m_languageIndex] : "");
    bind(m_root->tryGetWidget<CWidget>("upBtn"), EV_CLICK, &COptionsScreen::upBtn);
    bind(m_root->tryGetWidget<CWidget>("downBtn"), EV_CLICK, &COptionsScreen::downBtn);
    bind(m_root->tryGetWidget<CWidget>("btnOpt1"), EV_CLICK, &COptionsScreen::btnTutorial1);
    bind(m_root->tryGetWidget<CWidget>("btnOpt2"), EV_CLICK, &COptionsScreen::btnTutorial2);
    CWidget* back = m_root->tryGetWidget<CWidget>("boton_volver");
    // The button leaves on the release over it, not on the click.
    bind(back, EV_MOUSE_UP, &COptionsScreen::goMenu);
    bind(back, EV_MOUSE_ENTER, &COptionsScreen::playHoverSound);
    CMenuScreen::bindHandlers();
}

void COptionsScreen::start()
{
    CMenuScreen::start();
    bool on = false;
    CGameStateManager::getInstance()->m_dataStore.get<bool>("bTutorialOn", on);
    if (m_root != nullptr)
        showTutorialSwitch(on);
}

void COptionsScreen::showVolume(const char* knob, float volume)
{
    volume = clampVolume(volume);
    // Placing and dragging must use the same KNOB_RANGE, or a knob would show another volume than
    // the one its position gives.
    VolumeSlider::place(m_root->tryGetWidget<CWidget>(knob), volume, KNOB_RANGE);
}

bool COptionsScreen::slideDragMove(const SEvent& e)
{
    CWidget* w = e.widget;
    // The start of a drag is accepted but changes nothing; the volume follows only the moves.
    if (w == nullptr || e.type == EV_DRAG_START)
        return true;
    const float value = VolumeSlider::drag(w, e, KNOB_RANGE);
    // Any widget but "volume_fx" counts as the music knob, so a third slider bound here would
    // change the music.
    const bool fx = w->getName() == "volume_fx";
    if (fx)
        m_fxVolume = value;
    else
        m_musicVolume = value;
    // Without a sound manager the value is still kept and stored.
    if (m_sound != nullptr) {
        if (fx)
            m_sound->setVolumenFX(value);
        else
            m_sound->setVolumenMusic(value);
    }
    CGameStateManager::getInstance()->m_dataStore.set<float>(fx ? "volume_fx" : "volume_music", value);
    return true;
}

bool COptionsScreen::upBtn(const SEvent&)
{
    if (m_languages.empty())
        return true;
    // With four languages, 2 goes to 3, and 3 wraps to 0.
    m_languageIndex = m_languageIndex + 1 < m_languages.size() ? m_languageIndex + 1 : 0;
    applyLanguage();
    return true;
}

bool COptionsScreen::downBtn(const SEvent&)
{
    // Besides having nothing to choose, an empty list would make size() - 1 below wrap to a huge
    // index.
    if (m_languages.empty())
        return true;
    // With four languages, 2 goes to 1 and 0 wraps to 3; an index beyond the list also lands on
    // the last entry.
    m_languageIndex = m_languageIndex > 0 && m_languageIndex <= m_languages.size()
                          ? m_languageIndex - 1
                          : static_cast<std::uint32_t>(m_languages.size() - 1);
    applyLanguage();
    return true;
}

void COptionsScreen::applyLanguage()
{
    // Needs a list that is not empty and an index within it; both callers see to that first.
    const std::string& name = m_languages[m_languageIndex];
    CLangManager::getInstance()->setLanguageByName(name);
    if (m_root != nullptr)
        m_root->tryGetWidget<CLabel>("levelVar")->setText(name);
}

bool COptionsScreen::btnTutorial1(const SEvent&)
{
    showTutorialSwitch(false);
    return true;
}

bool COptionsScreen::btnTutorial2(const SEvent&)
{
    showTutorialSwitch(true);
    return true;
}

void COptionsScreen::showTutorialSwitch(bool on)
{
    // "btnOpt1" is the face shown while the tutorial is on, and its click calls this with false,
    // which brings up "btnOpt2". Both are looked up before either is changed.
    CWidget* shown = m_root->tryGetWidget<CWidget>(on ? "btnOpt1" : "btnOpt2");
    CWidget* hidden = m_root->tryGetWidget<CWidget>(on ? "btnOpt2" : "btnOpt1");
    // The hidden button gives up its focus before the other takes it, and their z values are
    // swapped as well, so each call sets the full state of both, whatever it was before.
    hidden->setZ(100);
    hidden->setVisible(false);
    hidden->setFocus(false);
    shown->setZ(1);
    shown->setFocus(true);
    shown->setVisible(true);
    CGameStateManager::getInstance()->m_dataStore.set<bool>("bTutorialOn", on);
}

bool COptionsScreen::goMenu(const SEvent&)
{
    return leaveFor("MAIN_MENU");
}
