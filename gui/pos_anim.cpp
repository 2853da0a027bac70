/*
 * Places a widget on a line by the elapsed share of the duration. begin() rewinds and run() steps;
 * a run whose advance() returns false writes nothing, so end() supplies the exact end point.
 */
#include "gui/pos_anim.h"

#include "gui/widget.h"

CPosAnim::CPosAnim(CWidget* target, float x1, float x2, float y1, float y2, unsigned duration, bool cycle)
    : IAnimation(target), m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2), m_cycle(cycle), m_duration(duration), m_elapsed(0)
{
}

bool CPosAnim::run(unsigned ticks)
{
    if (m_target == nullptr || !advance(m_elapsed, ticks, m_duration, m_cycle))
        return false;
    const float t = fraction(m_elapsed, m_duration);
    m_target->setPosicion(interpolate(m_x1, m_x2, t), interpolate(m_y1, m_y2, t));
    return true;
}

void CPosAnim::begin()
{
    IAnimation::begin();
    m_elapsed = 0;
    if (m_target != nullptr && !isCancelled())
        m_target->setPosicion(m_x1, m_y1);
}

void CPosAnim::end()
{
    // Moved before the base end() notifies, so a listener finds the widget already there.
    if (m_target != nullptr)
        m_target->setPosicion(m_x2, m_y2);
    IAnimation::end();
}

IAnimation* CPosAnim::clone() const
{
    return new CPosAnim(*this);
}
