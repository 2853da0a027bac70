/*
 * Turns a widget's sprite from one angle to another over a set time. begin resets the clock and
 * sets the start angle, run advances the clock and interpolates, and end sets the final angle.
 */
#include "gui/rotate_anim.h"

#include "gui/widget.h"
#include "media/frame_sprite.h"

CRotateAnim::CRotateAnim(CWidget* target, int from, int to, unsigned duration, bool cycle)
    : IAnimation(target), m_from(from), m_to(to), m_duration(duration), m_elapsed(0), m_cycle(cycle)
{
}

CFrameSprite* CRotateAnim::sprite() const
{
    return m_target != nullptr ? m_target->getSprite() : nullptr;
}

bool CRotateAnim::run(unsigned ticks)
{
    CFrameSprite* s = sprite();
    if (s == nullptr || !advance(m_elapsed, ticks, m_duration, m_cycle))
        return false;
    s->setRotation(interpolate(static_cast<float>(m_from), static_cast<float>(m_to), fraction(m_elapsed, m_duration)));
    return true;
}

void CRotateAnim::begin()
{
    IAnimation::begin();
    m_elapsed = 0;
    // The base begin can leave this animation cancelled; the target is then left alone.
    if (isCancelled())
        return;
    if (CFrameSprite* s = sprite())
        s->setRotation(static_cast<float>(m_from));
}

void CRotateAnim::end()
{
    // Set before the base end, so that whatever it sets off finds the final angle.
    if (CFrameSprite* s = sprite())
        s->setRotation(static_cast<float>(m_to));
    IAnimation::end();
}

IAnimation* CRotateAnim::clone() const
{
    return new CRotateAnim(*this);
}
