#pragma once

#include "gui/widget.h"

// Shows a percentage by showing part of its sprite: the sprite gets one frame,
// the stored rectangle of the widget cut to the percentage of its width or
// height and anchored at one edge. The visible part stays where it lies in
// the full image. The cut is in widget units applied to image pixels, so the
// image is expected to have the widget's size (a larger image shows only its
// part inside the rectangle; the frame is clipped to a smaller one).
class CProgressBar : public CWidget
{
public:
    // The direction in which the bar grows.
    enum Orientation : int {
        OR_RIGHT = 0, // anchored at the left edge
        OR_LEFT = 1,  // anchored at the right edge
        OR_UP = 2,    // anchored at the bottom edge
        OR_DOWN = 3   // anchored at the top edge
    };

    // Progress 100; the sprite is not cut until the progress changes.
    CProgressBar(const QVX::CRect& geom, CFrameSprite* sprite, int z, Orientation o);
    ~CProgressBar() override;

    // Hit only when always active, then anywhere in the rectangle.
    bool isActive(int x, int y) override;

    // Clamps p to 0..100; cuts the sprite again when the value changes.
    void setProgress(float p);
    float getProgress() const { return m_progress; }
    Orientation getOrientation() const { return m_orientation; }

    // Replaces the sprite's frames by the cut of the current percentage.
    // Another orientation value shows the whole rectangle.
    void updateSprite();

protected:
    float m_progress;
    Orientation m_orientation;
};
