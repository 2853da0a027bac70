/*
 * Reads GUI XML in two layers: files or strings become TinyXML documents, and elements become
 * typed attribute values, matching children or one record of common widget attributes. Text
 * reaches TinyXML through parseDocument(), which limits the nesting, and file documents may be
 * kept in a static cache. Numbers pass through parseFloat() and parseInt(), which leave their
 * output untouched on failure, so defaults set beforehand survive. Parsing a widget collects its
 * attribute texts once, checks name and size, and reads the sprite last, so those failures come
 * before a sprite exists.
 */
#include "gui/resource_loader.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/widget.h"
#include "media/frame_sprite.h"
#include "media/fs_manager.h"
#include "media/ogl_image.h"
#include "platform/kscommon/exception.h"
#include "platform/kscommon/xml_text.h"

std::map<std::string, std::unique_ptr<TiXmlDocument>> CResourceLoader::st_documentCache;

std::unique_ptr<TiXmlDocument> CResourceLoader::parseDocument(const std::string& source, int encoding,
                                                              SParseFailure& failure)
{
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
    if (!KSCommon::parseXml(source, *document, static_cast<TiXmlEncoding>(encoding), &failure, MAX_NESTING))
        return nullptr;
    return document;
}

namespace
{

// Gives a null element a printable name, because the throwing readers pass the result to a %s.
const char* elementName(TiXmlElement* element)
{
    return element != nullptr ? element->Value() : "(null)";
}

// An empty name or attribute matches anything, but an empty value does not: with attribute "id"
// and value "", a child needs an id that is present and empty.
bool matches(TiXmlElement* child, const std::string& name, const std::string& attribute, const std::string& value)
{
    if (!name.empty() && child->ValueStr() != name)
        return false;
    if (attribute.empty())
        return true;
    const char* text = child->Attribute(attribute.c_str());
    return text != nullptr && value == text;
}

} // namespace

TiXmlDocument* CResourceLoader::loadDocument(std::string, std::string path, bool useCache)
{
    const std::string key = QVX::FsManager::fileKey(path);
    // Without useCache the cache is not even searched: the caller will own and delete the result,
    // so it must not be given a document the cache holds.
    if (useCache) {
        auto cached = st_documentCache.find(key);
        if (cached != st_documentCache.end())
            return cached->second.get();
    }

    QVX::FsManager* files = QVX::FsManager::getInstance();
    std::string text;
    if (!files->readString(path.c_str(), text)) {
        CLogger::log(0, "CResourceLoader::Error cargando %s %s \n", path.c_str(), files->getError());
        // Nothing was parsed: the position of an untouched document.
        CLogger::log(0, "Error cargando %s(%d,%d) : %s \n", path.c_str(), 1, 1, "");
        return nullptr;
    }
    SParseFailure failure;
    std::unique_ptr<TiXmlDocument> document = parseDocument(text, TIXML_DEFAULT_ENCODING, failure);
    // A failure leaves no entry in the cache, so the next call for the same path reads the file
    // again.
    if (!document) {
        CLogger::log(0, "Error cargando %s(%d,%d) : %s \n", path.c_str(), failure.row, failure.column,
                     failure.description.c_str());
        return nullptr;
    }
    if (!useCache)
        return document.release();
    // The raw pointer is taken first because the move leaves document null. It stays valid until
    // clearCache(), as the map owns the document from here on.
    TiXmlDocument* result = document.get();
    st_documentCache[key] = std::move(document);
    return result;
}

TiXmlDocument* CResourceLoader::loadDocumentFromString(const char* text)
{
    SParseFailure failure;
    // A null text is parsed as an empty string, since a std::string must not be built from a null
    // pointer.
    std::unique_ptr<TiXmlDocument> document =
        parseDocument(text != nullptr ? text : "", TIXML_DEFAULT_ENCODING, failure);
    if (!document) {
        CLogger::log(0, "Error cargando XML de cadena (%d,%d) : %s \n", failure.row, failure.column,
                     failure.description.c_str());
        return nullptr;
    }
    return document.release();
}

void CResourceLoader::clearCache()
{
    // Pointers that loadDocument() returned with useCache true dangle after this, along with every
    // element reached through them. Documents released to their callers are not affected.
    st_documentCache.clear();
}

