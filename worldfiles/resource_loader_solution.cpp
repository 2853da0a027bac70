/*
 * Writes a world's tracks to a solution file and reads them back. Each coordinate is stored both
 * as a decimal number and as the four bytes of its float, and only the bytes are read, so no
 * rounding creeps in. Saving builds the whole text and checks its size before the file is written.
 * Loading has two stages: all records are parsed and checked first, and only then are tracks added
 * to the world, to be removed again if one of them is refused.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "gui/resource_loader.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "world/accel_track.h"
#include "world/drawing.h"
#include "world/track.h"
#include "world/world.h"
#include "worldfiles/print_attr.h"
#include "worldfiles/resource_loader.h"

// Solution files: the player's tracks, bit for bit.

namespace Zarvoline
{

namespace
{

// " x=.. y=.. x0=.. x1=.. x2=.. x3=.. y0=.. y1=.. y2=.. y3=.." with blanks.
std::string coordinates(const b2Vec2& point)
{
    // These two decimals are not used on loading: readPoint takes the value from the byte
    // attributes that follow.
    std::string text = printAttr("x", point.x) + printAttr("y", point.y);
    for (const auto& axis : {std::make_pair('x', point.x), std::make_pair('y', point.y)}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &axis.second, sizeof bits);
        // The lowest byte comes first, taken by shifting, so the text does not depend on the
        // machine's byte order. For x = 1.0 the bits are 0x3F800000, which gives x0=0, x1=0,
        // x2=128 and x3=63.
        for (int byte = 0; byte < 4; ++byte)
            text += printAttr(std::string(1, axis.first) + std::to_string(byte), (bits >> (8 * byte)) & 0xFFu);
    }
    return text;
}

// Reassembles what coordinates() wrote: 128 shifted by 16 and 63 shifted by 24 make 0x3F800000,
// which is 1.0 again. All four attributes are required.
float readBytes(TiXmlElement* element, char axis)
{
    uint32_t bits = 0;
    for (int byte = 0; byte < 4; ++byte) {
        const int value =
            CResourceLoader::queryIntAttribute<int>(element, std::string(1, axis) + std::to_string(byte), 0, false);
        // The mask keeps a value outside 0 to 255 from spilling into other bytes: 256 counts as 0
        // and -1 as 255. The cast comes before the shift because 255 shifted by 24 does not fit a
        // signed 32-bit int.
        bits |= (static_cast<uint32_t>(value) & 0xFFu) << (8 * byte);
    }
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A file that does not parse holds no tracks when it is blank.
bool isBlankFile(const std::string& path)
{
    // A file that cannot be read is not blank, hence the first condition. An empty text is, since
    // the search finds no character in it.
    std::string text;
    return QVX::FsManager::getInstance()->readString(path.c_str(), text) &&
           text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The parent's child elements of that name; none for a null parent.
size_t childCount(const TiXmlElement* parent, const char* name)
{
    size_t count = 0;
    for (const TiXmlElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr; child != nullptr;
         child = child->NextSiblingElement(name))
        ++count;
    return count;
}

} // namespace

b2Vec2 ResourceLoader::readPoint(TiXmlElement* element)
{
    const b2Vec2 point(readBytes(element, 'x'), readBytes(element, 'y'));
    // Any bit pattern can be put together from bytes, including infinity (x2=128, x3=127 with the
    // rest 0) and NaN, so the test has to be made after the bytes are joined.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        refuse("ResourceLoader::readPoint", element, "A coordinate is not a finite number");
    return point;
}

std::vector<unsigned> ResourceLoader::readDeletedList(TiXmlElement* element)
{
    // The deleted element is required and is used without a null test, so getDeletedList writes it
    // even when no segment is deleted.
    TiXmlElement* deleted = CResourceLoader::queryChildElement(element, "deleted", "", "", false);
    std::vector<unsigned> indices;
    for (TiXmlElement* s = deleted->FirstChildElement("s"); s != nullptr; s = s->NextSiblingElement("s")) {
        // A negative index is no segment: ignored, as one out of range.
        const int index = CResourceLoader::queryIntAttribute<int>(s, "v", 0, false);
        if (index >= 0)
            indices.push_back(static_cast<unsigned>(index));
    }
    return indices;
}

std::string ResourceLoader::getPointList(const std::vector<b2Vec2>& points)
{
    std::string text;
    for (const b2Vec2& point : points)
        text += "<p " + coordinates(point) + " />\n";
    return text;
}

// A segment is identified by its index in getSegments(), so the list only fits a track rebuilt
// from the same points in the same order.
std::string ResourceLoader::getDeletedList(CTrack* track)
{
    std::string text = "<deleted>\n";
    for (uint32_t i = 0; i < track->getSegments().size(); ++i)
        if (track->getDeletedSegment(i))
            text += "<s " + printAttr("v", i) + " />\n";
    return text + "</deleted>\n";
}

void ResourceLoader::saveWorldTracks(std::string path, CWorld* world)
{
    std::ostringstream text;
    for (const auto& entry : world->getEntities()) {
        CEntity* entity = entry.second.get();
        // Entities of other types give null here and are passed over, so the file holds nothing
        // but tracks.
        auto* track = entity->getType() == ET_TRACK || entity->getType() == ET_ACCEL_TRACK
                          ? dynamic_cast<CTrack*>(entity)
                          : nullptr;
        if (track == nullptr)
            continue;
        auto* accel = entity->getType() == ET_ACCEL_TRACK ? dynamic_cast<CAccelTrack*>(entity) : nullptr;
        // "<track " has a blank of its own, "<acc" and "<dec" have not.
        std::string name = "track";
        const char* gap = " ";
        b2Vec2 position = track->getTrackParms().bodyDef.position;
        if (accel != nullptr) {
            // A factor of exactly 1 counts as acc; 0.5 would be written as dec.
            name = accel->getAccelParms().factor >= 1.0f ? "acc" : "dec";
            gap = "";
            // An accelerating or braking track takes its position from its own parms, not from
            // those of getTrackParms().
            position = accel->getAccelParms().bodyDef.position;
        }
        text << "<" << name << gap << coordinates(position) << ">\n"
             << getPointList(track->getPoints()) << getDeletedList(track) << "</" << name << ">\n";
    }
    QVX::FsManager* files = QVX::FsManager::getInstance();
    // What the game would refuse to read back is not written.
    if (text.tellp() > QVX::FsManager::MAX_TEXT_FILE_SIZE)
        throw CException(-13,
                         "ResourceLoader::saveWorldTracks %s would be larger than %lld bytes, the largest "
                         "solution the game reads \n",
                         path.c_str(), static_cast<long long>(QVX::FsManager::MAX_TEXT_FILE_SIZE));
    if (!files->writeString(path.c_str(), text.str()))
        throw CException(-13, "ResourceLoader::saveWorldTracks Error saving world to %s (%s) \n", path.c_str(),
                         files->getError());
}

// Appends in file order, which is the order getPointList wrote. A point that readPoint refuses
// ends the whole load.
void ResourceLoader::loadTrackPoints(STrackParms& parms, TiXmlElement* element)
{
    for (TiXmlElement* p = element->FirstChildElement("p"); p != nullptr; p = p->NextSiblingElement("p"))
        parms.points.push_back(readPoint(p));
}

void ResourceLoader::setDeletedList(CTrack* track, TiXmlElement* element)
{
    if (track == nullptr || element == nullptr)
        return;
    // All marked, then the boxes rebuilt once; the track ignores indices out
    // of range.
    track->setDeletedSegments(readDeletedList(element), true);
}

// Does not touch the world, so a refusal here has nothing to undo. Elements that are not track
// records are skipped.
std::vector<ResourceLoader::SReadTrack> ResourceLoader::readTracks(TiXmlDocument& document)
{
    std::vector<SReadTrack> tracks;
    // Running totals for the whole file: the limits apply to all its tracks together, not to each
    // one.
    Drawing::SSize size;
    for (TiXmlElement* e = document.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        if (!isTrackRecord(e->ValueStr()))
            continue;
        // Counted before anything of the track is built.
        ++size.tracks;
        size.points += childCount(e, "p");
        // A missing deleted element counts as 0 here, as childCount accepts null; readDeletedList
        // deals with its absence further down.
        size.erased += childCount(e->FirstChildElement("deleted"), "s");
        const std::string over = Drawing::overLimit(size);
        // The message names the track that first took the total over a limit. The path in it comes
        // from document.Value(), so the caller has to set that beforehand.
        if (!over.empty())
            throw CException(-13,
                             "ResourceLoader::loadWorldTracks %s is refused: with its track of line %d it holds %s \n",
                             document.Value(), e->Row(), over.c_str());
        SReadTrack read;
        read.parms = Drawing::newTrackParms(e->ValueStr());
        read.parms->bodyDef.position = readPoint(e);
        loadTrackPoints(*read.parms, e);
        read.erased = readDeletedList(e);
        tracks.push_back(std::move(read));
    }
    return tracks;
}

// Adds all the tracks or none: when one fails, those added before it are destroyed and the same
// exception goes on to the caller.
void ResourceLoader::addTracks(CWorld& world, const std::vector<SReadTrack>& tracks, const std::string& path)
{
    std::vector<unsigned> added;
    try {
        for (const SReadTrack& read : tracks) {
            CTrack* track = Drawing::addTrack(world, *read.parms, read.erased);
            if (track == nullptr)
                throw CException(-13, "ResourceLoader::loadWorldTracks %s is refused: its tracks need %s \n",
                                 path.c_str(), Drawing::noRoomText().c_str());
            // Noted only once the track exists, so the cleanup never asks for one that was not
            // created. The throw above for a null track lands in the same handler.
            added.push_back(track->getUid());
        }
    } catch (const CException&) {
        for (unsigned uid : added)
            world.destroyEntity(uid);
        throw;
    }
}

// True means that the tracks were added or that the file is blank; false, that it could not be
// loaded or that there is no world. A file that loads but is refused throws.
bool ResourceLoader::loadWorldTracks(std::string path, CWorld* world)
{
    std::unique_ptr<TiXmlDocument> document(CResourceLoader::loadDocument("", path, false));
    if (!document)
        return world != nullptr && isBlankFile(path);
    if (world == nullptr)
        return false;
    // Failures name the file.
    document->SetValue(path);
    // readTracks finishes before addTracks starts, so a bad record late in the file is found while
    // the world is still unchanged.
    addTracks(*world, readTracks(*document), path);
    return true;
}

} // namespace Zarvoline
