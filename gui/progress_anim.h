#pragma once

#include "gui/animation.h"

class CProgressBar;

// Moves a progress bar from one percentage to another (the bar clamps to
// 0..100); a looping one jumps back to the start each duration. A target
// that is no progress bar finishes at once and only notifies.
class CProgressAnim : public IAnimation
{
public:
    // Throws CException -1 for a null target.
    CProgressAnim(CWidget* target, float from, float to, unsigned duration, bool cycle);

    bool run(unsigned ticks) override;
    // Progress from.
    void begin() override;
    // Progress to.
    void end() override;
    IAnimation* clone() const override;

private:
    unsigned m_duration;
    unsigned m_elapsed;
    float m_from;
    float m_to;
    bool m_cycle;
    // The target as a progress bar, null when it is none.
    CProgressBar* m_bar;
};
