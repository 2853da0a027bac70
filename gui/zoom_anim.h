#pragma once

#include "gui/animation.h"

class COGLImage;

// Resizes the image of the target's sprite (its display size) while moving
// the widget so that the image stays centred on the box the widget had when
// the animation was constructed. Without a target, a sprite or an image it
// finishes at once and only notifies.
class CZoomAnim : public IAnimation
{
public:
    // Start width, end width, start height, end height. Keeps the target's
    // position now (0, 0 without a target).
    CZoomAnim(CWidget* target, int w1, int w2, int h1, int h2, unsigned duration, bool cycle);

    bool run(unsigned ticks) override;
    // Dimensions w1 x h1; the position is untouched.
    void begin() override;
    // Dimensions w2 x h2; the position is untouched.
    void end() override;
    IAnimation* clone() const override;

private:
    // The image resized, null when the target has none.
    COGLImage* image() const;

    int m_x0;
    int m_y0;
    int m_w1;
    int m_w2;
    int m_h1;
    int m_h2;
    unsigned m_duration;
    unsigned m_elapsed;
    bool m_cycle;
};
