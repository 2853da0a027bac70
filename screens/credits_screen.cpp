/*
 * Plays the credits as a cycle of pages driven by one clock. Each frame run hands its time to
 * runCredits, which compares the clock with the enter, stay and exit times of title and lines and
 * calls the matching fade; past the page's total time, crPageChange collects the labels of the
 * next page. The letters of title and lines alike settle in crTitleEnterAnim. The lists hold raw
 * pointers into the widget tree: bindHandlers fills m_pages and stop empties it, so bindHandlers
 * must run again before another start can show pages.
 */
#include "screens/credits_screen.h"

#include <cstdlib>

#include "gui/anim_manager.h"
#include "gui/label.h"
#include "media/no_silence.h"
#include "states/game_state_manager.h"

namespace
{

// The text cut into UTF-8 characters: a lead byte with the continuation
// bytes (10xxxxxx) after it; a stray continuation byte stands alone.
std::vector<std::string> splitCharacters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t end = i + 1;
        // Only a byte with both top bits set gathers followers: the bytes 61 C3 B1 give two
        // entries, 61 alone and C3 B1 together.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0xC0) {
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
        }
        out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// The label's alpha after a fade of ms at FADE_RATE, up (rising) or down.
unsigned char fadedAlpha(const CLabel* label, unsigned ms, bool rising)
{
    // The result is a whole number and the casts drop the fraction: 16 ms make a step of 3.64, so
    // from 100 a rise gives 103 and a fall 96.
    const float step = static_cast<float>(ms) * CCreditsScreen::FADE_RATE;
    const float alpha = static_cast<float>(label->getAlpha());
    const float a = rising ? alpha + step : alpha - step;
    // The limits are tested on the float, before the cast: 250 plus 32 ms (7.28) is 257.28 and
    // gives 255, where a narrowed 257 would wrap to 1.
    if (rising)
        return a > 254.0f ? 255 : static_cast<unsigned char>(static_cast<int>(a));
    return a <= 0.0f ? 0 : static_cast<unsigned char>(static_cast<int>(a));
}

} // namespace

