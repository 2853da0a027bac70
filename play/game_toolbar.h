#pragma once

#include "gui/widget.h"

namespace Zarvoline
{

// The editing toolbar of the play screen.
class CGameToolbar : public CWidget
{
public:
    CGameToolbar(const QVX::CRect& geom, CFrameSprite* sprite, int z);
    ~CGameToolbar() override;

    // Binds the toolbar's buttons, once its children are built.
    void setupHandlers();
};

} // namespace Zarvoline
