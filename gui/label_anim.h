#pragma once

#include <string>

#include "gui/animation.h"

class CLabel;

// Reveals a label's text (as it was when the animation was constructed) a
// byte at a time, one every ticksPerChar milliseconds; a one-space text
// stands in while nothing is shown. A looping one keeps the whole text for
// one more step, then starts over. Without a label, or looping with 0 ms per
// character, it finishes at once.
class CLabelAnim : public IAnimation
{
public:
    CLabelAnim(CLabel* label, unsigned ticksPerChar, bool cycle);

    bool run(unsigned ticks) override;
    // Shows " "; the elapsed time is kept.
    void begin() override;
    // Shows the whole text.
    void end() override;
    IAnimation* clone() const override;

private:
    bool m_cycle;
    unsigned m_elapsed;
    unsigned m_ticksPerChar;
    unsigned m_total;
    std::string m_text;
    // The target.
    CLabel* m_label;
};
