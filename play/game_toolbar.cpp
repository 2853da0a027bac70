#include "play/game_toolbar.h"

namespace Zarvoline
{

CGameToolbar::CGameToolbar(const QVX::CRect& geom, CFrameSprite* sprite, int z) : CWidget(geom, sprite, z) {}

CGameToolbar::~CGameToolbar() {}

void CGameToolbar::setupHandlers() {}

} // namespace Zarvoline