bool CResourceLoader::readStringAttribute(TiXmlElement* element, const std::string& name, bool optional,
                                          std::string& out)
{
    const char* text = element != nullptr ? element->Attribute(name.c_str()) : nullptr;
    // An attribute that is present but empty counts as found, so even a required one may yield an
    // empty string.
    if (text != nullptr) {
        out = text;
        return true;
    }
    if (optional)
        return false;
    throw CException(-13, "CResourceLoader::queryAttribute Atributo %s obligatorio en el elemento %s \n", name.c_str(),
                     elementName(element));
}

bool CResourceLoader::readFloatAttribute(TiXmlElement* element, const std::string& name, bool optional, double& out,
                                         bool (*fits)(double))
{
    double value = 0;
    // The order matters: value holds the number only once parseFloat() succeeds, and fits then
    // protects the caller's narrowing cast. For a float, "1e300" parses but does not fit, so it is
    // treated like a missing attribute.
    if (element != nullptr && parseFloat(element->Attribute(name.c_str()), value) && fits(value)) {
        out = value;
        return true;
    }
    if (optional)
        return false;
    throw CException(-13, "CResourceLoader::queryAttribute Atributo flotante %s obligatorio en el elemento %s \n",
                     name.c_str(), elementName(element));
}

bool CResourceLoader::readIntAttribute(TiXmlElement* element, const std::string& name, bool optional, int& out)
{
    if (element != nullptr && parseInt(element->Attribute(name.c_str()), out))
        return true;
    if (optional)
        return false;
    throw CException(-13, "CResourceLoader::queryAttribute Atributo entero %s obligatorio en el elemento %s \n",
                     name.c_str(), elementName(element));
}

