#pragma once

#include <cmath>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "media/frame_sprite.h"
#include "platform/kscommon/xml_text.h"

class CWidget;
class IAnimation;
class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// The attributes every widget element of a GUI file shares, with the values
// kept when an attribute is absent. "w", "h" and a non-empty "name" are
// required.
struct SWidgetCommonData {
    float angle = 0;
    float xscale = 1;
    float yscale = 1;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int z = 0;
    unsigned int cursor = 0;
    // The first "framesprite" or "file-framesprite" child, or null. Not owned
    // by the record: whoever asked for it hands it to a widget or deletes it.
    CFrameSprite* sprite = nullptr;
    int drawmode = 0; // CWidget::EDrawMode
    std::string name;
    bool visible = true;
    bool bubbling = false;
    bool draggable = false;
    bool focus = true;
    bool clipping = false;
    bool animation = false;
    bool flip_x = false;
    bool flip_y = false;
    bool always_active = false;
};

// The common attributes as the widget builders read them: the sprite held by
// an owning pointer from the moment it is read (data.sprite stays null), so
// that a builder that fails, or has no use for it, leaves nothing behind.
struct SOwnedWidgetData {
    SWidgetCommonData data;
    std::unique_ptr<CFrameSprite> sprite;
};

// Turns GUI XML files into what the widget builders read: parsed documents
// (cached by path), typed attributes, child elements and the common widget
// attributes. Every failure of a required attribute or child is a CException
// -13. Main thread only.
class CResourceLoader
{
public:
    CResourceLoader() = delete;

    // Documents. Elements may nest at most this deep; a deeper document is
    // refused like one that does not parse.
    static const int MAX_NESTING = KSCommon::MAX_XML_NESTING;

    // The document of the file at path (a file-system name), or null after
    // logging why at level 0. useCache true: parsed once per run and kept
    // under the file's key (QVX::FsManager::fileKey: "/gui/x.xml" and
    // "gui/x.xml" share one); the cache owns it. useCache false: a new
    // document the caller owns. name is not read.
    static TiXmlDocument* loadDocument(std::string name, std::string path, bool useCache);
    // A new document the caller owns, or null after logging why; never cached.
    static TiXmlDocument* loadDocumentFromString(const char* text);
    // Where and why a text did not become a document.
    typedef KSCommon::SXmlFailure SParseFailure;
    // Parses text with a TiXmlEncoding; null and the failure when it does not
    // parse or its elements nest deeper than MAX_NESTING (refused before
    // TinyXML recurses into them).
    static std::unique_ptr<TiXmlDocument> parseDocument(const std::string& text, int encoding, SParseFailure& failure);
    // Deletes every cached document (shut-down).
    static void clearCache();

    // Attribute readers. A missing attribute (for numbers also one that does
    // not read as a finite one) yields def when optional, else throws
    // CException -13. A null element has no attributes.
    template <typename T> static T queryStringAttribute(TiXmlElement* element, std::string name, T def, bool optional)
    {
        std::string text;
        if (!readStringAttribute(element, name, optional, text))
            return def;
        return T(text);
    }

    // A value that T cannot hold counts as not a number.
    template <typename T> static T queryFloatAttribute(TiXmlElement* element, std::string name, T def, bool optional)
    {
        double value = 0;
        if (!readFloatAttribute(element, name, optional, value, fitsIn<T>))
            return def;
        return static_cast<T>(value);
    }

    template <typename T> static T queryIntAttribute(TiXmlElement* element, std::string name, T def, bool optional)
    {
        int value = 0;
        if (!readIntAttribute(element, name, optional, value))
            return def;
        return static_cast<T>(value);
    }

    // Exactly "true" or "false"; any other text yields def.
    static bool queryBoolAttribute(TiXmlElement* element, std::string name, bool def, bool optional);

    // Child elements. A direct child element of parent matches when name is
    // empty or equals its name, and attribute is empty or the child has that
    // attribute with exactly value. When nothing matches: null (an empty
    // list) when optional, else CException -13. A null parent has no children.
    static TiXmlElement* queryChildElement(TiXmlNode* parent, std::string name, std::string attribute,
                                           std::string value, bool optional);
    // Empties out, then appends every match in document order; returns their number.
    static size_t queryChildElements(TiXmlNode* parent, std::list<TiXmlElement*>& out, std::string name,
                                     std::string attribute, std::string value, bool optional);

    // Where a build puts why each image that did not load was left out; a
    // build handed none fails on such an image as on any other failure.
    typedef std::vector<std::string> BrokenImages;

    // The attributes common to every widget element; kind names the element
    // in messages, dir is handed to the frame-sprite reader. Failures of the
    // frame-sprite reader pass through; no sprite is left behind on failure.
    static SWidgetCommonData parseWidgetCommonData(std::string dir, std::string kind, TiXmlElement* element);
    // The same, with the sprite owned (the builders' and element handlers'
    // way). With brokenImages, a sprite whose image does not load
    // (CImageNotLoaded) is kept without it, the failure added there.
    static SOwnedWidgetData parseOwnedWidgetData(std::string dir, std::string kind, TiXmlElement* element,
                                                 BrokenImages* brokenImages = nullptr);

