#pragma once

#include "gui/animation.h"

// Swings the target along one axis around its position at construction:
// offset = amplitude * cos(2 pi elapsed / period). The other coordinate is
// reread each run, so others may move the widget along it. A non-looping one
// finishes after one period; begin() and end() only notify.
class COscilAnim : public IAnimation
{
public:
    // 0 moves along x; any other value along y.
    enum Axis { AXIS_X = 0, AXIS_Y = 1 };

    // Throws CException -13 for a null target.
    COscilAnim(CWidget* target, int amplitude, unsigned period, Axis axis, bool cycle);

    bool run(unsigned ticks) override;
    IAnimation* clone() const override;

private:
    int m_amplitude;
    unsigned m_period;
    Axis m_axis;
    bool m_cycle;
    unsigned m_elapsed;
    double m_omega;
    int m_x0;
    int m_y0;
};
