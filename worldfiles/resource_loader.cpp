#include "worldfiles/resource_loader.h"

#include "world/entity_parms.h"

namespace Zarvoline
{

std::unique_ptr<SEntityParms> ResourceLoader::loadEntityParms(const std::string&)
{
    return nullptr;
}

} // namespace Zarvoline
