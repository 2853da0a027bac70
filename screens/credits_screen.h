#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/menu_screen.h"

class CLabel;

// One animated label of a credits page. Its text is taken as UTF-8
// characters: the reveal scrambles and settles whole characters.
struct SCreditsLabel {
    // The text last given to the label.
    std::string shownText;
    // The label's text when the page began.
    std::string fullText;
    // fullText cut into its characters (an invalid byte is one character).
    std::vector<std::string> characters;
    // Indices of characters still scrambled; a revealed entry holds -1.
    std::vector<int> hiddenPositions;
    // Time gathered toward the next reveal, in ms.
    unsigned elapsed = 0;
    // The label's phases, in ms; the reveal reads enterTime.
    unsigned enterTime = 0;
    unsigned stayTime = 0;
    unsigned exitTime = 0;
    CLabel* label = nullptr;
};

// The state "CREDITS": its widget tree comes from "/gui/credits.xml". It
// plays the music "credits" and shows the pages "crPage1", "crPage2", ...
// one after another, the last followed by the first: each page's CLabel
// "title" and lines "crLine1", "crLine2", ... fade in while their letters
// settle from random characters, stay and fade out. The back button (on the
// release over it), the escape key, or an animation's end on "endCredits" or
// on the root lead to "MAIN_MENU". A page without a "title" label shows its
// lines alone; a file without "crPage1" shows only its decor.
class CCreditsScreen : public CMenuScreen
{
public:
    // Alpha units per millisecond of the fades.
    static constexpr float FADE_RATE = 0.2275f;
    // Share of a label's entry over which its letters settle.
    static constexpr float REVEAL_SHARE = 0.8f;

    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CCreditsScreen();

    // Music "credits", the decor, the first page; next state "GAME_END".
    void start() override;
    // Advances the page clock before the animations and the events.
    bool run(unsigned int ms) override;
    // Drops the page lists, then the running animations.
    void stop() override;

    // Leave handler. True.
    bool goMenu(const SEvent& e);

    // The phases of the current page after ms more.
    void runCredits(unsigned ms);
    // The next page, from its labels' current texts; now is not read.
    void crPageChange(unsigned now);
    // The title fades in while every label of the page settles its letters.
    void crTitleEnterAnim(unsigned ms);
    void crTitleExitAnim(unsigned ms);
    void crLineEnterAnim(unsigned ms, int line);
    void crLineExitAnim(unsigned ms, int line);

    int getPageIndex() const { return m_pageIndex; }
    unsigned getPageClock() const { return m_pageClock; }
    const std::vector<std::unique_ptr<SCreditsLabel>>& getLabels() const { return m_labels; }

    // The time, in ms, between two settled letters of a text of that many
    // characters entering over enterTime; at least 1, 0 for no character.
    static unsigned revealPeriod(unsigned enterTime, size_t characters);

protected:
    void bindHandlers() override;

private:
    // Appends the record of a label at the start of its page.
    void addLabel(CLabel* label, unsigned enter, unsigned stay, unsigned exit);
    void clearPages();

    std::vector<CWidget*> m_pages;
    CLabel* m_title = nullptr;
    std::vector<CLabel*> m_lines;
    int m_pageIndex = -1;
    unsigned m_pageClock = 0;
    unsigned m_pageEnterTime = 2000;
    unsigned m_pageStayTime = 2930;
    unsigned m_pageExitTime = 2000;
    unsigned m_titleEnterTime = 2000;
    unsigned m_titleStayTime = 2000;
    unsigned m_titleExitTime = 2000;
    unsigned m_lineEnterTime = 2000;
    unsigned m_lineStayTime = 3000;
    unsigned m_lineExitTime = 1930;
    // The title's record first, then one per line in line order.
    std::vector<std::unique_ptr<SCreditsLabel>> m_labels;
};
