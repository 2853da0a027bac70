/*
 * Keeps a volume knob, its progress bar and its percentage label in step. place derives the knob's
 * x from a volume, drag derives the volume from the moved knob, and both finish in showOnBar,
 * which needs the knob's parent.
 */
#include "gui/volume_slider.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "gui/event.h"
#include "gui/label.h"
#include "gui/progress_bar.h"
#include "gui/widget.h"

namespace
{

void showOnBar(CWidget* knob, float volume)
{
    CWidget* bar = knob->getParent();
    if (bar == nullptr)
        return;
    CProgressBar* progress = bar->tryGetWidget<CProgressBar>("progressbar");
    progress->setProgress(100.0f * volume);
    // Read back from the bar, so the label follows what the bar holds, cut to a whole number.
    bar->tryGetWidget<CLabel>("percent")->setText(std::to_string(static_cast<int>(progress->getProgress())) + "%");
}

} // namespace

namespace VolumeSlider
{

void place(CWidget* knob, float volume, float travel)
{
    knob->setPosicion(travel * volume, knob->getGeom().y);
    showOnBar(knob, volume);
}

float drag(CWidget* knob, const SEvent& e, float travel)
{
    const QVX::CRect geom = knob->getGeom();
    float x = geom.x;
    if (e.type != EV_DRAG_START && e.event.type == SDL_MOUSEMOTION)
        x += static_cast<int16_t>(e.event.motion.xrel);
    x = std::min(travel, std::max(0.0f, x));
    knob->setPosicion(x, geom.y);
    // travel must be above 0, as it divides here.
    const float volume = x / travel;
    showOnBar(knob, volume);
    return volume;
}

} // namespace VolumeSlider
