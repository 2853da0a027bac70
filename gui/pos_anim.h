#pragma once

#include "gui/animation.h"

// Moves the target (setPosicion) in a straight line; a looping one jumps back
// to the start each duration. A null target finishes at once and only notifies.
class CPosAnim : public IAnimation
{
public:
    // Note the order: start x, end x, start y, end y.
    CPosAnim(CWidget* target, float x1, float x2, float y1, float y2, unsigned duration, bool cycle);

    bool run(unsigned ticks) override;
    // Position (x1, y1).
    void begin() override;
    // Position (x2, y2).
    void end() override;
    IAnimation* clone() const override;

private:
    float m_x1;
    float m_y1;
    float m_x2;
    float m_y2;
    bool m_cycle;
    unsigned m_duration;
    unsigned m_elapsed;
};