CCreditsScreen::CCreditsScreen()
    : CMenuScreen("/gui/credits.xml", "CCreditsScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "MAIN_MENU")
{
    const CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.get<CNoSilence*>("sound_pointer", m_sound);
}

void CCreditsScreen::bindHandlers()
{
    CWidget* back = m_root->tryGetWidget<CWidget>("boton_volver");
    // The button leaves on the release over it, not on the click.
    bind(back, EV_MOUSE_UP, &CCreditsScreen::goMenu);
    bind(back, EV_MOUSE_ENTER, &CCreditsScreen::playHoverSound);
    bind(m_root->tryGetWidget<CWidget>("endCredits"), EV_ANIM_END, &CCreditsScreen::goMenu);
    bind(m_root.get(), EV_ANIM_END, &CCreditsScreen::goMenu);
    CMenuScreen::bindHandlers();
    m_pages.clear();
    // The numbering must have no gap: with "crPage1" and "crPage3" alone the search ends at 2 and
    // only the first page is shown.
    for (int i = 1;; ++i) {
        CWidget* page = m_root->getWidgetRecursive("crPage" + std::to_string(i));
        if (page == nullptr)
            break;
        m_pages.push_back(page);
    }
}

void CCreditsScreen::start()
{
    if (m_sound != nullptr)
        m_sound->reproducirAmbiente("credits");
    CMenuScreen::start();
    // The index is -1 at first and again after stop, so this step lands on page 0.
    crPageChange(0);
}

bool CCreditsScreen::run(unsigned int ms)
{
    if (m_done)
        return false;
    runCredits(ms);
    m_animManager->run(static_cast<int>(ms));
    return handleEvents();
}

void CCreditsScreen::stop()
{
    clearPages();
    m_pages.clear();
    CMenuScreen::stop();
}

void CCreditsScreen::clearPages()
{
    m_labels.clear();
    m_lines.clear();
    m_title = nullptr;
    m_pageIndex = -1;
}

bool CCreditsScreen::goMenu(const SEvent&)
{
    return leaveFor("MAIN_MENU");
}

void CCreditsScreen::crPageChange(unsigned)
{
    m_pageClock = 0;
    m_labels.clear();
    m_lines.clear();
    m_title = nullptr;
    if (m_pages.empty()) {
        m_pageIndex = -1;
        return;
    }
    // From -1 this gives page 0; with three pages, 2 becomes 3, which is out of range and wraps to
    // 0.
    ++m_pageIndex;
    if (m_pageIndex < 0 || static_cast<size_t>(m_pageIndex) >= m_pages.size())
        m_pageIndex = 0;
    CWidget* page = m_pages[m_pageIndex];
    // A "title" that is no CLabel counts as missing. The title is recorded before the lines
    // because runCredits takes the front record for it and lets the lines' records start at index
    // 1.
    m_title = dynamic_cast<CLabel*>(page->getWidgetRecursive("title"));
    if (m_title != nullptr)
        addLabel(m_title, m_titleEnterTime, m_titleStayTime, m_titleExitTime);
    for (int i = 1;; ++i) {
        CLabel* line = dynamic_cast<CLabel*>(page->getWidgetRecursive("crLine" + std::to_string(i)));
        if (line == nullptr)
            break;
        m_lines.push_back(line);
        addLabel(line, m_lineEnterTime, m_lineStayTime, m_lineExitTime);
    }
}

void CCreditsScreen::addLabel(CLabel* label, unsigned enter, unsigned stay, unsigned exit)
{
    std::unique_ptr<SCreditsLabel> record(new SCreditsLabel());
    record->label = label;
    record->fullText = record->shownText = label->getText();
    record->characters = splitCharacters(record->fullText);
    // At first every character is scrambled, so each one's index is listed.
    for (size_t i = 0; i < record->characters.size(); ++i)
        record->hiddenPositions.push_back(static_cast<int>(i));
    record->enterTime = enter;
    record->stayTime = stay;
    record->exitTime = exit;
    m_labels.push_back(std::move(record));
}

void CCreditsScreen::runCredits(unsigned ms)
{
    // With the default times the title enters until 2000 ms, stays until 4000 and is gone by 6000,
    // while the lines enter until 2000, stay until 5000 and leave until 6930. The page's own times
    // also add up to 6930, so a change to one set must keep the sums in step or a fade is cut
    // short.
    m_pageClock += ms;
    const unsigned c = m_pageClock;
    if (c < m_titleEnterTime)
        crTitleEnterAnim(ms);
    else if (c < m_titleEnterTime + m_titleStayTime) {
        // The random picks of the reveal can miss letters, so the full text is put back here. It
        // is also the text crPageChange reads when the page comes round again.
        if (m_title != nullptr && !m_labels.empty())
            m_title->setText(m_labels.front()->fullText);
    } else if (c < m_titleEnterTime + m_titleStayTime + m_titleExitTime)
        crTitleExitAnim(ms);

    for (size_t k = 0; k < m_lines.size(); ++k) {
        if (c < m_lineEnterTime)
            crLineEnterAnim(ms, static_cast<int>(k));
        else if (c < m_lineEnterTime + m_lineStayTime) {
            // The lines' records follow the title's, when there is one.
            for (size_t i = m_title != nullptr ? 1 : 0; i < m_labels.size(); ++i)
                m_labels[i]->label->setText(m_labels[i]->fullText);
        } else if (c < m_lineEnterTime + m_lineStayTime + m_lineExitTime)
            crLineExitAnim(ms, static_cast<int>(k));
    }

    if (c > m_pageEnterTime + m_pageStayTime + m_pageExitTime)
        crPageChange(c);
}

unsigned CCreditsScreen::revealPeriod(unsigned enterTime, size_t characters)
{
    if (characters == 0)
        return 0;
    // 2000 ms over 20 characters is 100 ms each, times 0.8 gives a pick every 80 ms.
    const unsigned period =
        static_cast<unsigned>(static_cast<float>(enterTime) / static_cast<float>(characters) * REVEAL_SHARE);
    // A very long text would round down to 0, by which crTitleEnterAnim would then divide.
    return period > 0 ? period : 1;
}

void CCreditsScreen::crTitleEnterAnim(unsigned ms)
{
    if (m_title != nullptr) {
        m_title->setVisible(true);
        m_title->setAlpha(fadedAlpha(m_title, ms, true));
    }
    // The lines settle here too, even on a page without a title, so their reveal runs for the
    // title's enter time and not for their own.
    for (const std::unique_ptr<SCreditsLabel>& record : m_labels) {
        record->elapsed += ms;
        const unsigned period = revealPeriod(record->enterTime, record->characters.size());
        // Without a character there is nothing to scramble or settle.
        if (period == 0) {
            record->elapsed = 0;
            continue;
        }
        if (record->elapsed >= period) {
            // Rounded up, since the remainder is dropped below: 100 ms at a period of 80 make (100
            // + 79) / 80 = 2 picks. A pick may hit a position that is already settled, so the
            // number of picks is only an upper bound for the letters it reveals.
            const unsigned picks = (record->elapsed + period - 1) / period;
            for (unsigned i = 0; i < picks; ++i)
                record->hiddenPositions[std::rand() % record->hiddenPositions.size()] = -1;
            record->elapsed = 0;
        }
        std::vector<std::string> shown = record->characters;
        for (int p : record->hiddenPositions) {
            if (p >= 0)
                shown[p] = std::string(1, static_cast<char>(32 + std::rand() % 94));
        }
        record->shownText.clear();
        for (const std::string& character : shown)
            record->shownText += character;
        record->label->setText(record->shownText);
    }
}

void CCreditsScreen::crTitleExitAnim(unsigned ms)
{
    if (m_title != nullptr)
        m_title->setAlpha(fadedAlpha(m_title, ms, false));
}

void CCreditsScreen::crLineEnterAnim(unsigned ms, int line)
{
    CLabel* label = m_lines[line];
    label->setVisible(true);
    label->setAlpha(fadedAlpha(label, ms, true));
}

void CCreditsScreen::crLineExitAnim(unsigned ms, int line)
{
    CLabel* label = m_lines[line];
    const unsigned char a = fadedAlpha(label, ms, false);
    label->setAlpha(a);
    // Hidden once fully faded; crLineEnterAnim makes the line visible again.
    if (a == 0)
        label->setVisible(false);
}
