#pragma once

#include "core/gui_screen.h"

class CNoSilence;

// The state "SPLASH", the first one: shows "/gui/splash1.xml" for
// SHOW_MS milliseconds, or until the escape key, then ends the game. The
// studio card "splash" shows in the first half, the title card "splash2" in
// the second. Unlike the other screens it runs the animations before it
// tests m_done, so that an animation's end can finish the visit in the
// same frame.
class CSplashScreen : public CGuiScreen
{
public:
    static const unsigned int SHOW_MS = 2000;

    // Reads "homedir" and "sound_pointer"; a key of another type throws the
    // data store's CException -1. Loads nothing.
    CSplashScreen();

    // A GUI file that does not load leaves the root null; start reports it.
    void loadResources() override;
    // CException -13 without a root, or when "texto", "boton_ok", "splash"
    // or "splash2" is missing.
    void start() override;
    bool run(unsigned int ms) override;

private:
    // Owned by the minigame object.
    CNoSilence* m_sound = nullptr;
    // Time shown since start.
    unsigned int m_elapsed = 0;
    // Widgets of m_root.
    CWidget* m_studioCard = nullptr;
    CWidget* m_titleCard = nullptr;
};
