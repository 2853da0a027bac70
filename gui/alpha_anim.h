#pragma once

#include "gui/animation.h"

// Fades the target's alpha (setAlpha, or setAlphaRec on the whole subtree when
// m_recursive is set) from one value to another; never loops. A null target
// finishes at once and only notifies.
class CAlphaAnim : public IAnimation
{
public:
    CAlphaAnim(CWidget* target, unsigned char from, unsigned char to, unsigned duration);

    bool run(unsigned ticks) override;
    // Alpha from.
    void begin() override;
    // Alpha to.
    void end() override;
    IAnimation* clone() const override;

private:
    void apply(unsigned char alpha);

    unsigned char m_from;
    unsigned char m_to;
    unsigned m_duration;
    unsigned m_elapsed;
};
