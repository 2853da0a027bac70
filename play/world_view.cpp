#include "play/world_view.h"

namespace Zarvoline
{

CWorldView::CWorldView(const QVX::CRect& geom, CFrameSprite* sprite, int z, CWorld* world)
    : CWidget(geom, sprite, z), m_world(world)
{
    setDraggable(true);
    setClipping(true);
}

CWorldView::~CWorldView() {}

} // namespace Zarvoline