bool CResourceLoader::parseFloat(const char* text, double& out)
{
    // As TinyXML's own double query reads it, but "nan" and "inf" are no
    // numbers: they would make transforms and sizes that are not finite.
    // strtod reads what "%lf" reads, without a format to interpret.
    if (text == nullptr)
        return false;
    // end shows how far strtod got. "1.5px" gives 1.5 because trailing text is ignored, "abc"
    // leaves end at text and is refused, and "1e999" overflows to infinity, which the finite check
    // refuses.
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool CResourceLoader::parseInt(const char* text, int& out)
{
    // TinyXML's integer query reads the leading integer ("12.7" is 12) but
    // lets one too large for an int through as garbage: that is no integer.
    if (text == nullptr)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // Two limits are checked: errno catches what overflows long long, and the comparison catches
    // what only int cannot hold, such as "3000000000".
    if (end == text || errno != 0 || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

bool CResourceLoader::queryBoolAttribute(TiXmlElement* element, std::string name, bool def, bool optional)
{
    // def travels as text, so an absent optional attribute passes through the same comparisons as
    // a present one. Being required only demands presence: "yes" still yields def without a throw.
    std::string text = queryStringAttribute<std::string>(element, name, def ? "true" : "false", optional);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return def;
}

TiXmlElement* CResourceLoader::queryChildElement(TiXmlNode* parent, std::string name, std::string attribute,
                                                 std::string value, bool optional)
{
    if (parent != nullptr) {
        for (TiXmlElement* child = parent->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
            if (matches(child, name, attribute, value))
                return child;
        }
    }
    if (optional)
        return nullptr;
    throw CException(-13, "CResourceLoader::queryChildElement name:%s attr:%s val:%s falló \n", name.c_str(),
                     attribute.c_str(), value.c_str());
}

size_t CResourceLoader::queryChildElements(TiXmlNode* parent, std::list<TiXmlElement*>& out, std::string name,
                                           std::string attribute, std::string value, bool optional)
{
    // Cleared before the search, so matches from an earlier call do not count, and the list is
    // empty when this throws.
    out.clear();
    if (parent != nullptr) {
        for (TiXmlElement* child = parent->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
            if (matches(child, name, attribute, value))
                out.push_back(child);
        }
    }
    if (out.empty() && !optional)
        throw CException(-13, "CResourceLoader::queryChildElements name:%s attr:%s val:%s falló \n", name.c_str(),
                         attribute.c_str(), value.c_str());
    return out.size();
}

namespace
{

// The attributes every widget element shares, read in one pass over the
// element's attributes: GUI trees are built often and most elements leave
// most of them out.
enum ECommonAttribute {
    CA_NAME,
    CA_X,
    CA_Y,
    CA_ANGLE,
    CA_XSCALE,
    CA_YSCALE,
    CA_W,
    CA_H,
    CA_Z,
    CA_FLIP_X,
    CA_FLIP_Y,
    CA_ALWAYS_ACTIVE,
    CA_ANIMATION,
    CA_VISIBLE,
    CA_BUBBLING,
    CA_DRAGGABLE,
    CA_FOCUS,
    CA_CLIPPING,
    CA_CURSOR,
    CA_DRAWMODE,
    CA_ALPHA,
    CA_COUNT
};

// The common attribute of that name, CA_COUNT for none. A scan that
// compares first letters before names is quicker than hashing names this short.
ECommonAttribute commonAttribute(const char* name)
{
    // The names must stay in the order of ECommonAttribute, because the index found is cast to it.
    // A new enumerator needs its name here too: a missing one would leave a null entry that the
    // scan dereferences.
    static const char* const NAMES[CA_COUNT] = {
        "name",     "x",         "y",      "angle",    "xscale",        "yscale",    "w",
        "h",        "z",         "flip_x", "flip_y",   "always_active", "animation", "visible",
        "bubbling", "draggable", "focus",  "clipping", "cursor",        "drawmode",  "alpha"};
    for (int i = 0; i < CA_COUNT; ++i) {
        if (NAMES[i][0] == name[0] && std::strcmp(NAMES[i], name) == 0)
            return static_cast<ECommonAttribute>(i);
    }
    return CA_COUNT;
}

// Exactly "true" or "false"; anything else, or absent, keeps value.
void readBool(const char* text, bool& value)
{
    if (text == nullptr)
        return;
    if (std::strcmp(text, "true") == 0)
        value = true;
    else if (std::strcmp(text, "false") == 0)
        value = false;
}

// The texts of element's common attributes by ECommonAttribute, null where
// absent.
void readCommonTexts(TiXmlElement* element, const char* texts[CA_COUNT])
{
    if (element == nullptr)
        return;
    // Only attributes that occur are written, so the caller must pass an array already filled with
    // nulls. The pointers refer to text held by the element and are good only while it lives
    // unchanged.
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        ECommonAttribute found = commonAttribute(a->Name());
        if (found != CA_COUNT)
            texts[found] = a->Value();
    }
}

// The CWidget::EDrawMode a "drawmode" text names (in any case); 0 for
// another text or none.
int drawMode(const char* text)
{
    static const struct {
        const char* name;
        int mode;
    } drawModes[] = {{"fixed", CWidget::EDM_FIXED},
                     {"stretch", CWidget::EDM_STRETCH},
                     {"xrepeat", CWidget::EDM_XREPEAT},
                     {"yrepeat", CWidget::EDM_YREPEAT},
                     {"xyrepeat", CWidget::EDM_XYREPEAT}};
    int found = 0;
    for (const auto& mode : drawModes) {
        if (text != nullptr && strcasecmp(text, mode.name) == 0)
            found = mode.mode;
    }
    return found;
}

// The first "framesprite" or "file-framesprite" child of element, or null.
TiXmlElement* spriteElement(TiXmlElement* element)
{
    for (TiXmlElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        // Both sprite elements begin with 'f'; most children do not.
        if (name[0] == 'f' && (std::strcmp(name, "framesprite") == 0 || std::strcmp(name, "file-framesprite") == 0))
            return child;
    }
    return nullptr;
}

// The sprite of a widget element (name, of kind), null without one. With
// brokenImages, a sprite whose image does not load is kept without it, the
// failure added there; every other failure passes through.
std::unique_ptr<CFrameSprite> readSprite(const std::string& dir, const std::string& kind, const std::string& name,
                                         TiXmlElement* element, CResourceLoader::BrokenImages* brokenImages)
{
    TiXmlElement* child = spriteElement(element);
    if (child == nullptr)
        return nullptr;
    const bool inFile = std::strcmp(child->Value(), "file-framesprite") == 0;
    const char* src = child->Attribute("src");
    if (inFile && src == nullptr)
        throw CException(-13, "XMLWidget: Falta el parámetro 'src' del file-framesprite\n");
    // Owned before anything is read into it, so an exception from either reader frees the sprite.
    std::unique_ptr<CFrameSprite> sprite(new CFrameSprite());
    try {
        if (!inFile)
            sprite->XML2FrameSprite(dir, child);
        else if (!sprite->cargaXML(dir, src))
            CLogger::log(0, "CResourceLoader::parseOwnedWidgetData No se pudo leer %s (%s %s) \n", src, kind.c_str(),
                         name.c_str());
    } catch (const CImageNotLoaded& e) {
        // Without a collector the same exception goes on to the caller. With one, the message is
        // kept and control falls through to the return, so the widget still receives its sprite
        // object.
        if (brokenImages == nullptr)
            throw;
        brokenImages->push_back(e.obtenerDescripcion());
    }
    return sprite;
}

} // namespace

SWidgetCommonData CResourceLoader::parseWidgetCommonData(std::string dir, std::string kind, TiXmlElement* element)
{
    SOwnedWidgetData parsed = parseOwnedWidgetData(dir, kind, element);
    // Ownership passes to the plain pointer only after parsing has succeeded; from here the caller
    // must hand the sprite on or delete it.
    parsed.data.sprite = parsed.sprite.release();
    return parsed.data;
}

SOwnedWidgetData CResourceLoader::parseOwnedWidgetData(std::string dir, std::string kind, TiXmlElement* element,
                                                       BrokenImages* brokenImages)
{
    const char* texts[CA_COUNT] = {};
    readCommonTexts(element, texts);
    SOwnedWidgetData parsed;
    SWidgetCommonData& data = parsed.data;
    data.name = texts[CA_NAME] != nullptr ? texts[CA_NAME] : "";
    // A null element leaves every text null and so stops here, which is why readSprite() can use
    // element unchecked.
    if (data.name.empty())
        throw CException(-13, "XMLWidget: Intento de crear  %s sin nombre\n", kind.c_str());
    readGeometry(kind, texts, data);
    readBehaviour(texts, data);
    parsed.sprite = readSprite(dir, kind, data.name, element, brokenImages);
    if (parsed.sprite) {
        // Absent or unreadable alpha stays at 255, fully kept. Other values are reduced to their
        // low eight bits rather than clamped: 300 becomes 44 and -1 becomes 255.
        int alpha = 255;
        parseInt(texts[CA_ALPHA], alpha);
        parsed.sprite->setAlpha(static_cast<unsigned char>(alpha & 0xFF));
    }
    return parsed;
}

void CResourceLoader::readGeometry(const std::string& kind, const char* const* texts, SWidgetCommonData& data)
{
    // The results of optional fields are ignored on purpose: a null or unreadable text leaves the
    // record's default in place.
    parseInt(texts[CA_X], data.x);
    parseInt(texts[CA_Y], data.y);
    // The three real fields share one check: each is read as a double and narrowed only if a float
    // can hold it, so xscale "1e300" keeps its default of 1.
    for (auto field : {std::make_pair(CA_ANGLE, &data.angle), std::make_pair(CA_XSCALE, &data.xscale),
                       std::make_pair(CA_YSCALE, &data.yscale)}) {
        double real = 0;
        if (parseFloat(texts[field.first], real) && fitsIn<float>(real))
            *field.second = static_cast<float>(real);
    }
    // Only a missing or unreadable number throws; zero and negative sizes are accepted as they
    // are.
    if (!parseInt(texts[CA_W], data.w))
        throw CException(-13, "XMLWidget: Falta el parametro w en el %s %s\n", kind.c_str(), data.name.c_str());
    if (!parseInt(texts[CA_H], data.h))
        throw CException(-13, "XMLWidget: Falta el parametro h en el %s %s\n", kind.c_str(), data.name.c_str());
    parseInt(texts[CA_Z], data.z);
}

void CResourceLoader::readBehaviour(const char* const* texts, SWidgetCommonData& data)
{
    readBool(texts[CA_FLIP_X], data.flip_x);
    readBool(texts[CA_FLIP_Y], data.flip_y);
    readBool(texts[CA_ALWAYS_ACTIVE], data.always_active);
    readBool(texts[CA_ANIMATION], data.animation);
    readBool(texts[CA_VISIBLE], data.visible);
    readBool(texts[CA_BUBBLING], data.bubbling);
    readBool(texts[CA_DRAGGABLE], data.draggable);
    readBool(texts[CA_FOCUS], data.focus);
    readBool(texts[CA_CLIPPING], data.clipping);
    int cursor = 0;
    // The local keeps the default safe from a failed read. A negative number wraps in the cast: -1
    // becomes the largest unsigned int.
    if (parseInt(texts[CA_CURSOR], cursor))
        data.cursor = static_cast<unsigned int>(cursor);
    // Assigned unconditionally, unlike the flags: an absent or unknown text gives 0, which is also
    // the record's default.
    data.drawmode = drawMode(texts[CA_DRAWMODE]);
}
