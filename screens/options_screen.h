#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/menu_screen.h"

// The state "OPTIONS": its widget tree comes from "/gui/options.xml". Two
// sliders set the effects and the music volume, two buttons cycle the
// language, a switch turns the tutorial panel on or off; the back button and
// the escape key lead to "MAIN_MENU".
//
// A slider is a direct child of the root ("volFx", "volMusica") holding the
// knob ("volume_fx", "volume_music"), a CProgressBar "progressbar" and a
// CLabel "percent". The knob is dragged between x = 0 and KNOB_RANGE; the
// volume is its x / KNOB_RANGE, applied to the sound manager and to the
// program-wide "volume_fx" or "volume_music" as the knob moves. The language
// is shown in "levelVar" and cycled by "upBtn" and "downBtn"; "btnOpt1"
// (shown while the tutorial is on) and "btnOpt2" (while off) switch
// "bTutorialOn". A widget missing from the file throws CException -13.
class COptionsScreen : public CMenuScreen
{
public:
    // The knobs' travel, in logical units.
    static const int KNOB_RANGE = 540;

    // Reads "homedir", "volume_fx", "volume_music", "sound_pointer" from the
    // program-wide data store; a key of another type throws the data store's
    // CException -1. The language shown first is the default one, else the
    // current one, else the first. Loads nothing.
    COptionsScreen();

    // Reads the volumes again, builds the tree, places the knobs and shows
    // the volumes and the language.
    void loadResources() override;
    // The decor; the tutorial switch as "bTutorialOn" has it (off when
    // missing); next state "GAME_END".
    void start() override;

    // Drag start and move of a knob: a move takes it along the mouse's
    // horizontal motion within 0..KNOB_RANGE, and its volume follows it at
    // once; a start only accepts the drag (its motion arrives as a move
    // too). True.
    bool slideDragMove(const SEvent& e);
    // Next and previous language, wrapping; nothing without languages. True.
    bool upBtn(const SEvent& e);
    bool downBtn(const SEvent& e);
    // Tutorial off ("btnOpt1") and on ("btnOpt2"). True.
    bool btnTutorial1(const SEvent& e);
    bool btnTutorial2(const SEvent& e);
    // Leave handler. True.
    bool goMenu(const SEvent& e);

    float getFxVolume() const { return m_fxVolume; }
    float getMusicVolume() const { return m_musicVolume; }
    const std::vector<std::string>& getLanguages() const { return m_languages; }
    std::uint32_t getLanguageIndex() const { return m_languageIndex; }

protected:
    void bindHandlers() override;

private:
    // Places the knob at volume's x and shows the volume in its slider.
    void showVolume(const char* knob, float volume);
    // Makes the language at m_languageIndex current and shows it.
    void applyLanguage();
    // Shows one switch button, hides the other, and stores the switch.
    void showTutorialSwitch(bool on);

    float m_fxVolume = 0;
    float m_musicVolume = 0;
    std::vector<std::string> m_languages;
    std::uint32_t m_languageIndex = 0;
};
