/*
 * Moves a widget's alpha along a straight line in time: begin() rewinds and shows the first value,
 * run() the values in between. The exact last value comes from end(), because run() applies
 * nothing on the call that reaches the duration.
 */
#include "gui/alpha_anim.h"

#include "gui/widget.h"

CAlphaAnim::CAlphaAnim(CWidget* target, unsigned char from, unsigned char to, unsigned duration)
    : IAnimation(target), m_from(from), m_to(to), m_duration(duration), m_elapsed(0)
{
}

bool CAlphaAnim::run(unsigned ticks)
{
    if (m_target == nullptr || !advance(m_elapsed, ticks, m_duration, false))
        return false;
    // From 0 to 255 over 1000 ms, 500 ms elapsed gives 127.5, which is cut to 127.
    const int a = truncate(interpolate(m_from, m_to, fraction(m_elapsed, m_duration)));
    apply(static_cast<unsigned char>(a & 0xff));
    return true;
}

void CAlphaAnim::begin()
{
    IAnimation::begin();
    m_elapsed = 0;
    if (m_target != nullptr && !isCancelled())
        apply(m_from);
}

void CAlphaAnim::end()
{
    if (m_target != nullptr)
        apply(m_to);
    IAnimation::end();
}

IAnimation* CAlphaAnim::clone() const
{
    return new CAlphaAnim(*this);
}

void CAlphaAnim::apply(unsigned char alpha)
{
    if (m_recursive)
        m_target->setAlphaRec(alpha);
    else
        m_target->setAlpha(alpha);
}
