#pragma once

#include "gui/animation.h"

class CFrameSprite;

// Turns the target's sprite (the angle it is drawn with, in degrees); the
// widget's own angle is untouched. Without a target or a sprite it finishes
// at once and only notifies.
class CRotateAnim : public IAnimation
{
public:
    CRotateAnim(CWidget* target, int from, int to, unsigned duration, bool cycle);

    bool run(unsigned ticks) override;
    // Sprite angle from.
    void begin() override;
    // Sprite angle to.
    void end() override;
    IAnimation* clone() const override;

private:
    // The sprite turned, null when the target has none.
    CFrameSprite* sprite() const;

    int m_from;
    int m_to;
    unsigned m_duration;
    unsigned m_elapsed;
    bool m_cycle;
};
