#include "gui/animation.h"

#include <SDL/SDL_events.h>

#include "gui/widget.h"

unsigned IAnimation::st_currentUid = 0;

IAnimation::IAnimation(CWidget* target)
    : m_target(target), m_beginNotify(target), m_endNotify(target), m_uid(st_currentUid++), m_recursive(false)
{
}

namespace
{

// The notification: a user event whose code is the event type, data1 the
// animation and data2 its target; only the notified widget's own handler runs.
void notify(CWidget* widget, EvType type, IAnimation* animation, CWidget* target)
{
    if (widget == nullptr)
        return;
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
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
