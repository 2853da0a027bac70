#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "world/entity_parms.h"
#include "world/phys_world.h"
#include "world/physics_settings.h"

class CNoSilence;

namespace Zarvoline
{

class CEntity;
class CPassenger;

// Track usage: accelerating tracks, decelerating tracks, plain track segments.
struct STrackCount {
    uint32_t accel = 0;
    uint32_t decel = 0;
    uint32_t segments = 0;
};

} // namespace Zarvoline

// The score of a level after a run.
struct SWorldScore {
    uint32_t total = 0;
    // Sum of the passengers' scores.
    uint32_t passengerScore = 0;
    // The part of that sum above the maximum (PASSENGER_FULL_SCORE each).
    uint32_t excess = 0;
    uint32_t specialTrackCost = 0;
    uint32_t untouchedTrackCost = 0;
    // What the player placed, and what of it the cabin never touched.
    Zarvoline::STrackCount placed;
    Zarvoline::STrackCount remaining;
};

namespace Zarvoline
{

enum EWorldState : int32_t {
    WS_EDITING = 0,
    WS_RUNNING = 1,
    WS_FAILED = 2,
    WS_PAUSED = 3,
    WS_SUCCESS = 4,
};

// Why a run failed, for the player to read.
enum ELossReason : int32_t {
    // Not failed, or failed for none of the reasons below.
    LR_NONE = 0,
    // The cabin reached the finish with a passenger not satisfied.
    LR_UNSATISFIED = 1,
    // The cabin left the world box.
    LR_OUT_OF_WORLD = 2,
    // The cabin touched a deadly entity.
    LR_SHOCKED = 3,
};

// Two entity types, the lower first.
struct SCollisionPair {
    int32_t first;
    int32_t second;
    bool operator<(const SCollisionPair& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
};

// Reads the entity description of an entity file; null when there is none.
// The world-file reader sets ResourceLoader::loadEntityParms here when it
// builds a world (the world cannot reach that reader itself: it lives in a
// higher layer); without a reader, spawners spawn nothing.
typedef std::unique_ptr<SEntityParms> (*EntityParmsReader)(const std::string& path);

// The world of one level while it is edited and played: the physics, every
// entity by uid, the spawn queue, the state (editing, running, failed, paused,
// success) and the fixed-step loop. It is its own physics listener: it decides
// which entity kinds collide and keeps every entity's contacts.
//
// States and the calls that move them; a call not listed for a state leaves
// it there and returns false:
//
//   state                      call               new state (result)
//   EDITING                    play()             RUNNING (true); throws -1
//                                                 without a start and a finish
//   EDITING                    clearTracks()      EDITING (true)
//   RUNNING                    togglePause()      PAUSED (true)
//   PAUSED                     togglePause()      RUNNING (true)
//   RUNNING, FAILED, SUCCESS   reset()            EDITING (true)
//   any                        fail(reason)       FAILED
//   any                        finish()           SUCCESS when every passenger
//                                                 is satisfied, else FAILED
//
// Only RUNNING steps (run, worldUpdate). While running, the cabin calls
// fail() when it freezes (LR_OUT_OF_WORLD) or its crash ends (LR_SHOCKED),
// and the finish point calls finish() when its capture of the cabin ends
// (LR_UNSATISFIED when it fails).
class CWorld : public IPhysicsListener
{
public:
    // Copies the record and builds the physics (CException -13 for a world box,
    // gravity or time factor out of range). The sound manager is the data
    // store's "sound_pointer" (none when missing; another type throws the
    // store's CException -1).
    explicit CWorld(const SWorldParams& params);
    ~CWorld() override;
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Physics listener.
    void Violation(b2Body* body) override;
    bool ShouldCollide(b2Fixture* shape1, b2Fixture* shape2) override;
    void Add(const SContactPoint* point) override;
    void Remove(const SContactPoint* point) override;
    void Result(const SContactResult* result) override;
    // The cabin's halves of Add and Result.
    void collideCallback(CEntity* e1, CEntity* e2, const SContactPoint* point);
    void resultCallback(CEntity* e1, CEntity* e2, const SContactResult* result);

