/*
 * Interpolates a bar's progress over time: begin() rewinds and shows the start value, run() writes
 * the current one, and end() writes the exact final value, since a run that finishes writes none.
 */
#include "gui/progress_anim.h"

#include "gui/progress_bar.h"
#include "platform/kscommon/exception.h"

CProgressAnim::CProgressAnim(CWidget* target, float from, float to, unsigned duration, bool cycle)
    : IAnimation(target), m_duration(duration), m_elapsed(0), m_from(from), m_to(to), m_cycle(cycle),
      m_bar(dynamic_cast<CProgressBar*>(target))
{
    if (target == nullptr)
        throw CException(-1, "CProgressAni Target is null\n");
}

bool CProgressAnim::run(unsigned ticks)
{
    if (m_bar == nullptr || !advance(m_elapsed, ticks, m_duration, m_cycle))
        return false;
    m_bar->setProgress(interpolate(m_from, m_to, fraction(m_elapsed, m_duration)));
    return true;
}

void CProgressAnim::begin()
{
    IAnimation::begin();
    m_elapsed = 0;
    if (m_bar != nullptr && !isCancelled())
        m_bar->setProgress(m_from);
}

void CProgressAnim::end()
{
    if (m_bar != nullptr)
        m_bar->setProgress(m_to);
    IAnimation::end();
}

IAnimation* CProgressAnim::clone() const
{
    // The copy points at the same bar and keeps the elapsed time, which begin() resets.
    return new CProgressAnim(*this);
}
