/*
 * Owns the entities of a level, keyed by uid, and runs them against the physics world. A level is
 * edited, play adds the cabin, and run cuts frame time into fixed steps for worldUpdate, until the
 * run fails, succeeds or is reset to editing. The physics world gets this object as its listener,
 * and its callbacks decide which pairs collide, pass contacts to both entities and note sounds.
 * Entities may be added or destroyed while others are being walked, so changes to the map go
 * through adoptEntity and destroyEntity, which count them.
 */
#include "world/world.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "media/no_silence.h"
#include "platform/kscommon/exception.h"
#include "states/game_state_manager.h"
#include "world/accel_track.h"
#include "world/entity.h"
#include "world/finish_point.h"
#include "world/particle.h"
#include "world/passenger.h"
#include "world/physics_settings.h"
#include "world/start_point.h"
#include "world/track.h"
#include "world/triskelion.h"

namespace Zarvoline
{

namespace
{

// A float score as a count: truncated toward zero, and held within the
// range (a negative weight, an infinite or NaN score can reach it).
uint32_t scoreCount(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(value > 0.0f))
        return 0;
    // This is 2 to the power 32, the first value that doesn't fit. Converting it or anything
    // larger to uint32_t would be undefined behaviour.
    if (value >= 4294967296.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

bool isTrackType(int type)
{
    return type == ET_TRACK || type == ET_ACCEL_TRACK;
}

// The cabin of a pair and the other entity with its shape; no cabin = null.
struct SCabinPair {
    CEntity* cabin = nullptr;
    CEntity* other = nullptr;
    b2Fixture* otherShape = nullptr;
};

// The entities of the shapes by uid; shapes without one are skipped.
void entitiesOf(const std::vector<b2Fixture*>& shapes, std::map<unsigned, CEntity*>& out)
{
    // Keyed by uid, so an entity hit through several of its shapes is listed once.
    out.clear();
    for (b2Fixture* f : shapes)
        if (CEntity* e = CEntity::fromShape(f))
            out[e->getUid()] = e;
}

// The shapes must be passed in the same order as their entities, or otherShape would be the
// cabin's own shape.
SCabinPair findCabin(CEntity* e1, CEntity* e2, b2Fixture* shape1, b2Fixture* shape2)
{
    SCabinPair pair;
    if (e2->getType() == ET_TRISKELION) {
        pair.cabin = e2;
        pair.other = e1;
        pair.otherShape = shape1;
    } else if (e1->getType() == ET_TRISKELION) {
        pair.cabin = e1;
        pair.other = e2;
        pair.otherShape = shape2;
    }
    return pair;
}

// The record as its kind's own record type: itself when it is one, else a
// record of the kind's defaults that takes every field the given one has.
template <typename Record> const Record* kindRecord(const SEntityParms* parms, Record& converted)
{
    // The result points either to the given record or to the caller's converted one, so converted
    // has to outlive its use. The callers therefore declare it in the same case block as the
    // constructor call.
    if (const auto* own = dynamic_cast<const Record*>(parms))
        return own;
    // Reached when a track record is given for a kind whose record extends STrackParms: the track
    // fields are copied and the kind's own fields keep their defaults.
    if (const auto* track = dynamic_cast<const STrackParms*>(parms))
        if (auto* convertedTrack = dynamic_cast<STrackParms*>(static_cast<SEntityParms*>(&converted))) {
            *convertedTrack = *track;
            return &converted;
        }
    // Only the common part is assigned. Everything the kind adds stays at its default.
    static_cast<SEntityParms&>(converted) = *parms;
    return &converted;
}

} // namespace

CWorld::CWorld(const SWorldParams& params) : m_params(params)
{
    // Checked before createWorld, which takes the factor over into m_timeFactor.
    CPhysWorld::checkValue(params.timeFactor, PHYS_MIN_TIME_FACTOR, PHYS_MAX_TIME_FACTOR, "CWorld::CWorld",
                           "time factor");
    createWorld();
    for (const SPassengerInfo& info : params.passengers)
        m_passengers.push_back(std::make_unique<CPassenger>(info));
    // The manager may be absent. playEffect then reports false and the world runs silently.
    CGameStateManager::getInstance()->m_dataStore.get<CNoSilence*>("sound_pointer", m_soundManager);
    // ShouldCollide looks a pair up with the lower type value first and lets pairs that aren't
    // listed collide. A new entry has to keep that order to be found.
    m_collisionTable[SCollisionPair{ET_ENTITY, ET_ENTITY}] = true;
    m_collisionTable[SCollisionPair{ET_ENTITY, ET_TRACK}] = false;
    m_collisionTable[SCollisionPair{ET_ENTITY, ET_ACCEL_TRACK}] = false;
    m_collisionTable[SCollisionPair{ET_TRACK, ET_TRACK}] = false;
    m_collisionTable[SCollisionPair{ET_TRACK, ET_ACCEL_TRACK}] = false;
    m_collisionTable[SCollisionPair{ET_ACCEL_TRACK, ET_ACCEL_TRACK}] = false;
}

CWorld::~CWorld()
{
    // The entities go before the physics world, since their bodies live in it.
    while (!m_entities.empty())
        m_entities.erase(m_entities.begin());
    m_physWorld.reset();
}

void CWorld::createWorld()
{
    m_physWorld.reset(new CPhysWorld(m_params.worldBox, m_params.gravity, this));
    m_timeFactor = m_params.timeFactor;
}

void CWorld::destroyWorld()
{
    // Takes the bodies but keeps the entities, so that reset can put the same level into a fresh
    // physics world.
    for (auto& entry : m_entities)
        entry.second->destroyPhysBody();
    m_physWorld.reset();
}

template <typename Action> void CWorld::forEachEntity(Action action)
{
    if (m_entities.empty())
        return;
    // Fixing the last uid at the start keeps the walk finite: an entity added by the action with a
    // higher uid isn't visited this time.
    const unsigned last = m_entities.rbegin()->first;
    auto it = m_entities.begin();
    while (it != m_entities.end() && it->first <= last) {
        const unsigned uid = it->first;
        // Lets the walk notice that the action changed the map. With uids 3, 5 and 8, if the
        // action on 3 destroys 5, the saved position is useless and upper_bound(3) finds 8.
        const unsigned changes = m_entityChanges;
        action(*it->second);
        // Only a change to the map can have taken the next entry away.
        it = changes == m_entityChanges ? std::next(it) : m_entities.upper_bound(uid);
    }
}

// Builds the entity for the record's type and hands it to the map. Start point, finish point and
// cabin exist once each, so kindUid points to the member that remembers the current one. An
// unknown type throws before anything has changed.
CEntity* CWorld::createEntity(const SEntityParms* parms)
{
    std::unique_ptr<CEntity> entity;
    int32_t* kindUid = nullptr;
    switch (static_cast<uint32_t>(parms->type)) {
    case ET_ENTITY:
        entity.reset(new CEntity(this, parms));
        break;
    case ET_START_POINT:
        kindUid = &m_startPointUid;
        entity.reset(new CStartPoint(this, parms));
        break;
    case ET_FINISH_POINT:
        kindUid = &m_finishPointUid;
        entity.reset(new CFinishPoint(this, parms));
        break;
    case ET_TRISKELION:
        kindUid = &m_triskelionUid;
        entity.reset(new CTriskelion(this, parms));
        break;
    case ET_TRACK: {
        STrackParms converted;
        entity.reset(new CTrack(this, kindRecord(parms, converted)));
        break;
    }
    case ET_ACCEL_TRACK: {
        SAccelTrackParms converted;
        entity.reset(new CAccelTrack(this, kindRecord(parms, converted)));
        break;
    }
    case ET_PARTICLE: {
        SParticleParms converted;
        entity.reset(new CParticle(this, kindRecord(parms, converted)));
        break;
    }
    default:
        throw CException(-13, "CWorld::createEntity Unrecognized entity \n");
    }
    // The one it replaces goes only once the new one stands: a refused record
    // leaves the old point in place.
    if (kindUid && *kindUid >= 0)
        destroyEntity(static_cast<unsigned>(*kindUid));
    if (kindUid)
        *kindUid = static_cast<int32_t>(entity->getUid());
    return adoptEntity(std::move(entity));
}

CEntity* CWorld::adoptEntity(std::unique_ptr<CEntity> entity)
{
    CEntity* adopted = entity.get();
    // Tells a running forEachEntity to look its position up again.
    ++m_entityChanges;
    m_entities[adopted->getUid()] = std::move(entity);
    return adopted;
}

// Takes a record for creation at the start of the next worldUpdate, so entities can ask for spawns
// in the middle of a step. Reaching a limit doesn't just refuse the record: it fails the run,
// empties the queue and keeps a message with the file's name.
bool CWorld::queueEntity(const SEntityParms& parms, const std::string& file)
{
    if (m_state == WS_FAILED)
        return false;
    // Counts the living spawned entities and the waiting ones together, so a queue can't carry the
    // total past the limit.
    const bool tooMany = m_spawned.size() + m_spawnQueue.size() >= WORLD_MAX_ENTITIES;
    if (tooMany || m_spawnQueue.size() >= WORLD_MAX_SPAWNS_PER_STEP) {
        const std::string limit = tooMany ? std::to_string(WORLD_MAX_ENTITIES) + " spawned entities"
                                          : std::to_string(WORLD_MAX_SPAWNS_PER_STEP) + " spawns in one step";
        m_brokenLevelReason =
            "CWorld::queueEntity " + file + " spawns past the limit of " + limit + ": the run fails \n";
        m_spawnQueue.clear();
        fail();
        return false;
    }
    // The queue stores plain SEntityParms, so fields of a derived record are cut off here and
    // kindRecord later fills them with defaults.
    m_spawnQueue.push_back(parms);
    return true;
}

bool CWorld::destroyEntity(unsigned uid)
{
    auto it = m_entities.find(uid);
    // An unknown uid is harmless, so callers may pass one whose entity has already gone.
    if (it == m_entities.end())
        return false;
    // Forgets the uid wherever it is remembered, so getTriskelionPos and the like don't look for a
    // destroyed entity.
    for (int32_t* kindUid : {&m_startPointUid, &m_finishPointUid, &m_triskelionUid})
        if (*kindUid >= 0 && static_cast<unsigned>(*kindUid) == uid)
            *kindUid = -1;
    // Out of the map first: the entity's body ends its contacts as it goes.
    std::unique_ptr<CEntity> entity = std::move(it->second);
    ++m_entityChanges;
    m_entities.erase(it);
    // Frees a place under the limit queueEntity checks.
    m_spawned.erase(uid);
    entity.reset();
    return true;
}

CEntity* CWorld::getEntity(unsigned uid) const
{
    auto it = m_entities.find(uid);
    return it == m_entities.end() ? nullptr : it->second.get();
}

std::unique_ptr<SEntityParms> CWorld::readEntityParms(const std::string& path) const
{
    return m_entityParmsReader ? m_entityParmsReader(path) : nullptr;
}

// Turns uneven frame times into equal steps and keeps the rest for the next call: with a step of
// 10 ms, a frame of 25 ms makes two steps and leaves 5. The result is that of the last step, and
// false when the time didn't fill one.
bool CWorld::run(unsigned ms)
{
    m_stepAccumulator += ms;
    bool result = false;
    unsigned steps = 0;
    while (m_stepAccumulator >= WORLD_STEP_MS) {
        result = worldUpdate(WORLD_STEP_MS);
        // After a long stall the backlog is dropped rather than caught up, which keeps one call
        // from taking ever longer. Only the part below a full step is kept.
        if (++steps == WORLD_MAX_STEPS) {
            m_stepAccumulator %= WORLD_STEP_MS;
            break;
        }
        m_stepAccumulator -= WORLD_STEP_MS;
    }
    return result;
}

bool CWorld::worldUpdate(unsigned ms)
{
    // While the world is paused or over, run still uses up its time here, so no backlog waits for
    // the moment it resumes.
    if (m_state != WS_RUNNING)
        return false;
    std::list<SEntityParms> queued;
    // Swapped out first, so a spawn queued while these are created waits for the next step.
    queued.swap(m_spawnQueue);
    for (const SEntityParms& parms : queued)
        m_spawned.insert(createEntity(&parms)->getUid());
    forEachEntity([ms](CEntity& e) { e.preRun(ms); });
    // Tracks let the cabin through one way, decided as Box2D filters a pair:
    // refiltering the cabin has every pair it is in decided again this step.
    if (CEntity* cabin = m_triskelionUid >= 0 ? getEntity(static_cast<unsigned>(m_triskelionUid)) : nullptr)
        cabin->refilterShapes();
    // The physics takes seconds, so the milliseconds are converted.
    m_physWorld->step(static_cast<float>(ms) / 1000.0f, m_timeFactor);
    // The dead are collected and destroyed after the walk, so each entity's postRun still sees the
    // others in place.
    std::vector<unsigned> dead;
    forEachEntity([ms, &dead](CEntity& e) {
        if (!e.postRun(ms))
            dead.push_back(e.getUid());
    });
    for (unsigned uid : dead)
        destroyEntity(uid);
    // Passengers are scored once per period and get the time that really passed. The timer
    // restarts even when there is no cabin to score.
    m_scoreTimer += ms;
    if (m_scoreTimer >= WORLD_SCORE_PERIOD_MS) {
        CEntity* entity = m_triskelionUid >= 0 ? getEntity(static_cast<unsigned>(m_triskelionUid)) : nullptr;
        if (auto* cabin = dynamic_cast<CTriskelion*>(entity))
            for (auto& passenger : m_passengers)
                passenger->updateScore(m_scoreTimer, cabin->getTelemetry());
        m_scoreTimer = 0;
    }
    // Set by resultCallback during the physics step, so several hard hits in one step make one
    // crash sound.
    if (m_crashed) {
        m_crashed = false;
        playEffect("crash", true);
    }
    // Read again because postRun may have ended the run in this very step.
    return m_state == WS_RUNNING;
}

bool CWorld::play()
{
    if (m_state != WS_EDITING)
        return false;
    m_stepAccumulator = 0;
    m_crashed = false;
    // Also guarantees that the start point looked up below exists.
    if (!isValidWorld())
        throw CException(-1, "CWorld::play Not a valid world \n");
    // Debris spin is the run's only randomness: the same drawing rides the same.
    std::srand(m_randomSeed);
    // The cabin takes the place and angle of the start point.
    const SEntityParms& start = getEntity(static_cast<unsigned>(m_startPointUid))->getParms();
    STriskelionParms cabin;
    cabin.type = ET_TRISKELION;
    cabin.mortal = false;
    cabin.solid = true;
    cabin.spriteFile = "imagenes/tren.xml";
    cabin.spritePath = m_spritePath;
    cabin.bodyScale = 1.0f;
    cabin.spriteScaleX = cabin.spriteScaleY = 0.3f;
    cabin.bodyDef.position = start.bodyDef.position;
    cabin.bodyDef.angle = start.bodyDef.angle;
    SCircleDef circle;
    circle.radius = 25.0f;
    circle.friction = 0.3f;
    circle.density = 1.0f;
    circle.restitution = 0.0f;
    cabin.circles.push_back(circle);
    // Should this throw, the state is still WS_EDITING, because it changes only further down.
    CEntity* created = createEntity(&cabin);
    created->reset();
    for (auto& passenger : m_passengers)
        passenger->reset();
    m_lossReason = LR_NONE;
    m_state = WS_RUNNING;
    playEffect("appear", true);
    return true;
}

bool CWorld::reset()
{
    // Refused while editing and while paused; a paused run has to be resumed first.
    if (m_state != WS_RUNNING && m_state != WS_FAILED && m_state != WS_SUCCESS)
        return false;
    // Otherwise spawns left over from this run would appear in the first step of the next one.
    m_spawnQueue.clear();
    m_brokenLevelReason.clear();
    m_stepAccumulator = 0;
    // The cabin goes before the physics world is rebuilt, as play builds a new one for each run.
    if (m_triskelionUid >= 0)
        destroyEntity(static_cast<unsigned>(m_triskelionUid));
    m_triskelionUid = -1;
    destroyWorld();
    createWorld();
    // Entities made during the run don't belong to the drawing, so they are removed and the level
    // is left as it was edited.
    std::vector<unsigned> transient;
    forEachEntity([&transient](CEntity& e) {
        e.reset();
        if (e.getParms().transient)
            transient.push_back(e.getUid());
    });
    for (unsigned uid : transient)
        destroyEntity(uid);
    m_scoreTimer = 0;
    m_lossReason = LR_NONE;
    m_state = WS_EDITING;
    return true;
}

void CWorld::deleteEntitiesIf(bool (*condition)(const CEntity&))
{
    // Collected first, because destroyEntity erases from the map this loop walks over.
    std::vector<unsigned> doomed;
    for (const auto& entry : m_entities)
        if (condition(*entry.second))
            doomed.push_back(entry.first);
    for (unsigned uid : doomed)
        destroyEntity(uid);
}

bool CWorld::clearTracks()
{
    if (m_state != WS_EDITING)
        return false;
    // Anything transient is cleared along with the tracks.
    deleteEntitiesIf([](const CEntity& e) { return isTrackType(e.getType()) || e.getParms().transient; });
    return true;
}

bool CWorld::togglePause()
{
    if (m_state == WS_RUNNING)
        m_state = WS_PAUSED;
    else if (m_state == WS_PAUSED)
        m_state = WS_RUNNING;
    else
        return false;
    return true;
}

void CWorld::fail(ELossReason reason)
{
    // Holds from whatever state the world is in, and a later call replaces the reason. The next
    // worldUpdate then returns at once.
    m_state = WS_FAILED;
    m_lossReason = reason;
}

void CWorld::finish()
{
    if (getPassengersSatisfied())
        m_state = WS_SUCCESS;
    else
        fail(LR_UNSATISFIED);
}

bool CWorld::isValidWorld() const
{
    return m_startPointUid >= 0 && m_finishPointUid >= 0 && getEntity(static_cast<unsigned>(m_startPointUid)) &&
           getEntity(static_cast<unsigned>(m_finishPointUid));
}

bool CWorld::getPassengersSatisfied() const
{
    // True for a world without passengers, so reaching the finish is enough there.
    return std::all_of(m_passengers.begin(), m_passengers.end(),
                       [](const std::unique_ptr<CPassenger>& p) { return p->getScoreFactor() >= 1.0f; });
}

// The result lives in m_score and is overwritten by the next call. Outside a running or won game
// it is all zeros. Otherwise it is the passengers' sum, from which track costs may be taken.
SWorldScore* CWorld::getScore()
{
    unsigned level = 0;
    const bool hasLevel = CGameStateManager::getInstance()->m_dataStore.get<unsigned>("num_level", level);
    // One unsigned comparison tests both ends: for a range of 3 to 5, level 2 gives 2 - 3, which
    // wraps to a huge number and fails, while level 4 gives 1, within the width of 2.
    const bool costedLevel =
        hasLevel && level - SCORE_COSTED_LEVEL_FIRST <= SCORE_COSTED_LEVEL_LAST - SCORE_COSTED_LEVEL_FIRST;
    m_score = SWorldScore();
    if (m_state != WS_RUNNING && m_state != WS_SUCCESS)
        return &m_score;
    float maximum = 0.0f;
    for (const auto& passenger : m_passengers) {
        // Truncated after every passenger, so fractions don't add up across them.
        m_score.passengerScore = scoreCount(static_cast<float>(m_score.passengerScore) + passenger->getScore());
        maximum += PASSENGER_FULL_SCORE;
    }
    m_score.total = m_score.passengerScore;
    getTrackUsageResults(m_score.placed, m_score.remaining);
    // On other levels a sum that doesn't exceed the maximum is left whole, with the track counts
    // already filled in.
    if (!(static_cast<float>(m_score.passengerScore) > maximum) && !costedLevel)
        return &m_score;
    // Only the surplus above the maximum pays; a sum below it (a run still
    // going) has none.
    m_score.excess = scoreCount(static_cast<float>(m_score.total) - maximum);
    m_score.specialTrackCost = SCORE_SPECIAL_TRACK_COST * (m_score.placed.accel + m_score.placed.decel);
    m_score.untouchedTrackCost =
        SCORE_UNTOUCHED_TRACK_COST * (m_score.remaining.accel + m_score.remaining.decel + m_score.remaining.segments);
    // The costs can eat the surplus but not more. With 250 points, a maximum of 200 and costs of
    // 80, the surplus is 50 and the total 200; costs of 30 would leave 220.
    m_score.total -= std::min(m_score.excess, m_score.specialTrackCost + m_score.untouchedTrackCost);
    return &m_score;
}

void CWorld::getTrackUsageResults(STrackCount& placed, STrackCount& remaining) const
{
    // Adds to the counts it is given, so the caller has to pass them zeroed, as getScore does.
    for (const auto& entry : m_entities) {
        // Tested first, so such a track counts as one piece and adds nothing to the segments.
        if (const auto* accel = dynamic_cast<const CAccelTrack*>(entry.second.get())) {
            // A factor of exactly 1 counts among the decelerating ones.
            const bool accelerating = accel->getFactor() > 1.0f;
            const uint32_t untouched = accel->getTouchedCount() == 0 ? 1 : 0;
            (accelerating ? placed.accel : placed.decel) += 1;
            (accelerating ? remaining.accel : remaining.decel) += untouched;
        } else if (const auto* track = dynamic_cast<const CTrack*>(entry.second.get())) {
            placed.segments += track->getTotalSegments();
            remaining.segments += track->getRemainingSegments();
        }
    }
}

// Draws a new set of passengers from the pool, without taking an entry twice. The same seed gives
// the same set. An empty pool leaves the present passengers alone, though the generator has been
// seeded by then.
void CWorld::randomizePassengers(unsigned seed)
{
    std::srand(seed);
    const std::vector<SPassengerInfo>& pool = m_params.randomPool;
    if (pool.empty())
        return;
    m_passengers.clear();
    const size_t count = std::min<size_t>(pool.size(), m_params.maxRandom);
    std::vector<size_t> order(pool.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A Fisher-Yates shuffle of the indices: position i swaps with one from 0 to i, so the first
    // count entries are a random pick.
    for (size_t i = 1; i < order.size(); ++i)
        std::swap(order[i], order[static_cast<size_t>(std::rand()) % (i + 1)]);
    for (size_t k = 0; k < count; ++k)
        m_passengers.push_back(std::make_unique<CPassenger>(pool[order[k]]));
}

bool CWorld::playEffect(const std::string& name, bool evenIfPlaying)
{
    if (!m_soundManager)
        return false;
    CSonido* effect = m_soundManager->buscarSonido(name);
    // With evenIfPlaying false a sound that is still running isn't started again.
    if (!effect || (!evenIfPlaying && effect->getPlay()))
        return false;
    effect->reproducir(false);
    return true;
}

void CWorld::shockTriskelion()
{
    playEffect("zap", true);
}

b2Vec2 CWorld::entityPos(int32_t uid) const
{
    CEntity* entity = uid >= 0 ? getEntity(static_cast<unsigned>(uid)) : nullptr;
    // An entity that is missing or has no body is reported at the origin.
    return entity && entity->getBody() ? entity->getBody()->GetPosition() : b2Vec2(0.0f, 0.0f);
}

b2Vec2 CWorld::getTriskelionPos() const
{
    return entityPos(m_triskelionUid);
}

b2Vec2 CWorld::getFinishPointPos() const
{
    return entityPos(m_finishPointUid);
}

void CWorld::getShapesInRectangle(const b2AABB& box, std::vector<b2Fixture*>& out)
{
    m_physWorld->query(box, out, WORLD_QUERY_MAX_SHAPES);
}

void CWorld::getShapesAtPoint(const b2Vec2& p, std::vector<b2Fixture*>& out)
{
    b2AABB box;
    // The query needs an area, so it gets a small box around the point. That finds shapes merely
    // close to it, and TestPoint below keeps those that really contain it.
    box.lowerBound.Set(p.x - WORLD_POINT_QUERY_MARGIN, p.y - WORLD_POINT_QUERY_MARGIN);
    box.upperBound.Set(p.x + WORLD_POINT_QUERY_MARGIN, p.y + WORLD_POINT_QUERY_MARGIN);
    std::vector<b2Fixture*> found;
    m_physWorld->query(box, found, WORLD_QUERY_MAX_SHAPES);
    out.clear();
    for (b2Fixture* f : found)
        if (f->TestPoint(p))
            out.push_back(f);
}

void CWorld::getEntitiesAtPoint(const b2Vec2& p, std::map<unsigned, CEntity*>& out)
{
    std::vector<b2Fixture*> shapes;
    getShapesAtPoint(p, shapes);
    entitiesOf(shapes, out);
}

void CWorld::getEntitiesInRectangle(const b2AABB& box, std::map<unsigned, CEntity*>& out)
{
    std::vector<b2Fixture*> shapes;
    getShapesInRectangle(box, shapes);
    entitiesOf(shapes, out);
}

// Answers the physics world's question whether two shapes may touch. The cabin is stopped by
// everything except tracks, which decide for themselves; other pairs go by the table.
bool CWorld::ShouldCollide(b2Fixture* shape1, b2Fixture* shape2)
{
    CEntity* e1 = CEntity::fromShape(shape1);
    CEntity* e2 = CEntity::fromShape(shape2);
    // Shapes that belong to no entity collide with everything.
    if (!e1 || !e2)
        return true;
    SCabinPair pair = findCabin(e1, e2, shape1, shape2);
    if (pair.cabin) {
        if (!isTrackType(pair.other->getType()))
            return true;
        auto* track = dynamic_cast<CTrack*>(pair.other);
        return !track || track->shouldCollide(dynamic_cast<CTriskelion*>(pair.cabin), pair.otherShape);
    }
    int t1 = e1->getType(), t2 = e2->getType();
    auto it = m_collisionTable.find(SCollisionPair{std::min(t1, t2), std::max(t1, t2)});
    // A pair that isn't in the table collides.
    return it == m_collisionTable.end() || it->second;
}

void CWorld::Add(const SContactPoint* point)
{
    CEntity* e1 = CEntity::fromShape(point->shape1);
    CEntity* e2 = CEntity::fromShape(point->shape2);
    if (!e1 || !e2)
        return;
    e1->addContact(*point);
    // Each entity gets the normal from its own side, so the second one receives it reversed.
    SContactPoint mirrored = *point;
    mirrored.normal = -point->normal;
    e2->addContact(mirrored);
    collideCallback(e1, e2, point);
}

void CWorld::Remove(const SContactPoint* point)
{
    CEntity* e1 = CEntity::fromShape(point->shape1);
    CEntity* e2 = CEntity::fromShape(point->shape2);
    if (!e1 || !e2)
        return;
    // The id is the same on both sides, so it finds the contact that Add gave to each entity.
    e1->removeContact(point->id);
    e2->removeContact(point->id);
}

void CWorld::Result(const SContactResult* result)
{
    CEntity* e1 = CEntity::fromShape(result->shape1);
    CEntity* e2 = CEntity::fromShape(result->shape2);
    if (e1 && e2)
        resultCallback(e1, e2, result);
}

void CWorld::Violation(b2Body* body)
{
    CEntity* entity = CEntity::fromBody(body);
    // Only transient entities are removed for leaving the world box. The cabin notices its frozen
    // body in its own postRun and fails the run.
    if (entity && entity->getParms().transient)
        entity->kill();
}

void CWorld::collideCallback(CEntity* e1, CEntity* e2, const SContactPoint* point)
{
    SCabinPair pair = findCabin(e1, e2, point->shape1, point->shape2);
    if (!pair.cabin)
        return;
    const char* effect = nullptr;
    if (pair.other->getType() == ET_FINISH_POINT) {
        effect = "exit";
    } else if (pair.other->getType() == ET_ACCEL_TRACK) {
        // The braking effect is loaded as "decel".
        auto* track = dynamic_cast<CAccelTrack*>(pair.other);
        effect = (track ? track->getFactor() : 1000.0f) >= 1.0f ? "accel" : "decel";
    }
    if (effect)
        playEffect(effect, false);
}

void CWorld::resultCallback(CEntity* e1, CEntity* e2, const SContactResult* result)
{
    SCabinPair pair = findCabin(e1, e2, result->shape1, result->shape2);
    // Tracks, points and entities that aren't solid leave no collision record and can't cause a
    // crash.
    if (!pair.cabin || pair.other->getType() != ET_ENTITY || !pair.other->getParms().solid)
        return;
    if (auto* cabin = dynamic_cast<CTriskelion*>(pair.cabin))
        cabin->addContactResult(result, pair.other);
    // Only noted here, in the middle of the physics step; worldUpdate plays the sound and clears
    // the flag.
    if (result->normalImpulse >= WORLD_CRASH_IMPULSE)
        m_crashed = true;
}

} // namespace Zarvoline
