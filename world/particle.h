#pragma once

#include <cstdint>

#include "world/entity.h"

namespace Zarvoline
{

// A particle: an entity record with the particle's life settings. Its entity
// part defaults to kind ET_PARTICLE, not solid, transient, with one circle of
// radius 1 (friction 0.2, density 1) at the body origin.
struct SParticleParms : SEntityParms {
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float angularVelocity = 0.0f;
    // Milliseconds the particle lives.
    uint32_t lifetime = 0;
    float startScale = 1.0f;
    float endScale = 2.0f;
    // Opacity, 0 to 1.
    float startAlpha = 1.0f;
    float endAlpha = 1.0f;

    SParticleParms()
    {
        type = ET_PARTICLE;
        solid = false;
        transient = true;
        SCircleDef circle;
        circle.radius = 1.0f;
        circle.friction = 0.2f;
        circle.density = 1.0f;
        circle.restitution = 0.0f;
        circles.push_back(circle);
    }
    SParticleParms(const SParticleParms&) = default;
    SParticleParms& operator=(const SParticleParms&) = default;
};

// A body that lives for a fixed time while its sprite changes scale and
// opacity from the start values to the end values. It reports ET_ENTITY, as
// debris does, and dies when its time is up or it leaves the world box.
class CParticle : public CEntity
{
public:
    // Live particles.
    static int st_totalParticles;

protected:
    // Built by CWorld::createEntity only.
    friend class CWorld;
    CParticle(CWorld* world, const SParticleParms* parms);

public:
    ~CParticle() override;

    // Ages the particle and sets its sprite; no spawner.
    bool postRun(unsigned ms) override;

    int32_t getLifeLeft() const { return m_lifeLeft; }
    const SParticleParms& getParticleParms() const { return m_particleParms; }

private:
    SParticleParms m_particleParms;
    int32_t m_lifeLeft;
};

} // namespace Zarvoline
