#pragma once

struct SEvent;
class CWidget;

// A volume slider as the options and play screens show it: a knob dragged
// along x from 0 to travel inside a bar that holds the CProgressBar
// "progressbar" and the CLabel "percent". The volume is the knob's x over
// travel.
namespace VolumeSlider
{

// Places the knob for volume (0 to 1) and shows it on its bar.
void place(CWidget* knob, float volume, float travel);

// Moves the knob by the drag event's horizontal motion, kept within the
// travel, shows it, and gives the volume of the knob as it now stands. The
// motion that starts a drag reaches the knob again as its first move, so a
// drag start leaves the knob where it is.
float drag(CWidget* knob, const SEvent& e, float travel);

} // namespace VolumeSlider
