#pragma once

class CWidget;

// A time-driven change of one widget. Callers build a prototype and hand it to
// CAnimManagerNG::addAnimation, which runs a copy of it.
class IAnimation
{
public:
    // Target, begin-notify and end-notify widget = target; takes the next uid.
    explicit IAnimation(CWidget* target);
    virtual ~IAnimation() {}

    // Advances by ticks milliseconds; false when finished.
    virtual bool run(unsigned ticks) = 0;
    // Sends EV_ANIM_BEGIN to the begin-notify widget, when there is one.
    virtual void begin();
    // Sends EV_ANIM_END to the end-notify widget, when there is one.
    virtual void end();
    // A new heap copy of the same kind, owned by the caller.
    virtual IAnimation* clone() const = 0;

    CWidget* getTarget() const { return m_target; }
    unsigned getUid() const { return m_uid; }

    static unsigned st_currentUid;

    // Owners may retarget an animation or silence a notification (null).
    CWidget* m_target;
    CWidget* m_beginNotify;
    CWidget* m_endNotify;
    unsigned m_uid;
    // Read only by the alpha animation: apply the alpha to the whole subtree.
    bool m_recursive;
};
