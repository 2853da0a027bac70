/*
 * Holds what the kinds of animation share: uids, the begin and end notifications and the
 * arithmetic of time. A timed kind adds the ticks with advance(), turns the elapsed time into a
 * share with fraction(), and interpolates with it.
 */
#include "gui/animation.h"

#include <SDL/SDL_events.h>

#include "gui/widget.h"

unsigned IAnimation::st_currentUid = 0;

IAnimation::IAnimation(CWidget* target)
    : m_target(target), m_beginNotify(target), m_endNotify(target), m_uid(st_currentUid++), m_recursive(false),
      m_cancelled(false)
{
}

IAnimation::IAnimation(const IAnimation& other)
    : m_target(other.m_target), m_beginNotify(other.m_beginNotify), m_endNotify(other.m_endNotify), m_uid(other.m_uid),
      m_recursive(other.m_recursive), m_cancelled(false)
{
}

namespace
{

void notify(CWidget* widget, EvType type, IAnimation* animation, CWidget* target)
{
    if (widget == nullptr)
        return;
    // The event is built on the stack and handed straight to the widget instead of being posted to
    // SDL's queue.
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    event.user.type = SDL_USEREVENT;
    event.user.code = type;
    event.user.data1 = animation;
    event.user.data2 = target;
    widget->tryCallHandlerEvent(type, event, 0, 0);
}

} // namespace

void IAnimation::begin()
{
    notify(m_beginNotify, EV_ANIM_BEGIN, this, m_target);
}

void IAnimation::end()
{
    notify(m_endNotify, EV_ANIM_END, this, m_target);
}

bool IAnimation::usesWidget(const CWidget* w) const
{
    return w != nullptr && (m_target == w || m_beginNotify == w || m_endNotify == w);
}

void IAnimation::cancel()
{
    m_cancelled = true;
}

bool IAnimation::advance(unsigned& elapsed, unsigned ticks, unsigned duration, bool cycle)
{
    elapsed += ticks;
    if (elapsed < duration)
        return true;
    if (!cycle || duration == 0)
        return false;
    // The surplus is kept so that a loop does not drift: with duration 400, 390 plus 30 ticks
    // gives 420 and wraps to 20.
    elapsed %= duration;
    return true;
}

float IAnimation::fraction(unsigned elapsed, unsigned duration)
{
    if (duration == 0)
        return 0.0f;
    return static_cast<float>(elapsed) / static_cast<float>(duration);
}

int IAnimation::truncate(float v)
{
    // Only NaN differs from itself. It would pass both range tests below, and converting it to int
    // is undefined.
    if (v != v)
        return 0;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    if (v >= 2147483648.0f)
        return 2147483647;
    return static_cast<int>(v);
}
