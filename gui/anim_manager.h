#pragma once

#include <list>

class CWidget;
class IAnimation;

// Runs copies of animations. For now it holds only what widgets use: starting
// an animation and dropping every animation of a widget.
class CAnimManagerNG
{
public:
    // Created on first use, never destroyed.
    static CAnimManagerNG* getInstance();

    // Stores a clone of a, begins it and returns the clone's uid; the caller keeps a.
    unsigned addAnimation(const IAnimation& a);
    // Deletes, without ending them, the animations whose target is w.
    void clearAllWithTarget(CWidget* w);
    unsigned getNumAnimations() const { return static_cast<unsigned>(m_animations.size()); }

    static CAnimManagerNG* m_instance;

private:
    CAnimManagerNG() = default;
    ~CAnimManagerNG();

    // Owned, in the order they were added.
    std::list<IAnimation*> m_animations;
};
