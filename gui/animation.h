#pragma once

class CWidget;

// A time-driven change of one widget. Callers build a prototype and hand it to
// CAnimManagerNG::addAnimation, which runs a copy of it: begin() once, run()
// once per frame until it returns false, then end() once.
//
// begin() sends EV_ANIM_BEGIN to the begin-notify widget and end() sends
// EV_ANIM_END to the end-notify widget (both the target), each as an
// SDL_USEREVENT whose code is the event type, data1 the animation and data2
// its target; only that widget's own handler runs, with x = y = 0.
class IAnimation
{
public:
    // Target, begin-notify and end-notify widget = target; takes the next uid.
    explicit IAnimation(CWidget* target);
    // Copies every field, the uid included; the copy is not cancelled.
    IAnimation(const IAnimation& other);
    virtual ~IAnimation() {}

    // Advances by ticks milliseconds; false when finished.
    virtual bool run(unsigned ticks) = 0;
    // Sends the begin notification.
    virtual void begin();
    // Sends the end notification.
    virtual void end();
    // A new heap copy of the same kind, owned by the caller.
    virtual IAnimation* clone() const = 0;

    // Whether the animation touches w (its target or a notify widget; a
    // sequence also its children's). The manager drops such animations when
    // w is destroyed.
    virtual bool usesWidget(const CWidget* w) const;
    // Marks the animation as deleted while it is still in use (inside a
    // manager pass or its own begin()); the widgets it refers to may be gone,
    // so it must not touch them any more. The manager deletes it later.
    virtual void cancel();
    bool isCancelled() const { return m_cancelled; }

    CWidget* getTarget() const { return m_target; }
    // Retargets the animation; its notify widgets stay as they are.
    void setTarget(CWidget* target) { m_target = target; }
    CWidget* getEndNotify() const { return m_endNotify; }
    // The widget that gets EV_ANIM_END; null silences the end.
    void setEndNotify(CWidget* widget) { m_endNotify = widget; }
    unsigned getUid() const { return m_uid; }

    static unsigned st_currentUid;

protected:
    // The common time line of the timed kinds: adds ticks to elapsed; false
    // (finished) once elapsed reaches duration, unless cycle, in which case
    // elapsed wraps to below duration. A looping animation of duration 0
    // could never wrap: it is finished as well.
    static bool advance(unsigned& elapsed, unsigned ticks, unsigned duration, bool cycle);
    // elapsed / duration in single precision (0 for duration 0).
    static float fraction(unsigned elapsed, unsigned duration);
    // from + (to - from) * t in single precision.
    static float interpolate(float from, float to, float t) { return from + (to - from) * t; }
    // Truncation toward zero, clamped to the range of int.
    static int truncate(float v);

    CWidget* m_target;
    CWidget* m_beginNotify;
    CWidget* m_endNotify;
    unsigned m_uid;

public:
    // Read only by the alpha animation: apply the alpha to the whole subtree.
    // False after construction; callers set it on the prototype.
    bool m_recursive;

private:
    IAnimation& operator=(const IAnimation&) = delete;

    bool m_cancelled;
};