    // Fixed steps of 10 ms, at most two per call; the backlog beyond is
    // dropped except the part below 10 ms. The last step's result, false
    // when none was taken.
    virtual bool run(unsigned ms);
    // One step; false (doing nothing) unless running.
    bool worldUpdate(unsigned ms);

    // A new physics world from the record's box and gravity, and the record's
    // time factor; only with no physics world or after destroyWorld (entity
    // bodies would outlive theirs). CException -13 for a box or gravity out
    // of range.
    void createWorld();
    // Removes every entity's body, then the physics world; the entities stay.
    void destroyWorld();

    // Builds an entity of the record's kind and files it under its uid; a
    // second start point, finish point or cabin replaces the first. Throws
    // CException -13 "CWorld::createEntity Unrecognized entity \n" for an
    // unknown kind, and -13 for a record Box2D would refuse.
    CEntity* createEntity(const SEntityParms* parms);
    // A copy of the record is created at the start of the next step. A record
    // that would take the spawned entities (standing and queued; tracks,
    // debris and the level's own entities do not count) past
    // WORLD_MAX_ENTITIES, or the step past WORLD_MAX_SPAWNS_PER_STEP, fails
    // the run instead, with a reason naming file (the entity file it was
    // read from) and the limit reached, kept as getBrokenLevelReason for the
    // caller to tell, and is dropped with the rest of the queue: false.
    bool queueEntity(const SEntityParms& parms, const std::string& file = "");
    // False for an unknown uid; clears the start, finish or cabin uid it held.
    bool destroyEntity(unsigned uid);
    CEntity* getEntity(unsigned uid) const;

    // From EDITING: seeds the C library's generator, places a new cabin
    // (imagenes/tren.xml) on the start point, resets the passengers and
    // starts running. False, doing nothing, in any other state. Throws
    // CException -1 "CWorld::play Not a valid world \n" without a start and
    // a finish point, and the cabin's -13 when its sprite lacks "cabina".
    bool play();
    // From RUNNING, FAILED or SUCCESS: removes the cabin, the spawn queue and
    // the transient entities, rebuilds the physics and every entity's body
    // and goes back to EDITING. False, doing nothing, otherwise (also PAUSED).
    bool reset();
    // In EDITING: removes every track and transient entity. False otherwise.
    bool clearTracks();
    // RUNNING to PAUSED and back; false in any other state.
    bool togglePause();
    // FAILED, from any state, keeping the reason for getLossReason.
    void fail(ELossReason reason = LR_NONE);
    // SUCCESS when every passenger is satisfied, else as fail(LR_UNSATISFIED);
    // any state.
    void finish();
    // True when the start and the finish point both exist.
    bool isValidWorld() const;
    // True without passengers or when every one is satisfied.
    bool getPassengersSatisfied() const;

    // The level's score, recomputed (zeros unless running or won): the
    // passengers' sum; when it is above the maximum, or the level
    // ("num_level" of the program's data store) is one of
    // SCORE_COSTED_LEVEL_FIRST to _LAST, the drawing's costs are taken from
    // the surplus above the maximum, never from the maximum itself. The
    // record lives as long as the world; the next call overwrites it.
    SWorldScore* getScore();
    // Adds the tracks' usage to the counts (does not clear them): segments
    // of plain tracks not erased, and special tracks, factor above 1
    // accelerating and else decelerating; remaining = what the cabin never
    // touched.
    void getTrackUsageResults(STrackCount& placed, STrackCount& remaining) const;
    // Replaces the passengers by up to maxRandom of the random pool, shuffled
    // with the C library's generator seeded with seed: the same seed and pool
    // give the same passengers in the same order. An empty pool keeps the
    // passengers.
    void randomizePassengers(unsigned seed);
    const std::vector<std::unique_ptr<CPassenger>>& getPassengers() const { return m_passengers; }

    // The seed of the C library's generator, set as every run starts
    // (WORLD_RANDOM_SEED unless changed).
    void setRandomSeed(unsigned seed) { m_randomSeed = seed; }

