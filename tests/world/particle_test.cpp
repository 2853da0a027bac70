/*
 * Checks how long a particle lives and how its sprite grows, by stepping a running world until the
 * particle is removed.
 */
#include <gtest/gtest.h>

#include "gui/resource_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_fixture.h"
#include "world/particle.h"

using namespace Zarvoline;

namespace
{

class ParticleTest : public zvtest::WorldTest
{
protected:
    void SetUp() override
    {
        // Cached resources would hide the file written next, and left in the cache they would
        // reach later tests; hence the clearing here and in TearDown.
        CResourceLoader::clearCache();
        home.write("imagenes/p.xml", "<void name=\"p\" w=\"4\" h=\"4\"/>");
        startRun();
    }
    void TearDown() override
    {
        world.reset();
        CResourceLoader::clearCache();
    }

    zvtest::TempHome home;
};

} // namespace

TEST_F(ParticleTest, LivesItsLifetimeWhileItsSpriteGrows)
{
    struct Row {
        uint32_t lifetime;
        int livingSteps;
        float lastScale;
    };
    // With 500 ms, 49 steps use 490, giving a scale of 1 + 490 / 500 = 1.98, and the next step
    // removes the particle. With 15 ms one step is survived, and with 0 none.
    for (const Row& row : {Row{500, 49, 1.98f}, Row{0, 0, 1.0f}, Row{15, 1, 1.0f + 10.0f / 15.0f}}) {
        SCOPED_TRACE(row.lifetime);
        SParticleParms parms;
        parms.spriteFile = "imagenes/p.xml";
        parms.bodyDef.position.Set(500, 500);
        parms.lifetime = row.lifetime;
        parms.velocityX = 7;
        // The counter is static, so it is compared with its value before the particle was added.
        const int before = CParticle::st_totalParticles;
        CEntity* particle = add(parms);
        const unsigned uid = particle->getUid();
        EXPECT_EQ(ET_ENTITY, particle->getType());
        EXPECT_TRUE(particle->getBody()->GetFixtureList()->IsSensor());
        EXPECT_EQ(7.0f, particle->getBody()->GetLinearVelocity().x);
        EXPECT_EQ(before + 1, CParticle::st_totalParticles);
        steps(row.livingSteps);
        ASSERT_NE(nullptr, world->getEntity(uid));
        if (row.livingSteps > 0) {
            EXPECT_NEAR(row.lastScale, particle->getParms().spriteScaleX, 1e-5f);
        }
        world->run(10);
        EXPECT_EQ(nullptr, world->getEntity(uid));
        EXPECT_EQ(before, CParticle::st_totalParticles);
    }
}
