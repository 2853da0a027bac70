#pragma once

#include "states/gui_screen.h"

class CNoSilence;

// The state "SPLASH", the first one: fades the two pictures of
// "/gui/splash1.xml" in and out one after the other ("splash" over the first
// six seconds, "splash2" over the last three), plays the effect "splash" and
// leaves for "MAIN_MENU" when the last fade ends, SHOW_MS after start. It has
// no escape key and no button: input goes to the tree and cannot shorten
// it. Unlike the other screens it runs the animations before it tests
// m_done, so that the last fade's end leaves in the same frame.
class CSplashScreen : public CGuiScreen
{
public:
    // From start to the switch to "MAIN_MENU", in frames whose lengths
    // divide every step (a step's left-over time is not carried over).
    static const unsigned int SHOW_MS = 9000;

    // Reads "homedir" and "sound_pointer"; a key of another type throws the
    // data store's CException -1. Loads nothing.
    CSplashScreen();

    // A GUI file that does not load leaves the root null; start reports it.
    // Binds nothing.
    void loadResources() override;
    // CException -13 without a root, or when "texto" (a CLabel), "boton_ok",
    // "splash" or "splash2" is missing. Hides "texto" and "boton_ok", starts
    // the two fade sequences, binds the root's animation end to goMain and
    // plays "splash".
    void start() override;
    bool run(unsigned int ms) override;

    // The end of the last fade: leaves for "MAIN_MENU". True.
    bool goMain(const SEvent& e);

private:
    // Owned by the minigame object.
    CNoSilence* m_sound = nullptr;
};
