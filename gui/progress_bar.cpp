/*
 * Turns a percentage into a cut of the sprite: setProgress() clamps and stores the value, then
 * updateSprite() rebuilds the single frame. An unchanged value returns early, so setting 100 on a
 * new bar leaves its sprite uncut.
 */
#include "gui/progress_bar.h"

#include "media/frame_sprite.h"

CProgressBar::CProgressBar(const QVX::CRect& geom, CFrameSprite* sprite, int z, Orientation o)
    : CWidget(geom, sprite, z), m_progress(100.0f), m_orientation(o)
{
}

CProgressBar::~CProgressBar() {}

bool CProgressBar::isActive(int, int)
{
    return m_alwaysActive;
}

void CProgressBar::setProgress(float p)
{
    // NaN compares false both ways: it becomes 0.
    if (!(p >= 0.0f))
        p = 0.0f;
    else if (p > 100.0f)
        p = 100.0f;
    if (p == m_progress)
        return;
    m_progress = p;
    markChanged();
    updateSprite();
}

void CProgressBar::updateSprite()
{
    if (m_sprite == nullptr)
        return;
    m_sprite->clearAllFrames();
    // Always from the stored size: getGeom() would give the last cut.
    const float w = m_geom.w;
    const float h = m_geom.h;
    QVX::CRect cut(0.0f, 0.0f, w, h);
    switch (m_orientation) {
    case OR_RIGHT:
        cut.w = w / 100.0f * m_progress;
        break;
    case OR_LEFT:
        // Width 200 at 25 percent gives a cut 50 wide starting at x 150.
        cut.w = w / 100.0f * m_progress;
        cut.x = w - cut.w;
        break;
    case OR_UP:
        cut.h = h / 100.0f * m_progress;
        cut.y = h - cut.h;
        break;
    case OR_DOWN:
        cut.h = h / 100.0f * m_progress;
        break;
    default:
        break;
    }
    // The sprite moves by the cut's own offset; otherwise a right or bottom part would be drawn at
    // the left or top edge.
    if (m_orientation >= OR_RIGHT && m_orientation <= OR_DOWN)
        m_sprite->setPosicion(cut.x, cut.y);
    m_sprite->addFrame(cut);
    m_sprite->setCurrentFrame(0);
}
