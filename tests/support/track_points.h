#pragma once

#include <vector>

#include <box2d/box2d.h>

#include "world/track.h"
#include "world/world.h"

namespace zvtest
{

// The points of every track in the world, in the world's entity order.
inline std::vector<std::vector<b2Vec2>> trackPoints(Zarvoline::CWorld& world)
{
    std::vector<std::vector<b2Vec2>> out;
    for (const auto& entry : world.getEntities())
        if (auto* track = dynamic_cast<Zarvoline::CTrack*>(entry.second.get()))
            out.push_back(track->getPoints());
    return out;
}

// The segment index of each of the track's boxes, in the body's shape order.
inline std::vector<unsigned> boxOrder(const Zarvoline::CTrack& track)
{
    std::vector<unsigned> out;
    for (const b2Fixture* f = track.getBody()->GetFixtureList(); f; f = f->GetNext())
        if (const Zarvoline::CTrack::SSegmentInfo* segment = Zarvoline::CTrack::segmentOf(f))
            out.push_back(static_cast<unsigned>(segment - track.getSegments().data()));
    return out;
}

} // namespace zvtest
