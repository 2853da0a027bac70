/*
 * Turns a world document into a CWorld and writes a CWorld back as the same elements. Loading
 * first gathers options, passengers and the random pool into one SWorldParams, constructs the
 * world from it, and only then creates the entities inside that world. Invalid data ends the load
 * by exception, and the unique_ptr holding the world frees whatever was built so far. Saving walks
 * the same sections in the same order and hands the finished text to the file system in one write.
 */
#include "worldfiles/resource_loader.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/lang_manager.h"
#include "gui/resource_loader.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "world/entity.h"
#include "world/passenger_kind.h"
#include "world/world.h"
#include "worldfiles/print_attr.h"

// World files: the world's options, passengers and entities.

namespace Zarvoline
{

namespace
{

// The text of the element's first child when that is a text node, else "".
std::string elementText(TiXmlElement* element)
{
    // Only the first child counts: text that follows a comment or a nested element is not seen.
    TiXmlNode* first = element->FirstChild();
    return first != nullptr && first->ToText() != nullptr ? first->ValueStr() : std::string();
}

TiXmlElement* child(TiXmlNode* parent, const char* name, bool optional)
{
    return CResourceLoader::queryChildElement(parent, name, "", "", optional);
}

} // namespace

// Checks the range first and leaves the actual reading to queryFloatAttribute, which also deals
// with an absent attribute or text that is no number. Scanning into a double makes overflow
// visible: 3.5e38 is finite there but above FLT_MAX, and 1e999 becomes infinite.
float ResourceLoader::readFloat(TiXmlElement* element, const char* name, float def, bool optional)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    double value = 0.0;
    if (text != nullptr && std::sscanf(text, "%lf", &value) == 1 &&
        !(std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX)))
        refuse("ResourceLoader::readFloat", element, std::string("Attribute ") + name + " is not a finite number");
    return CResourceLoader::queryFloatAttribute<float>(element, name, def, optional);
}

// Rethrows a failure that knows nothing of the file, keeping its reason and adding the element and
// document.
void ResourceLoader::refuse(const char* where, TiXmlElement* element, const CException& failure)
{
    refuse(where, element, failure.reason());
}

void ResourceLoader::refuse(const char* where, TiXmlElement* element, const std::string& what)
{
    // The document's value is the path that the file form of loadWorld sets; an element outside
    // any document gives "(no file)".
    const TiXmlDocument* document = element != nullptr ? element->GetDocument() : nullptr;
    throw CException(-13, "%s %s in the element %s of %s \n", where, what.c_str(),
                     element != nullptr ? element->Value() : "(null)",
                     document != nullptr ? document->Value() : "(no file)");
}

std::vector<std::string> ResourceLoader::levelFiles()
{
    return QVX::FsManager::getInstance()->findFiles(LEVEL_DIR, LEVEL_PATTERN, true);
}

std::unique_ptr<CWorld> ResourceLoader::loadWorld(std::string dir, std::string path, bool)
{
    CLogger::log(3, "ResourceLoader::loadWorld Opening %s%s\n", dir.c_str(), path.c_str());
    std::unique_ptr<TiXmlDocument> document(CResourceLoader::loadDocument(dir, path, false));
    if (!document)
        return nullptr;
    // Failures name the file.
    document->SetValue(path);
    // The elements belong to document, so it has to stay alive until this call returns.
    return loadWorld(dir, child(document.get(), "world", false), true);
}

std::unique_ptr<CWorld> ResourceLoader::loadWorld(std::string dir, TiXmlElement* world, bool translate)
{
    // The required sections are looked up before anything is built, so a world lacking one fails
    // early; randompass alone may be absent and is then null.
    TiXmlElement* options = child(world, "options", false);
    TiXmlElement* passengers = child(world, "passengers", false);
    TiXmlElement* randomPassengers = child(world, "randompass", true);
    TiXmlElement* entities = child(world, "entities", false);

    SWorldParams params;
    params.background = CResourceLoader::queryStringAttribute<std::string>(world, "background", "", true);
    parseWorldOptions(options, params, translate);
    parseWorldPassengers(passengers, params.passengers);
    if (randomPassengers != nullptr) {
        // Anything but 0 to 3 (negative, not an integer, absent) draws 4.
        const int32_t max = CResourceLoader::queryIntAttribute<int32_t>(randomPassengers, "max", -1, true);
        // The cast folds negative values into the upper check: -1 becomes 4294967295, which is
        // above 3 and gives 4, as 7 does, while 2 stays 2.
        params.maxRandom = static_cast<uint32_t>(max) <= 3 ? static_cast<uint32_t>(max) : 4;
        parseWorldPassengers(randomPassengers, params.randomPool);
    }

    std::unique_ptr<CWorld> built;
    // The constructor's exception does not name the file, so it is rethrown against the options
    // element, the source of most of these parameters. As refuse does not return, built is set
    // from here on.
    try {
        built.reset(new CWorld(params));
    } catch (const CException& failure) {
        refuse("ResourceLoader::loadWorld", options, failure);
    }
    // Installed before the first entity is created, so that no entity exists in a world without
    // its reader.
    built->setEntityParmsReader(&ResourceLoader::loadSpawnerFile);
    parseWorldEntities(entities, built.get(), dir);
    return built;
}

