/*
 * Counts a label's text from one number to another. run interpolates in float and writes the value
 * into the format; begin and end write m_from and m_to straight from the integers, so both ends
 * are exact even where float would round.
 */
#include "gui/number_anim.h"

#include <utility>

#include "gui/label.h"

CNumberAnim::CNumberAnim(CWidget* target, int from, int to, unsigned duration, std::string format)
    : IAnimation(target), m_from(from), m_to(to), m_duration(duration), m_elapsed(0), m_format(std::move(format))
{
}

CLabel* CNumberAnim::label() const
{
    // Gives null for a missing target or one that is not a CLabel, and run then finishes at once.
    return dynamic_cast<CLabel*>(m_target);
}

std::string CNumberAnim::replace(int value, std::string format)
{
    // Only the first # is replaced: 42 in "# of #" gives "42 of #".
    const std::string::size_type at = format.find('#');
    if (at != std::string::npos)
        format.replace(at, 1, std::to_string(value));
    return format;
}

bool CNumberAnim::run(unsigned ticks)
{
    CLabel* l = label();
    if (l == nullptr || !advance(m_elapsed, ticks, m_duration, false))
        return false;
    const float v = interpolate(static_cast<float>(m_from), static_cast<float>(m_to), fraction(m_elapsed, m_duration));
    l->setText(replace(truncate(v), m_format));
    return true;
}

void CNumberAnim::begin()
{
    IAnimation::begin();
    m_elapsed = 0;
    if (CLabel* l = isCancelled() ? nullptr : label())
        l->setText(replace(m_from, m_format));
}

void CNumberAnim::end()
{
    // Written even when cancelled, unlike the text in begin.
    if (CLabel* l = label())
        l->setText(replace(m_to, m_format));
    IAnimation::end();
}

IAnimation* CNumberAnim::clone() const
{
    return new CNumberAnim(*this);
}
