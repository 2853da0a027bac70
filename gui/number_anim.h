#pragma once

#include <string>

#include "gui/animation.h"

class CLabel;

// Counts a number shown in a label from one value to another: the label's
// text is the format with its first '#' replaced by the number. Never loops.
// A target that is no CLabel finishes at once and only notifies.
class CNumberAnim : public IAnimation
{
public:
    CNumberAnim(CWidget* target, int from, int to, unsigned duration, std::string format);

    bool run(unsigned ticks) override;
    // Shows from.
    void begin() override;
    // Shows to.
    void end() override;
    IAnimation* clone() const override;

    // format with its first '#' replaced by the decimal value; unchanged
    // without a '#'.
    static std::string replace(int value, std::string format);

private:
    // The target as a label, null when it is none.
    CLabel* label() const;

    int m_from;
    int m_to;
    unsigned m_duration;
    unsigned m_elapsed;
    std::string m_format;
};
