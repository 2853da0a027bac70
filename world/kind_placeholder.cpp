/*
 * Copies the record's kind and, when the record is an SAccelTrackParms, its factor into a plain
 * entity.
 */
#include "world/kind_placeholder.h"

namespace Zarvoline
{

CKindPlaceholder::CKindPlaceholder(CWorld* world, const SEntityParms* parms)
    : CEntity(world, parms), m_type(parms->type == ET_PARTICLE ? ET_ENTITY : parms->type)
{
    if (const auto* accel = dynamic_cast<const SAccelTrackParms*>(parms))
        m_factor = accel->factor;
}

} // namespace Zarvoline
