/*
 * Makes the tracks of a drawing from their kind names and measures the drawing against its limits.
 * newTrackParms turns a name into a record, which addTrack makes into an entity of the world and
 * withdraws again if its boxes do not all fit. sizeOf counts what a world holds, and overLimit
 * turns such a count into a message.
 */
#include "world/drawing.h"

#include "platform/kscommon/exception.h"
#include "world/entity_parms.h"
#include "world/physics_settings.h"
#include "world/track.h"
#include "world/world.h"

namespace Zarvoline
{

namespace
{

const char* const TRACK_SPRITE = "imagenes/track.xml";
const char* const ACCEL_SPRITE = "imagenes/trackA.xml";
const char* const BRAKE_SPRITE = "imagenes/trackD.xml";
// CAccelTrack::postRun pushes from a factor of 1 up and brakes below it, so these two values must
// stay on their own sides of 1.
const float ACCEL_FACTOR = 1000.0f;
const float BRAKE_FACTOR = 0.999f;

} // namespace

namespace Drawing
{

bool isTrackKind(const std::string& kind)
{
    return kind == "track" || kind == "acc" || kind == "dec";
}

std::unique_ptr<STrackParms> newTrackParms(const std::string& kind)
{
    if (kind == "track") {
        auto parms = std::make_unique<STrackParms>();
        parms->spriteFile = TRACK_SPRITE;
        return parms;
    }
    // From here on the kind can only be "acc" or "dec", which is why the choices below test for
    // "acc" alone.
    if (!isTrackKind(kind))
        return nullptr;
    auto parms = std::make_unique<SAccelTrackParms>();
    parms->spriteFile = kind == "acc" ? ACCEL_SPRITE : BRAKE_SPRITE;
    parms->factor = kind == "acc" ? ACCEL_FACTOR : BRAKE_FACTOR;
    return parms;
}

CTrack* addTrack(CWorld& world, const STrackParms& parms, const std::vector<unsigned>& erased)
{
    CEntity* made = world.createEntity(&parms);
    auto* track = dynamic_cast<CTrack*>(made);
    if (track == nullptr) {
        // The entity is already in the world, so it is taken out before the throw; otherwise it
        // would stay there with no one holding it.
        world.destroyEntity(made->getUid());
        throw CException(-1, "Drawing::addTrack The record made no track \n");
    }
    // The erasing comes before hasEveryBox, as an erased segment needs no box and must not get the
    // track refused.
    track->setDeletedSegments(erased, true);
    if (track->hasEveryBox())
        return track;
    world.destroyEntity(track->getUid());
    return nullptr;
}

std::string noRoomText()
{
    return "more boxes than fit under the limit of " + std::to_string(PHYS_MAX_TRACK_PROXIES) +
           " physics shapes (the level's own count too)";
}

std::string overLimit(const SSize& size)
{
    const struct {
        size_t count;
        unsigned limit;
        const char* what;
    } limits[] = {
        {size.tracks, DRAWING_MAX_TRACKS, "tracks"},
        {size.points, DRAWING_MAX_POINTS, "points"},
        {size.erased, DRAWING_MAX_ERASED, "erased segments"},
    };
    // A count equal to its limit passes. When several are exceeded, the order of the table decides
    // which one is named.
    for (const auto& limit : limits)
        if (limit.count > limit.limit)
            return "more than " + std::to_string(limit.limit) + " " + limit.what + ", the most a drawing holds";
    return "";
}

SSize sizeOf(const CWorld& world)
{
    SSize size;
    for (const auto& entry : world.getEntities()) {
        const int type = entry.second->getType();
        const auto* track =
            type == ET_TRACK || type == ET_ACCEL_TRACK ? dynamic_cast<const CTrack*>(entry.second.get()) : nullptr;
        if (track == nullptr)
            continue;
        ++size.tracks;
        size.points += track->getPoints().size();
        // Erased segments stay in the track's list with their flag set, so they are counted from
        // there.
        for (const CTrack::SSegmentInfo& segment : track->getSegments())
            size.erased += segment.deleted ? 1 : 0;
    }
    return size;
}

} // namespace Drawing

} // namespace Zarvoline
