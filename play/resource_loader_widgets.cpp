/*
 * Builds the play screen's two custom widgets from their GUI elements. Both factories take the
 * same path: parse the attributes and sprite, construct the widget, hand it the sprite, apply the
 * common data, then add the child widgets. The widget tree stays in a smart pointer until the end,
 * so an exception on the way frees it.
 */
#include "worldfiles/resource_loader.h"

#include <memory>

#include "gui/resource_loader.h"
#include "gui/widget_tree.h"
#include "play/game_toolbar.h"
#include "play/world_view.h"

namespace Zarvoline
{

namespace
{

// The common attributes the game's element handlers apply.
void applyCommonData(CWidget& widget, const SWidgetCommonData& data)
{
    widget.setName(data.name);
    widget.setZ(data.z);
    widget.setDraggable(true);
    widget.setClipping(data.clipping);
    widget.setDrawMode(data.drawmode);
    widget.setEventBubbling(data.bubbling);
    widget.setCursor(data.cursor);
    widget.setFocus(data.focus);
}

QVX::CRect geometry(const SWidgetCommonData& data)
{
    return QVX::CRect(static_cast<float>(data.x), static_cast<float>(data.y), static_cast<float>(data.w),
                      static_cast<float>(data.h));
}

} // namespace

CWidget* ResourceLoader::createWorldView(std::string dir, TiXmlElement* element)
{
    auto [data, sprite] = CResourceLoader::parseOwnedWidgetData(dir, "worldview", element);
    std::unique_ptr<CWorldView, SWidgetTreeDeleter> view(new CWorldView(geometry(data), sprite.get(), data.z, nullptr));
    // Released only after the constructor has returned: if that throws, the smart pointer still
    // frees the sprite. From the next line on, the widget owns it.
    sprite.release();
    view->setSpriteOwner(true);
    applyCommonData(*view, data);
    CResourceLoader::addChildWidgets(dir, view.get(), element);
    return view.release();
}

CWidget* ResourceLoader::createGameToolbar(std::string dir, TiXmlElement* element)
{
    auto [data, sprite] = CResourceLoader::parseOwnedWidgetData(dir, "gametoolbar", element);
    std::unique_ptr<CGameToolbar, SWidgetTreeDeleter> toolbar(new CGameToolbar(geometry(data), sprite.get(), data.z));
    sprite.release();
    toolbar->setSpriteOwner(true);
    applyCommonData(*toolbar, data);
    CResourceLoader::addChildWidgets(dir, toolbar.get(), element);
    // Comes after addChildWidgets, so that the toolbar's children are already in place when its
    // handlers are set up.
    toolbar->setupHandlers();
    return toolbar.release();
}

} // namespace Zarvoline
