/*
 * Steps a widget through frames picked by elapsed time. addKeyFrame keeps m_frames in time order,
 * and run relies on that order to find the interval holding m_elapsed; begin rewinds the clock and
 * shows the first entry.
 */
#include "gui/key_frame_anim.h"

#include <algorithm>

#include "gui/widget.h"

CKeyFrameAnim::CKeyFrameAnim(CWidget* target, bool cycle) : IAnimation(target), m_cycle(cycle), m_elapsed(0), m_total(0)
{
}

void CKeyFrameAnim::addKeyFrame(const SKeyFrame& k)
{
    m_frames.push_back(k);
    std::sort(m_frames.begin(), m_frames.end(),
              [](const SKeyFrame& a, const SKeyFrame& b) { return a.abstime < b.abstime; });
    m_total = m_frames.back().abstime;
}

bool CKeyFrameAnim::run(unsigned ticks)
{
    if (m_target == nullptr)
        return false;
    if (m_cycle) {
        // A total of 0 cannot be wrapped around.
        if (m_total == 0)
            return false;
        m_elapsed = (m_elapsed + ticks) % m_total;
    } else {
        m_elapsed += ticks;
        if (m_elapsed >= m_total)
            return false;
    }
    unsigned previous = 0;
    // Each entry covers the times above previous up to its own: with times 100 and 250, an elapsed
    // 100 picks the first and 101 the second. Elapsed 0 matches none, so the shown frame stays.
    for (const SKeyFrame& k : m_frames) {
        if (k.abstime >= m_elapsed && previous < m_elapsed) {
            m_target->setCurrentFrame(k.frame);
            break;
        }
        previous = k.abstime;
    }
    return true;
}

void CKeyFrameAnim::begin()
{
    IAnimation::begin();
    m_elapsed = 0;
    if (m_target != nullptr && !isCancelled() && !m_frames.empty())
        m_target->setCurrentFrame(m_frames.front().frame);
}

void CKeyFrameAnim::end()
{
    IAnimation::end();
}

IAnimation* CKeyFrameAnim::clone() const
{
    return new CKeyFrameAnim(*this);
}
