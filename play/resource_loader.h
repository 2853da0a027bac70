#pragma once

#include <string>

class CWidget;
class TiXmlElement;

namespace Zarvoline
{

// The game's own GUI element handlers, registered with the GUI loader.
class ResourceLoader
{
public:
    ResourceLoader() = delete;

    // "worldview": a new CWorldView, owned by the caller, with no world. It
    // takes the element's name, geometry, sprite, z, clipping, draw mode,
    // bubbling, cursor and focus, is draggable whatever the element says, and
    // holds the element's child widgets and animations. Missing required
    // attributes throw the GUI loader's CException -13.
    static CWidget* createWorldView(std::string dir, TiXmlElement* element);
    // "gametoolbar": the same for a new CGameToolbar, whose handlers are then
    // set up.
    static CWidget* createGameToolbar(std::string dir, TiXmlElement* element);
};

} // namespace Zarvoline
