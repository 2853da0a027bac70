/*
 * Ages a short-lived entity by the milliseconds of each postRun and derives its sprite's scale and
 * opacity from the share of life used up. The return value is m_alive, which turns false when time
 * runs out or the body is frozen.
 */
#include "world/particle.h"

#include <cmath>
#include <limits>

#include "core/logger.h"
#include "gui/widget.h"

namespace Zarvoline
{

int CParticle::st_totalParticles = 0;

CParticle::CParticle(CWorld* world, const SParticleParms* parms)
    : CEntity(world, parms), m_particleParms(*parms),
      m_lifeLeft(static_cast<int32_t>(std::min<uint32_t>(parms->lifetime, std::numeric_limits<int32_t>::max())))
{
    m_particleParms.spritePath = m_parms.spritePath;
    if (m_body)
        CPhysWorld::setVelocity(m_body, b2Vec2(parms->velocityX, parms->velocityY), parms->angularVelocity);
    ++st_totalParticles;
    CLogger::log(3, "CParticle::totalParticles %d \n", st_totalParticles);
}

CParticle::~CParticle()
{
    --st_totalParticles;
}

bool CParticle::postRun(unsigned ms)
{
    m_lifeLeft -= static_cast<int32_t>(ms);
    const SParticleParms& p = m_particleParms;
    if (m_lifeLeft >= 1 && m_sprite && p.lifetime > 0) {
        // With a lifetime of 1000 and 250 left, aged is 0.75, so a scale going from 1 to 2 stands
        // at 1.75.
        const float aged = 1.0f - static_cast<float>(m_lifeLeft) / static_cast<float>(p.lifetime);
        const float scale = p.startScale + (p.endScale - p.startScale) * aged;
        setSpriteScale(scale, scale);
        const float alpha = (p.startAlpha + (p.endAlpha - p.startAlpha) * aged) * 255.0f;
        // Wraps as an 8-bit value; a value beyond any integer counts as 0.
        const long long whole = std::isfinite(alpha) && std::fabs(alpha) < 1.0e18f ? static_cast<long long>(alpha) : 0;
        // An opacity of 1.5 gives 382, which wraps to 126.
        m_sprite->setAlpha(static_cast<unsigned char>(whole & 0xFF));
    }
    if (m_lifeLeft < 1)
        m_alive = false;
    if (m_body && CPhysWorld::isFrozen(m_body))
        m_alive = false;
    return m_alive;
}

} // namespace Zarvoline
