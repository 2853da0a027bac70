#pragma once

#include "world/entity.h"

namespace Zarvoline
{

// Stands in for the entity kinds that have no class of their own yet (start
// and finish points, cabin, tracks, accelerating tracks, particles): a plain
// entity built from the record's shapes that reports the record's kind (a
// particle reports ET_ENTITY, as debris does). Each kind's own class replaces
// it in CWorld::createEntity.
class CKindPlaceholder : public CEntity
{
public:
    CKindPlaceholder(CWorld* world, const SEntityParms* parms);
    int getType() const override { return m_type; }
    // The record's factor for an accelerating track, else 1000.
    float getFactor() const { return m_factor; }

private:
    int m_type;
    float m_factor = 1000.0f;
};

} // namespace Zarvoline