    void shockTriskelion();
    b2Vec2 getTriskelionPos() const;
    b2Vec2 getFinishPointPos() const;

    void getShapesInRectangle(const b2AABB& box, std::vector<b2Fixture*>& out);
    void getShapesAtPoint(const b2Vec2& p, std::vector<b2Fixture*>& out);
    void getEntitiesAtPoint(const b2Vec2& p, std::map<unsigned, CEntity*>& out);
    void getEntitiesInRectangle(const b2AABB& box, std::map<unsigned, CEntity*>& out);

    // Plays an effect of the sound manager when both exist; unless
    // evenIfPlaying, not while it still plays. True when it was started.
    bool playEffect(const std::string& name, bool evenIfPlaying);

    // The entity-file reader of spawners (see EntityParmsReader).
    void setEntityParmsReader(EntityParmsReader reader) { m_entityParmsReader = reader; }
    std::unique_ptr<SEntityParms> readEntityParms(const std::string& path) const;

    EWorldState getState() const { return m_state; }
    // Why the last fail() failed the run; LR_NONE from play() and reset() on.
    ELossReason getLossReason() const { return m_lossReason; }
    const SWorldParams& getParams() const { return m_params; }
    float getTimeFactor() const { return m_timeFactor; }
    CPhysWorld* getPhysWorld() const { return m_physWorld.get(); }
    const std::map<unsigned, std::unique_ptr<CEntity>>& getEntities() const { return m_entities; }
    int32_t getTriskelionUid() const { return m_triskelionUid; }
    int32_t getStartPointUid() const { return m_startPointUid; }
    int32_t getFinishPointUid() const { return m_finishPointUid; }
    const std::string& getSpritePath() const { return m_spritePath; }
    unsigned getStepAccumulator() const { return m_stepAccumulator; }
    bool isCrashed() const { return m_crashed; }
    const std::list<SEntityParms>& getSpawnQueue() const { return m_spawnQueue; }
    // Why no tracks can win the level: the spawn past the limits that failed
    // this run, a line naming the entity file and the limit; "" otherwise.
    // Cleared by reset.
    const std::string& getBrokenLevelReason() const { return m_brokenLevelReason; }

private:
    // Tests file entities of their own kinds through adoptEntity.
    friend struct SWorldTestSeam;

    // Files a built entity of this world under its uid and returns it: how
    // createEntity keeps what it builds.
    CEntity* adoptEntity(std::unique_ptr<CEntity> entity);
    // Calls action(entity) on every entity in ascending uid order, up to the
    // last uid there was when the walk began; entities made or destroyed on
    // the way do not disturb it.
    template <typename Action> void forEachEntity(Action action);
    void deleteEntitiesIf(bool (*condition)(const CEntity&));
    b2Vec2 entityPos(int32_t uid) const;

    EWorldState m_state = WS_EDITING;
    ELossReason m_lossReason = LR_NONE;
    SWorldParams m_params;
    // Entities before the physics: an entity's destructor removes its body.
    std::unique_ptr<CPhysWorld> m_physWorld;
    std::map<unsigned, std::unique_ptr<CEntity>> m_entities;
    float m_timeFactor = 1.0f;
    int32_t m_triskelionUid = -1;
    int32_t m_startPointUid = -1;
    int32_t m_finishPointUid = -1;
    std::string m_spritePath;
    std::vector<std::unique_ptr<CPassenger>> m_passengers;
    std::list<SEntityParms> m_spawnQueue;
    // Uids of the standing entities that spawners made.
    std::set<unsigned> m_spawned;
    std::string m_brokenLevelReason;
    unsigned m_scoreTimer = 0;
    CNoSilence* m_soundManager = nullptr;
    unsigned m_stepAccumulator = 0;
    bool m_crashed = false;
    SWorldScore m_score;
    std::map<SCollisionPair, bool> m_collisionTable;
    EntityParmsReader m_entityParmsReader = nullptr;
    // Counts entities filed and destroyed, so that a walk knows when to look
    // its place up again.
    unsigned m_entityChanges = 0;
    unsigned m_randomSeed = WORLD_RANDOM_SEED;
};

} // namespace Zarvoline
