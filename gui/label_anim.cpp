/*
 * Types out a label's text by cutting a copy of it to a length derived from the elapsed time. The
 * constructor takes the copy because run overwrites the label's own text; end puts it back whole.
 */
#include "gui/label_anim.h"

#include <cstdint>

#include "core/logger.h"
#include "gui/label.h"

CLabelAnim::CLabelAnim(CLabel* label, unsigned ticksPerChar, bool cycle)
    : IAnimation(label), m_cycle(cycle), m_elapsed(0), m_ticksPerChar(ticksPerChar), m_total(0), m_label(label)
{
    if (label != nullptr)
        m_text = label->getText();
    m_total = static_cast<unsigned>(m_text.size()) * ticksPerChar;
    CLogger::log(3, "CLabelAnim::CLabelAnim Params %d %d %s\n", static_cast<int>(m_total),
                 static_cast<int>(m_ticksPerChar), m_text.c_str());
}

bool CLabelAnim::run(unsigned ticks)
{
    if (m_label == nullptr)
        return false;
    m_elapsed += ticks;
    if (m_cycle) {
        // The whole text stays one more step; 0 ms per character cannot step.
        if (m_ticksPerChar == 0)
            return false;
        // With 3 bytes at 100 ms the period is 400: elapsed 300 to 399 shows all three, then 400
        // wraps to 0. The 64-bit sum keeps the divisor from overflowing to 0.
        m_elapsed = static_cast<unsigned>(m_elapsed % (std::uint64_t(m_ticksPerChar) + m_total));
    } else if (m_elapsed >= m_total) {
        return false;
    }
    // m_ticksPerChar is not 0 here: a one-shot animation would then have m_total 0 and has already
    // returned.
    const unsigned n = m_elapsed / m_ticksPerChar;
    m_label->setText(n == 0 ? std::string(" ") : m_text.substr(0, n));
    return true;
}

void CLabelAnim::begin()
{
    IAnimation::begin();
    if (m_label != nullptr && !isCancelled())
        m_label->setText(" ");
}

void CLabelAnim::end()
{
    if (m_label != nullptr)
        m_label->setText(m_text);
    IAnimation::end();
}

IAnimation* CLabelAnim::clone() const
{
    return new CLabelAnim(*this);
}