    // Widget trees. A built tree belongs to the caller, who holds it in a
    // WidgetTreePtr (gui/widget_tree.h); each widget owns its sprite, its
    // parameters and its animation prototypes. A missing or invalid required
    // attribute or child throws CException -13 out of the whole build, and
    // nothing built so far is left behind.
    typedef CWidget* (*ElementHandler)(std::string dir, TiXmlElement* element);

    // The tree of the file's root element, or null (logged) when the file does
    // not load, has no root element, or is already being built further up (a
    // file that includes itself). dir is handed to the frame-sprite reader.
    static CWidget* createGUIFromXML(std::string dir, std::string path);
    static CWidget* createGUIFromXML(std::string dir, TiXmlDocument* document);
    // The same, but a widget whose image (its "framesprite" or
    // "file-framesprite") does not load is built without one, the rest of
    // the tree drawing as ever; why each did not load is added to
    // brokenImages. Any other failure fails the build as ever. The files the
    // tree includes ("file-widget") are built the same way; a registered
    // element kind builds its own way, with nothing collected.
    static CWidget* createGUIFromXML(std::string dir, std::string path, BrokenImages& brokenImages);
    // Adds an element kind; throws CException -13 when the name is taken.
    // Built-in kinds win over a handler of the same name.
    static void registerElementHandler(std::string element, ElementHandler handler);
    // Builds one element by its name; null for a name nobody builds. With
    // brokenImages, images that do not load are left out as above.
    static CWidget* lookupWidget(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    // Builds the child elements of element into parent: "anim" children as
    // its animations, the others as child widgets (those that build to
    // nothing, or whose name is taken, are dropped).
    static void addChildWidgets(std::string dir, CWidget* parent, TiXmlElement* element,
                                BrokenImages* brokenImages = nullptr);
    // The "param" children of element into the widget's data store.
    static void loadDataStoreParams(TiXmlNode* element, CWidget* widget);

    // One builder per built-in element kind; brokenImages as for lookupWidget.
    static CWidget* createWidgetNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createVoidNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createButtonNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createLabelNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createTextNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createMultiLabelNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createProgressbarNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    // Attribute errors of grids and list boxes are printed to stderr and yield null.
    static CWidget* createGridWidgetNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createListboxNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createScrollNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);
    static CWidget* createFileWidgetNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages = nullptr);

    // Animations. A new prototype for target built from an animation element,
    // owned by the caller; null for an unknown "type".
    static IAnimation* createAnimNode(CWidget* target, TiXmlElement* element);

    // Registered element kinds by element name; filled at start-up.
    static std::map<std::string, ElementHandler> st_elementHandlers;

private:
    template <typename T> static bool fitsIn(double value)
    {
        if constexpr (std::is_integral<T>::value)
            return std::isfinite(value) && value > static_cast<double>(std::numeric_limits<T>::min()) - 1 &&
                   value < static_cast<double>(std::numeric_limits<T>::max()) + 1;
        else
            return std::fabs(value) <= static_cast<double>(std::numeric_limits<T>::max());
    }

    // False when the attribute is missing and optional; throw when it is
    // missing and required.
    static bool readStringAttribute(TiXmlElement* element, const std::string& name, bool optional, std::string& out);
    static bool readFloatAttribute(TiXmlElement* element, const std::string& name, bool optional, double& out,
                                   bool (*fits)(double));
    static bool readIntAttribute(TiXmlElement* element, const std::string& name, bool optional, int& out);
    // An attribute's text as TinyXML's queries read it; false (out untouched)
    // for null or no number (for parseFloat also one that is not finite).
    static bool parseFloat(const char* text, double& out);
    static bool parseInt(const char* text, int& out);
    // Steps of parseOwnedWidgetData. texts holds the common attributes'
    // values (null where absent), indexed as resource_loader.cpp lists them.
    // The position, size (w and h required), angle, scales and z:
    static void readGeometry(const std::string& kind, const char* const* texts, SWidgetCommonData& data);
    // The flags, the cursor and the draw mode:
    static void readBehaviour(const char* const* texts, SWidgetCommonData& data);

    // Owns the cached documents by file key.
    static std::map<std::string, std::unique_ptr<TiXmlDocument>> st_documentCache;
    // Files an "anim" element as a prototype in the widget's data store under
    // its name; a name already holding an animation is logged and skipped.
    static void addAnimNode(CWidget* widget, TiXmlElement* element);

    // File keys of the files whose trees are being built.
    static std::set<std::string> st_filesBeingBuilt;
    // The createGUIFromXML overloads, with what collects broken images or null.
    static CWidget* buildFile(const std::string& dir, const std::string& path, BrokenImages* brokenImages);
    static CWidget* buildDocument(const std::string& dir, TiXmlDocument* document, BrokenImages* brokenImages);
};
