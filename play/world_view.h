#pragma once

#include "gui/widget.h"

namespace Zarvoline
{

class CWorld;

// The widget in which the level's world is shown and edited.
class CWorldView : public CWidget
{
public:
    // Draggable and clipping; world is not owned and may be null.
    CWorldView(const QVX::CRect& geom, CFrameSprite* sprite, int z, CWorld* world);
    ~CWorldView() override;

    CWorld* getWorld() const { return m_world; }

private:
    CWorld* m_world;
};

} // namespace Zarvoline
