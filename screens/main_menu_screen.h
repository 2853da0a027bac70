#pragma once

#include "screens/menu_screen.h"

// The state "MAIN_MENU": its widget tree comes from "/gui/main_menu.xml". Its
// four buttons lead to "PLAYER", "OPTIONS", "CREDITS" and "GAME_END"; the
// escape key leaves with the next state as it stands ("GAME_END" unless a
// button was clicked in the same frame). It plays the music "menu" and
// animates, besides the decor pixels, three clouds "cloudOver1" to
// "cloudOver3" and four button halos "botonFX1" to "botonFX4", each with its
// own "alphaIn", "alphaOut" and "alphaIdle" prototypes looping; neighbouring
// halos pulse out of phase. A cloud or halo that is missing, or lacks a
// prototype, goes without (a prototype of another type throws CException -1).
//
// The play button has a sparkle of six pixels "pixel1_jugar" to
// "pixel6_jugar" that wander away from its edges and fade
// (playHoverAnimStart); nothing in the menu starts it.
class CMainMenuScreen : public CMenuScreen
{
public:
    // The sparkle's steps and its fade, in ms.
    static const unsigned SPARKLE_STEP_MS = 100;
    static const unsigned SPARKLE_FADE_MS = 1000;
    static const int SPARKLE_PIXELS = 6;

    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CMainMenuScreen();

    // Music "menu", next state "GAME_END", the decor, clouds and halos; then
    // clears the state manager's state-change hook.
    void start() override;

    // Leave handlers (click). True.
    bool goPlay(const SEvent& e);
    bool goOptions(const SEvent& e);
    bool goCredits(const SEvent& e);
    bool goExit(const SEvent& e);

    // Starts the sparkle unless one runs: every sparkle pixel shown at its
    // place, stepping and fading out; the fade of "pixel3_jugar" notifies
    // "boton_jugar", whose animation end stops it. True.
    bool playHoverAnimStart(const SEvent& e);
    // Puts the sparkle pixels back at their places, hidden. True.
    bool playHoverAnimStop(const SEvent& e);
    // The next step of a shown sparkle pixel, SPARKLE_STEP_MS long, one
    // PIXEL_STEP in a random direction; a hidden one stops. True.
    bool pixanimstep_btn(const SEvent& e);

    // The id of the running sparkle's first step, -1 when none runs.
    int getHoverAnimId() const { return m_hoverAnimId; }

protected:
    // CException -13 when one of the four buttons is missing.
    void bindHandlers() override;

private:
    // Adds a looping sequence on w of its own prototypes, in that order.
    void loopPrototypes(CWidget* w, const char* const (&order)[3]);

    int m_hoverAnimId = -1;
};
