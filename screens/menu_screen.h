#pragma once

#include "states/gui_screen.h"

class CNoSilence;

// A menu or profile screen: the screen life cycle with the decor every such
// screen carries, five "pixel1" to "pixel5" widgets that keep jumping by
// PIXEL_STEP and fading, and the hover sound of its buttons.
//
// The decor's fades are the "alphaIn" and "alphaOut" prototypes of the
// root's data store. A screen without a pixel, or a root without one of the
// two prototypes, goes without it.
class CMenuScreen : public CGuiScreen
{
public:
    // Jump of a pixel, in logical units.
    static const int PIXEL_STEP = 15;
    // A pixel's fades last PIXEL_FADE_MS plus up to PIXEL_FADE_SPREAD_MS - 1.
    static const unsigned PIXEL_FADE_MS = 1000;
    static const unsigned PIXEL_FADE_SPREAD_MS = 500;
    static const int PIXEL_COUNT = 5;
    // The label of the player and statistics screens that says the
    // player's progress could not be saved (PlayerStatsFile::isUnsaved).
    static constexpr const char* UNSAVED_NOTICE = "aviso_no_guardado";
    // Its text with a host, in place of the one about "stats.xml": what did
    // not reach the server goes with the next game.
    static constexpr const char* UNSENT_TEXT = "LBL_STATS_UNSENT";

    // Clears m_done, sets the next state "GAME_END", starts the decor and,
    // where the screen has UNSAVED_NOTICE, shows it while the progress is
    // not saved.
    void start() override;
    // The notice follows the answers to saves that come during the visit.
    bool run(unsigned int ms) override;

    // The decor step of a pixel whose fade-out ended: it jumps PIXEL_STEP one
    // way (rand() % 4: left, right, up, down), fades in and, at the same time,
    // out again; the fade-out's end comes back here. True.
    bool pixanimstep(const SEvent& e);
    // Plays the effect "click" once; nothing without a sound manager. True.
    bool playHoverSound(const SEvent& e);

protected:
    using CGuiScreen::CGuiScreen;

    // Binds the decor pixels to pixanimstep.
    void bindHandlers() override;
    // Moves (x, y) by PIXEL_STEP one way, drawn with rand() % 4: left,
    // right, up, down.
    static void randomStep(float& x, float& y);

    // "sound_pointer", read by the screens that play sounds; owned by the
    // minigame object.
    CNoSilence* m_sound = nullptr;

private:
    // Shows UNSAVED_NOTICE, where the screen has it, as isUnsaved says.
    void showUnsavedNotice();

    // What the notice last showed.
    bool m_unsavedShown = false;
};
