#pragma once

#include <list>
#include <vector>

class CWidget;
class IAnimation;

// Runs copies of animations: each is begun when added, run once per frame,
// and ended and deleted once it reports that it is finished. The deleting
// operations never call end().
//
// Handlers of the animation events may add and delete animations and destroy
// widgets (which drops the animations that use them). An animation deleted
// while the manager holds it (during run, or inside its own begin()) is only
// cancelled then: it is neither run nor ended any more, no lookup finds it,
// and it is freed once the pass is over.
class CAnimManagerNG
{
public:
    // Created on first use, never destroyed.
    static CAnimManagerNG* getInstance();

    // Stores a clone of a, begins it and returns the clone's uid; the caller
    // keeps a. The begin notification is sent before the clone is listed.
    unsigned addAnimation(const IAnimation& a);
    // Runs every animation with ticks, then ends and deletes the finished ones
    // in list order. False when there was no animation. Animations added
    // during the pass are run in it too. A call from inside a pass does nothing.
    // A pass invalidates the screen.
    bool run(int ticks);

    // The animation at a 0-based position, null out of range.
    IAnimation* getAnimation(unsigned index);
    // The first animation with that uid, null when none.
    IAnimation* getAnimationById(unsigned id);
    // Whether some animation has w as its target.
    bool isAnimated(CWidget* w);
    unsigned getNumAnimations() const;

    // Deletion, without end().
    void deleteAll();
    bool deleteAnimation(unsigned index);
    bool deleteAnimationById(unsigned id);
    // Drops every animation that uses w: whose target is w, and also those
    // that notify w or hold a child animation using w, since w is going away.
    void clearAllWithTarget(CWidget* w);

    static CAnimManagerNG* m_instance;

private:
    CAnimManagerNG() = default;
    ~CAnimManagerNG();
    CAnimManagerNG(const CAnimManagerNG&) = delete;
    CAnimManagerNG& operator=(const CAnimManagerNG&) = delete;

    // Deletes a listed animation now, or cancels it during a pass.
    std::list<IAnimation*>::iterator remove(std::list<IAnimation*>::iterator it);
    // Frees the cancelled animations once no pass holds them.
    void sweep();

    // Owned, in the order they were added; cancelled ones wait for the sweep.
    std::list<IAnimation*> m_animations;
    // Copies inside addAnimation's begin(), not listed yet (innermost last).
    std::vector<IAnimation*> m_beginning;
    // True while run holds the list.
    bool m_inPass = false;
};
