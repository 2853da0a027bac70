#pragma once

#include <memory>
#include <string>

class CWidget;
class TiXmlElement;

namespace Zarvoline
{

struct SEntityParms;

// The game's own file readers and writers, and its GUI element handlers
// (registered with the GUI loader; their source is in play/).
class ResourceLoader
{
public:
    ResourceLoader() = delete;

    // The entity description of an entity file; null when the file cannot be
    // read or parsed or holds no entity. The entity-file reader is not built
    // yet: every file reads as null for now.
    static std::unique_ptr<SEntityParms> loadEntityParms(const std::string& path);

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
