#pragma once

#include <vector>

#include "gui/animation.h"

// Switches the target's current frame at given times. Key frame k is shown
// for elapsed times above the previous key frame's time up to its own; the
// animation lasts until the largest time (a looping one then wraps to 0).
// Without a target, or looping without a time above 0, it finishes at once.
class CKeyFrameAnim : public IAnimation
{
public:
    struct SKeyFrame {
        // The frame to show.
        unsigned frame;
        // Time from the start at which this key frame stops being shown.
        unsigned abstime;
    };

    CKeyFrameAnim(CWidget* target, bool cycle);

    // Keeps the key frames sorted by time (equal times in no particular
    // order); the total becomes the largest time.
    void addKeyFrame(const SKeyFrame& k);

    bool run(unsigned ticks) override;
    // Shows the first key frame's frame, when there is one.
    void begin() override;
    // Notifies only: the frame shown stays.
    void end() override;
    IAnimation* clone() const override;

private:
    bool m_cycle;
    unsigned m_elapsed;
    unsigned m_total;
    std::vector<SKeyFrame> m_frames;
};