// The lower corner is fixed at the origin, which makes w and h the upper corner itself. Size,
// gravity and time_factor are required, so the defaults passed for them are not a fallback;
// initial_zoom and sleep may be left out.
void ResourceLoader::parseWorldOptions(TiXmlElement* options, SWorldParams& params, bool translate)
{
    TiXmlElement* size = child(options, "size", false);
    params.worldBox.lowerBound.Set(0.0f, 0.0f);
    params.worldBox.upperBound.x = readFloat(size, "w", 0.0f, false);
    params.worldBox.upperBound.y = readFloat(size, "h", 0.0f, false);

    TiXmlElement* gravity = child(options, "gravity", false);
    params.gravity.x = readFloat(gravity, "x", 0.0f, false);
    params.gravity.y = readFloat(gravity, "y", 0.0f, false);

    TiXmlElement* simulation = child(options, "simulation", false);
    params.timeFactor = readFloat(simulation, "time_factor", 1.0f, false);
    params.initialZoom = CResourceLoader::queryIntAttribute<int32_t>(simulation, "initial_zoom", -1, true);
    params.sleep = CResourceLoader::queryBoolAttribute(simulation, "sleep", true, true);

    TiXmlElement* name = child(options, "name", false);
    TiXmlElement* desc = child(options, "desc", false);
    params.name = elementText(name);
    params.desc = elementText(desc);
    // "$abc" is looked up as "abc". The empty test comes first because the next one reads the
    // first character; without translate the key stays in the description.
    if (translate && !params.desc.empty() && params.desc[0] == '$')
        params.desc = CLangManager::getInstance()->getText(params.desc.substr(1));
}

// Adds to out without clearing it, in document order. Type and limit are required, and a missing
// factor is 1. When an element is refused, those before it are already in out.
void ResourceLoader::parseWorldPassengers(TiXmlElement* passengers, std::vector<SPassengerInfo>& out)
{
    for (TiXmlElement* element = passengers->FirstChildElement("passenger"); element != nullptr;
         element = element->NextSiblingElement("passenger")) {
        const std::string type = CResourceLoader::queryStringAttribute<std::string>(element, "type", "", false);
        SPassengerInfo passenger;
        passenger.limit = readFloat(element, "limit", 0.0f, false);
        passenger.factor = readFloat(element, "factor", 1.0f, true);
        const SPassengerKind* kind = findPassengerKind(type);
        if (kind == nullptr)
            throw CException(-13, "ResourceLoader::parseWorldPassengers Unknown passenger type: %s \n", type.c_str());
        passenger.type = kind->type;
        // The limit can be judged only once the kind is known: 0 would be a divisor for some
        // kinds, while the others accept it. Written as a negation, the test would also catch a
        // NaN.
        if (kind->dividesByLimit && !(passenger.limit > 0.0f))
            refuse("ResourceLoader::parseWorldPassengers", element, "A " + type + " passenger needs a limit above 0");
        out.push_back(passenger);
    }
}

void ResourceLoader::parseWorldEntities(TiXmlElement* entities, CWorld* world, std::string)
{
    // Takes every child element whatever its name, and leaves the choice of kind to
    // loadEntityParms. Entities are created in document order, and each record is destroyed at the
    // end of its pass.
    for (TiXmlElement* element = entities->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        std::unique_ptr<SEntityParms> parms = loadEntityParms(element);
        world->createEntity(parms.get());
    }
}

std::string ResourceLoader::getPassengerTypeName(EPassType type)
{
    // The reverse of the lookup in parseWorldPassengers, from the type to the name used in files.
    const SPassengerKind* kind = findPassengerKind(type);
    return kind != nullptr ? kind->fileName : "unknown";
}

std::string ResourceLoader::printPassenger(const SPassengerInfo& passenger)
{
    // No blank follows the tag name here because printAttr begins with one.
    return "<passenger" + printAttr("type", getPassengerTypeName(passenger.type)) +
           printAttr("limit", passenger.limit) + printAttr("factor", passenger.factor) + " />\n";
}

void ResourceLoader::saveWorld(CWorld* world, std::string unused, std::string path)
{
    // All text is collected in memory first, so an exception while an entity is being printed
    // leaves the file at path untouched.
    const SWorldParams& params = world->getParams();
    std::ostringstream text;
    text << "<world background=\"" << escapeXml(params.background, true) << "\">\n";
    text << "<options>\n";
    text << "<name>" << escapeXml(params.name, false) << "</name>\n";
    text << "<desc>" << escapeXml(params.desc, false) << "</desc>\n";
    // Only the upper corner is written, as parseWorldOptions puts the lower one at the origin.
    text << "<size " << printAttr("w", params.worldBox.upperBound.x) << printAttr("h", params.worldBox.upperBound.y)
         << " />\n";
    text << "<gravity " << printAttr("x", params.gravity.x) << printAttr("y", params.gravity.y) << " />\n";
    text << "<simulation " << printAttr("time_factor", params.timeFactor) << printAttr("sleep", params.sleep)
         << printAttr("initial_zoom", params.initialZoom) << " />\n";
    text << "</options>\n";
    text << "<passengers>\n";
    for (const SPassengerInfo& passenger : params.passengers)
        text << printPassenger(passenger);
    text << "</passengers>\n";
    // Written even when the pool is empty, so that max is kept. A 4 reads back as 4, since
    // loadWorld turns anything above 3 into it.
    text << "<randompass " << printAttr("max", params.maxRandom) << " >\n";
    for (const SPassengerInfo& passenger : params.randomPool)
        text << printPassenger(passenger);
    text << "</randompass>\n";
    text << "<entities>\n";
    for (const auto& entry : world->getEntities())
        text << getEntityString(entry.second.get(), unused) << "\n";
    text << "</entities>\n";
    text << "</world>\n";

    QVX::FsManager* files = QVX::FsManager::getInstance();
    // A failed write becomes an exception carrying the file system's own error text, so a normal
    // return means that the write was reported as done.
    if (!files->writeString(path.c_str(), text.str()))
        throw CException(-13, "ResourceLoader::saveEntity Error saving world to %s (%s) \n", path.c_str(),
                         files->getError());
}

} // namespace Zarvoline
