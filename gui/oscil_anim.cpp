/*
 * Drives a widget's position with a cosine: the constructor keeps the centre and the angular
 * speed, and each run computes an absolute position from the elapsed time, so rounding does not
 * build up.
 */
#include "gui/oscil_anim.h"

#include <cmath>

#include "gui/widget.h"
#include "platform/kscommon/exception.h"

COscilAnim::COscilAnim(CWidget* target, int amplitude, unsigned period, Axis axis, bool cycle)
    : IAnimation(target), m_amplitude(amplitude), m_period(period), m_axis(axis), m_cycle(cycle), m_elapsed(0),
      m_omega(period > 0 ? 2.0 * M_PI / static_cast<float>(period) : 0.0), m_x0(0), m_y0(0)
{
    if (target == nullptr)
        throw CException(-13, "COscilAnim:: No target widget !\n");
    const QVX::CRect g = target->getGeom();
    m_x0 = truncate(g.x);
    m_y0 = truncate(g.y);
}

bool COscilAnim::run(unsigned ticks)
{
    if (m_target == nullptr || !advance(m_elapsed, ticks, m_period, m_cycle))
        return false;
    // Amplitude 10 and period 1000 give 10 near elapsed 0, 0 at 250 and -10 at 500: the swing
    // starts at its far side.
    const long double d = m_amplitude * static_cast<long double>(std::cos(m_elapsed * m_omega));
    const QVX::CRect g = m_target->getGeom();
    if (m_axis == AXIS_X)
        m_target->setPosicion(static_cast<float>(m_x0 + d), g.y);
    else
        m_target->setPosicion(g.x, static_cast<float>(m_y0 + d));
    return true;
}

IAnimation* COscilAnim::clone() const
{
    return new COscilAnim(*this);
}
