#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/event.h"

class CAnimManagerNG;
class CWidget;
class IAnimation;

// The tutorial panel of the play screen (not a game state): for the level
// being played it shows up to MAX_SLIDES slides of text from the language
// keys "LVL<level>_<k>" (k from 1, without gaps), each with an optional help
// text under "LVL<level>_<k>_HELP", with back and next buttons, a counter
// "<slide>/<count>" and the mascot, whose mouth and eyes move. The
// program-wide data-store value "bTutorialOn" (bool; off when missing)
// switches the whole panel.
//
// Widgets below the panel: the buttons "next", "back", "help", the label
// "info", the text "tutoTexto", the mascot "tutorbot" with "boca" (mouth)
// and "ojos" (eyes). In the panel's parent: the button "boton_volver_help",
// the text "widget_cont" (content of a scroll area), and the direct children
// "help_info" (the help page) and "overlay_ingame" (the dialog layer of the
// play screen). A missing one throws CException -13 when it is first needed.
class CTutorialScreen
{
public:
    static const unsigned MAX_SLIDES = 10;

    struct STutorialSlide {
        std::string text;
        std::string help;
        // Names of widgets below the panel shown and hidden with the slide.
        std::vector<std::string> show;
        std::vector<std::string> hide;
        // Prototypes started with the slide; copies run in the manager.
        std::vector<std::unique_ptr<IAnimation>> anims;
        // Ids of the copies started, dropped when the slides are rebuilt.
        std::vector<unsigned> running;
    };

    // panel: the "tutoWidget" of the play screen's tree; not owned.
    explicit CTutorialScreen(CWidget* panel);
    virtual ~CTutorialScreen();

    // Prepares the panel for a level: binds the buttons and starts the
    // mascot. CException -13 without a panel; nothing more while off.
    void start();
    // Builds the slides of the level "num_level" (0 when missing) and shows
    // the first; false while off or when the level has no slide.
    bool showSlide();
    // With slides, the panel shows exactly while "overlay_ingame" is hidden,
    // so that it steps aside while a dialog of the play screen is up.
    void run(unsigned ms);

    // Handlers; each returns true.
    bool nextSlide(const SEvent& e);
    bool backSlide(const SEvent& e);
    // Shows or hides the help page with the dialog layer under it.
    bool toggleHelp(const SEvent& e);

    // Shows the current slide; e is not read.
    void changeSlide(const SEvent& e);
    // Fills the slides from the current language.
    void setupSlides();

    unsigned getCurrent() const { return m_current; }
    unsigned getCount() const { return m_count; }
    const STutorialSlide& getSlide(unsigned i) const { return m_slides[i]; }

private:
    CTutorialScreen(const CTutorialScreen&) = delete;
    CTutorialScreen& operator=(const CTutorialScreen&) = delete;

    // "bTutorialOn"; CException -1 when it holds another type.
    static bool isOn();
    // The panel's parent; CException -13 without one.
    CWidget* parent() const;
    // A direct child of the panel's parent; CException -13 when missing.
    CWidget* sibling(const std::string& name) const;
    // "info" := (current + 1) "/" count.
    void showCounter();

    unsigned m_current;
    unsigned m_count;
    CWidget* m_panel;
    CAnimManagerNG* m_animManager;
    STutorialSlide m_slides[MAX_SLIDES];
};
