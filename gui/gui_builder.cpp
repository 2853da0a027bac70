/*
 * Turns XML elements into trees of widgets. A file or document is reduced to its first element,
 * lookupWidget picks the builder by the element's name, and the builder usually parses the common
 * attributes, constructs its widget and, for container kinds, goes back to lookupWidget for the
 * child elements through addChildWidgets. A widget under construction is held by a WidgetTreePtr
 * and its sprite, until handed over, by a unique_ptr, so an exception halfway deletes the partial
 * tree. Faulty input ends either in an exception that ends the whole build or in a null result,
 * which addChildWidgets skips.
 */
#include "gui/resource_loader.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <list>
#include <memory>
#include <utility>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/button.h"
#include "gui/grid_widget.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/list_box.h"
#include "gui/multi_line_label.h"
#include "gui/progress_bar.h"
#include "gui/scroll_widget.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "media/frame_sprite.h"
#include "media/fs_manager.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"

// Builders added by registerElementHandler, by element name. lookupWidget consults them after its
// own table.
std::map<std::string, CResourceLoader::ElementHandler> CResourceLoader::st_elementHandlers;
// Keys of the files whose build is under way, across nested includes. A key leaves the set when
// its file is finished, so the same file may be included twice side by side but not inside itself.
std::set<std::string> CResourceLoader::st_filesBeingBuilt;

namespace
{

// Common attributes some kinds leave at the widget's defaults.
enum ESkippedAttributes { SKIP_NONE = 0, SKIP_DRAGGABLE = 1, SKIP_FLIPS = 2, SKIP_FOCUS = 4 };

// Rows or columns beyond this are refused like a missing count: the cell
// table of a grid is allocated whole.
const int MAX_GRID_SIDE = 1024;

// skipped is a bit mask of ESkippedAttributes: SKIP_DRAGGABLE | SKIP_FLIPS is 1 | 2 = 3, so the
// draggable flag and both flips stay as the constructor left them while the focus is still set.
void applyCommonData(CWidget* widget, const SWidgetCommonData& data, int skipped)
{
    widget->setVisible(data.visible);
    widget->setAngle(data.angle);
    widget->setScale(data.xscale, data.yscale);
    widget->setDrawMode(data.drawmode);
    widget->setName(data.name);
    widget->setEventBubbling(data.bubbling);
    if (!(skipped & SKIP_DRAGGABLE))
        widget->setDraggable(data.draggable);
    widget->setSpriteOwner(true);
    widget->setCursor(data.cursor);
    widget->setClipping(data.clipping);
    if (!(skipped & SKIP_FOCUS))
        widget->setFocus(data.focus);
    if (!(skipped & SKIP_FLIPS)) {
        widget->setFlipX(data.flip_x);
        widget->setFlipY(data.flip_y);
    }
    widget->setAlwaysActive(data.always_active);
}

// What every builder does once its widget stands: the "param" children, the
// child elements and, when asked, the widget's own animations.
void buildContents(const std::string& dir, TiXmlElement* element, CWidget* widget, const SWidgetCommonData& data,
                   CResourceLoader::BrokenImages* brokenImages)
{
    CResourceLoader::loadDataStoreParams(element, widget);
    CResourceLoader::addChildWidgets(dir, widget, element, brokenImages);
    // Comes last: by now addChildWidgets has passed each "anim" child to addAnimNode.
    if (data.animation)
        widget->enableAnimations();
}

QVX::CRect geometry(const SWidgetCommonData& data)
{
    return QVX::CRect(static_cast<float>(data.x), static_cast<float>(data.y), static_cast<float>(data.w),
                      static_cast<float>(data.h));
}

// A text beginning with "$" is a key of the current language.
std::string translated(const char* text)
{
    // Callers check for null first, since the first character is read here. "$title" looks up
    // "title"; an empty text is returned as it is.
    if (text[0] == '$')
        return CLangManager::getInstance()->getText(text + 1);
    return text;
}

SDL_Color readColor(TiXmlElement* element)
{
    SDL_Color color;
    // The cast keeps the low eight bits: 255 stays 255, 256 becomes 0 and 300 becomes 44. The same
    // holds for the other three components.
    color.r = static_cast<Uint8>(CResourceLoader::queryIntAttribute<int>(element, "r", 0, true));
    color.g = static_cast<Uint8>(CResourceLoader::queryIntAttribute<int>(element, "g", 0, true));
    color.b = static_cast<Uint8>(CResourceLoader::queryIntAttribute<int>(element, "b", 0, true));
    color.unused = static_cast<Uint8>(CResourceLoader::queryIntAttribute<int>(element, "a", 0, true));
    return color;
}

// The index of the attribute's value among names (case-insensitive), 0 for
// any other value or none.
int choice(TiXmlElement* element, const char* attribute, std::initializer_list<const char*> names)
{
    // Callers cast the result to an enum, so the order of names must follow the enumerators. With
    // left, right, center a value of "Center" gives 2, and "middle" gives 0, the same as "left".
    const char* value = element->Attribute(attribute);
    int index = 0;
    for (const char* name : names) {
        if (value != nullptr && strcasecmp(value, name) == 0)
            return index;
        ++index;
    }
    return 0;
}

// A widget just constructed with the sprite takes it over. Until then the
// sprite stays the builder's, so that a constructor that throws leaks nothing.
template <typename W> W* takeSprite(W* widget, std::unique_ptr<CFrameSprite>& sprite)
{
    // Callers write the new expression as the argument, so the constructor has returned by now.
    // For kinds that accept a missing sprite the pointer may be null, and release then does
    // nothing.
    sprite.release();
    widget->setSpriteOwner(true);
    return widget;
}

// Adds a built child under name; a child the parent refuses is deleted.
void adopt(CWidget* parent, WidgetTreePtr& child, const std::string& name)
{
    // child is passed by reference and let go only after the parent has accepted it. Otherwise it
    // still belongs to the caller's pointer, which deletes it with its subtree when it goes out of
    // scope.
    if (child && parent->addWidget(child.get(), name))
        child.release();
}

// Removes a path from the files being built when its build ends.
class CBuildingFile
{
public:
    CBuildingFile(std::set<std::string>& files, const std::string& path) : m_files(files), m_path(path)
    {
        // The path must not be in the set yet, or an inner object for the same path would erase
        // the outer one's entry. buildFile checks this beforehand.
        m_files.insert(m_path);
    }
    // Runs on exceptions as well, so a failed build does not block later builds of the same file.
    ~CBuildingFile() { m_files.erase(m_path); }

private:
    std::set<std::string>& m_files;
    std::string m_path;
};

} // namespace

CWidget* CResourceLoader::createGUIFromXML(std::string dir, std::string path)
{
    return buildFile(dir, path, nullptr);
}

CWidget* CResourceLoader::createGUIFromXML(std::string dir, std::string path, BrokenImages& brokenImages)
{
    return buildFile(dir, path, &brokenImages);
}

CWidget* CResourceLoader::createGUIFromXML(std::string dir, TiXmlDocument* document)
{
    // Starts from a parsed document: there is no path to enter in st_filesBeingBuilt, and the GL
    // context is checked only for the files it includes.
    return buildDocument(dir, document, nullptr);
}

CWidget* CResourceLoader::buildFile(const std::string& dir, const std::string& path, BrokenImages* brokenImages)
{
    // Without a GL context nothing is loaded; callers get the same null as for a file that fails
    // to load.
    if (CScreen::st_noGLContext)
        return nullptr;
    const std::string key = QVX::FsManager::fileKey(path);
    // With A including B and B including A as child elements, the inner request for A finds its
    // key here and returns null. B is then built without that child, and A completes.
    if (st_filesBeingBuilt.count(key) != 0) {
        CLogger::log(0, "XMLWidget: El file-widget %s se incluye a si mismo\n", path.c_str());
        return nullptr;
    }
    TiXmlDocument* document = loadDocument(dir, path, true);
    if (document == nullptr)
        return nullptr;
    // Lives until buildDocument has returned, so the key covers all nested includes.
    CBuildingFile building(st_filesBeingBuilt, key);
    return buildDocument(dir, document, brokenImages);
}

CWidget* CResourceLoader::buildDocument(const std::string& dir, TiXmlDocument* document, BrokenImages* brokenImages)
{
    if (document == nullptr)
        return nullptr;
    TiXmlElement* root = nullptr;
    for (TiXmlNode* node = document->FirstChild(); node != nullptr && root == nullptr; node = node->NextSibling()) {
        if (node->Type() == TiXmlNode::TINYXML_DOCUMENT) {
            std::fputs("XMLWidgets: Encontrado DOCUMENT !\n", stderr);
            return nullptr;
        }
        // ToElement gives null for comments, declarations and other nodes, so the loop moves past
        // them and stops at the first element. Elements after it are not built.
        root = node->ToElement();
    }
    if (root == nullptr) {
        std::fputs("XMLWidgets: No se encontró un elemento widget raiz !\n", stderr);
        return nullptr;
    }
    return lookupWidget(dir, root, brokenImages);
}

void CResourceLoader::registerElementHandler(std::string element, ElementHandler handler)
{
    // A second registration never replaces the first. The names of built-in kinds are not refused,
    // but lookupWidget finds the built-in first; a null handler counts as unknown there.
    if (st_elementHandlers.count(element) != 0)
        throw CException(-13, "CResourceLoader::registerElementHandler: El manejador para %s ya estaba registrado\n",
                         element.c_str());
    st_elementHandlers[element] = handler;
}

CWidget* CResourceLoader::lookupWidget(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    static const struct {
        const char* name;
        CWidget* (*build)(std::string dir, TiXmlElement* element, BrokenImages* brokenImages);
    } builtIn[] = {{"button", createButtonNode},
                   {"void", createVoidNode},
                   {"widget", createWidgetNode},
                   {"label", createLabelNode},
                   {"text", createTextNode},
                   {"progressbar", createProgressbarNode},
                   {"listbox", createListboxNode},
                   {"file-widget", createFileWidgetNode},
                   {"grid", createGridWidgetNode},
                   {"scroll", createScrollNode},
                   {"multilabel", createMultiLabelNode}};
    if (element == nullptr)
        return nullptr;
    const char* elementName = element->Value();
    for (const auto& kind : builtIn) {
        // Case matters in element names. Comparing the first characters up front spares calls of
        // strcmp.
        if (elementName[0] == kind.name[0] && std::strcmp(elementName, kind.name) == 0)
            return kind.build(dir, element, brokenImages);
    }
    // A registered kind builds its own way: what it loads is not collected.
    auto handler = st_elementHandlers.find(element->ValueStr());
    // Unknown names are no error: "param" elements also come through here from addChildWidgets,
    // since loadDataStoreParams reads them separately, and give null unless a handler bears that
    // name.
    if (handler == st_elementHandlers.end() || handler->second == nullptr)
        return nullptr;
    return handler->second(dir, element);
}

void CResourceLoader::addChildWidgets(std::string dir, CWidget* parent, TiXmlElement* element,
                                      BrokenImages* brokenImages)
{
    if (parent == nullptr || element == nullptr)
        return;
    for (TiXmlElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "anim") == 0) {
            addAnimNode(parent, child);
            continue;
        }
        // A child the parent refuses is deleted by built at the end of the round, and the loop
        // goes on with the next element.
        WidgetTreePtr built(lookupWidget(dir, child, brokenImages));
        if (built)
            adopt(parent, built, built->getName());
    }
}

void CResourceLoader::loadDataStoreParams(TiXmlNode* element, CWidget* widget)
{
    if (element == nullptr)
        return;
    // Only direct children are read, so the params of nested widgets stay with those widgets.
    for (TiXmlElement* param = element->FirstChildElement("param"); param != nullptr;
         param = param->NextSiblingElement("param")) {
        const std::string name = queryStringAttribute<std::string>(param, "name", "", false);
        const char* type = param->Attribute("type");
        if (type == nullptr)
            type = "";
        // Decides the type under which the value is stored: "float" and "int" must match exactly,
        // and anything else, including a missing type, is stored as a string.
        if (std::strcmp(type, "float") == 0)
            widget->getDataStore().set<float>(name, queryFloatAttribute<float>(param, "value", 0, false));
        else if (std::strcmp(type, "int") == 0)
            widget->getDataStore().set<int>(name, queryIntAttribute<int>(param, "value", 0, false));
        else
            widget->getDataStore().set<std::string>(name, queryStringAttribute<std::string>(param, "value", "", false));
    }
}

CWidget* CResourceLoader::createWidgetNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    // sprite owns the parsed image until takeSprite hands it to the widget. After that a child
    // builder that throws takes the widget, its sprite and the children added so far down with it.
    auto [data, sprite] = parseOwnedWidgetData(dir, "widget", element, brokenImages);
    if (!sprite)
        throw CException(-13, "XMLWidget: Hace falta un sprite en el widget %s\n", data.name.c_str());
    WidgetTreePtr widget(takeSprite(new CWidget(geometry(data), sprite.get(), data.z), sprite));
    applyCommonData(widget.get(), data, SKIP_NONE);
    buildContents(dir, element, widget.get(), data, brokenImages);
    return widget.release();
}

CWidget* CResourceLoader::createVoidNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    // Only data is kept. A sprite that was parsed is destroyed at the end of this statement, and
    // the widget is built with none.
    const SWidgetCommonData data = parseOwnedWidgetData(dir, "void", element, brokenImages).data;
    WidgetTreePtr widget(new CWidget(geometry(data), nullptr, data.z));
    applyCommonData(widget.get(), data, SKIP_DRAGGABLE | SKIP_FLIPS);
    buildContents(dir, element, widget.get(), data, brokenImages);
    return widget.release();
}

CWidget* CResourceLoader::createButtonNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    auto [data, sprite] = parseOwnedWidgetData(dir, "button", element, brokenImages);
    if (!sprite)
        throw CException(-13, "XMLWidget: Hace falta un sprite en el button %s\n", data.name.c_str());
    WidgetTreePtr button(takeSprite(new CButton(geometry(data), sprite.get(), data.z), sprite));
    // Focus is left as the CButton constructor set it, whatever the element says.
    applyCommonData(button.get(), data, SKIP_FOCUS);
    buildContents(dir, element, button.get(), data, brokenImages);
    return button.release();
}

CWidget* CResourceLoader::createLabelNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    // A label draws the sprite it renders its text into: the parsed one goes.
    const SWidgetCommonData data = parseOwnedWidgetData(dir, "label", element, brokenImages).data;
    // A missing text or font ends the build with an exception; an empty text is accepted.
    const char* text = element->Attribute("text");
    if (text == nullptr)
        throw CException(-13, "XMLWidget: Falta parametro text en el label  %s\n", data.name.c_str());
    const char* font = element->Attribute("font");
    if (font == nullptr)
        throw CException(-13, "XMLWidget: Falta parametro font en el label  %s\n", data.name.c_str());
    CLabel* label =
        new CLabel(geometry(data), translated(text), font, readColor(element), data.z,
                   static_cast<CLabel::ELabelAlign>(choice(element, "align", {"left", "right", "center"})),
                   static_cast<CLabel::ELabelVAlign>(choice(element, "valign", {"top", "bottom", "center"})));
    WidgetTreePtr owner(label);
    // "angle" turns the whole label through the common attributes; turning
    // its text sprite as well would turn the text twice.
    applyCommonData(label, data, SKIP_NONE);
    // The label draws the sprite it renders: "alpha" is the label's own, kept
    // when its text is rendered again.
    if (element->Attribute("alpha") != nullptr)
        label->setAlpha(static_cast<unsigned char>(queryIntAttribute<int>(element, "alpha", 255, true) & 0xFF));
    // Matches only "true" in lower case; "True", "1" or no attribute leave the label not editable.
    label->setEditable(queryStringAttribute<std::string>(element, "editable", "", true) == "true");
    buildContents(dir, element, label, data, brokenImages);
    return owner.release();
}

CWidget* CResourceLoader::createTextNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    auto [data, sprite] = parseOwnedWidgetData(dir, "text", element, brokenImages);
    const char* text = element->Attribute("text");
    if (text == nullptr)
        throw CException(-13, "XMLWidget: Falta parametro text en el text  %s\n", data.name.c_str());
    const char* font = element->Attribute("font");
    if (font == nullptr)
        throw CException(-13, "XMLWidget: Falta parametro font en el label  %s\n", data.name.c_str());
    WidgetTreePtr widget(takeSprite(
        new CText(geometry(data), sprite.get(), data.z, font, translated(text), readColor(element)), sprite));
    applyCommonData(widget.get(), data, SKIP_NONE);
    buildContents(dir, element, widget.get(), data, brokenImages);
    return widget.release();
}

CWidget* CResourceLoader::createMultiLabelNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    const SWidgetCommonData data = parseOwnedWidgetData(dir, "multilabel", element, brokenImages).data;
    const char* text = element->Attribute("text");
    if (text == nullptr)
        throw CException(-13, "XMLWidget: Falta parametro text en el multilabel  %s\n", data.name.c_str());
    const char* font = element->Attribute("font");
    if (font == nullptr)
        throw CException(-13, "XMLWidget: Falta parametro font en el multilabel  %s\n", data.name.c_str());
    // No vertical alignment is read for this kind. Because buildContents is not used, "anim"
    // children and the animation flag are not applied either.
    WidgetTreePtr widget(
        new CMultiLineLabel(geometry(data), translated(text), font, readColor(element), data.z,
                            static_cast<CLabel::ELabelAlign>(choice(element, "align", {"left", "right", "center"}))));
    applyCommonData(widget.get(), data, SKIP_NONE);
    // Its children are its lines: child elements are not built.
    loadDataStoreParams(element, widget.get());
    return widget.release();
}

CWidget* CResourceLoader::createProgressbarNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    auto [data, sprite] = parseOwnedWidgetData(dir, "progressbar", element, brokenImages);
    if (!sprite)
        throw CException(-13, "XMLWidget: Hace falta un sprite en el progressbar %s\n", data.name.c_str());
    float progress = queryFloatAttribute<float>(element, "progress", 100, true);
    // A value that reads as NaN or infinity is replaced by 100, the default, so setProgress gets a
    // finite number.
    if (!std::isfinite(progress))
        progress = 100;
    const auto orientation =
        static_cast<CProgressBar::Orientation>(choice(element, "orient", {"right", "left", "up", "down"}));
    CProgressBar* bar = takeSprite(new CProgressBar(geometry(data), sprite.get(), data.z, orientation), sprite);
    WidgetTreePtr owner(bar);
    bar->setProgress(progress);
    applyCommonData(bar, data, SKIP_NONE);
    loadDataStoreParams(element, bar);
    return owner.release();
}

CWidget* CResourceLoader::createGridWidgetNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    auto [data, sprite] = parseOwnedWidgetData(dir, "grid", element, brokenImages);
    // The order of this table fixes the order of values: 0 and 1 are the offsets, 2 and 3 the
    // paddings, 4 and 5 the row and column counts. count marks the entries held to the range 0 to
    // MAX_GRID_SIDE.
    static const struct {
        const char* attribute;
        const char* shown;
        bool count;
    } attributes[] = {{"xoffset", "x_offset", false},  {"yoffset", "y_offset", false}, {"xpadding", "xpadding", false},
                      {"ypadding", "ypadding", false}, {"rows", "rows", true},         {"cols", "cols", true}};
    int values[6] = {};
    for (int i = 0; i < 6; ++i) {
        const bool read = readIntAttribute(element, attributes[i].attribute, true, values[i]);
        // Counts of 0 and 1024 pass, -1 and 1025 do not, while offsets and paddings may be
        // negative. The check comes before the cast to unsigned, where -1 would become a huge
        // count. A refused grid gives null, so only this element is left out, and sprite is freed
        // on return.
        if (!read || (attributes[i].count && (values[i] < 0 || values[i] > MAX_GRID_SIDE))) {
            std::fprintf(stderr, "XMLWidget: Falta parametro %s en el grid %s\n", attributes[i].shown,
                         data.name.c_str());
            return nullptr;
        }
    }
    CGridWidget* grid = takeSprite(new CGridWidget(geometry(data), sprite.get(), data.z,
                                                   static_cast<unsigned>(values[4]), static_cast<unsigned>(values[5])),
                                   sprite);
    WidgetTreePtr owner(grid);
    grid->setXOffset(values[0]);
    grid->setYOffset(values[1]);
    grid->setXPadding(values[2]);
    grid->setYPadding(values[3]);
    applyCommonData(grid, data, SKIP_DRAGGABLE);
    // Cells are filled in code: child elements are not built.
    loadDataStoreParams(element, grid);
    grid->updateElements();
    return owner.release();
}

CWidget* CResourceLoader::createListboxNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    auto [data, sprite] = parseOwnedWidgetData(dir, "listbox", element, brokenImages);
    static const struct {
        const char* attribute;
        const char* shown;
    } attributes[] = {{"xoffset", "x_offset"}, {"yoffset", "y_offset"}, {"padding", "padding"}};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!readIntAttribute(element, attributes[i].attribute, true, values[i])) {
            std::fprintf(stderr, "XMLWidget: Falta parametro %s en el listbox %s\n", attributes[i].shown,
                         data.name.c_str());
            return nullptr;
        }
    }
    // Only the exact word "horizontal" selects that direction; any other value gives a vertical
    // list.
    const bool horizontal = queryStringAttribute<std::string>(element, "direction", "vertical", true) == "horizontal";
    CListBox* list = takeSprite(new CListBox(geometry(data), sprite.get(), data.z,
                                             horizontal ? CListBox::LB_HORIZONTAL : CListBox::LB_VERTICAL),
                                sprite);
    WidgetTreePtr owner(list);
    list->setPadding(values[2]);
    list->setXOffset(values[0]);
    list->setYOffset(values[1]);
    applyCommonData(list, data, SKIP_DRAGGABLE);
    buildContents(dir, element, list, data, brokenImages);
    // Laid out last, once offsets, padding and children are in place.
    list->updateElements();
    return owner.release();
}

CWidget* CResourceLoader::createScrollNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    auto [data, sprite] = parseOwnedWidgetData(dir, "scroller", element, brokenImages);
    // Points into data.name for the messages below, so data.name must not change while name is in
    // use.
    const char* name = data.name.c_str();
    const std::string barPlace = queryStringAttribute<std::string>(element, "scrollbar_pos", "", true);
    // Case does not matter here; anything but "left" puts the bar on the right. The place of the
    // horizontal bar and the scroll mode are fixed in code.
    const CScrollWidget::YBarPlacement yBar =
        strcasecmp(barPlace.c_str(), "left") == 0 ? CScrollWidget::YBP_LEFT : CScrollWidget::YBP_RIGHT;
    const int barYOffset = queryIntAttribute<int>(element, "scrollbar_yoffset", 0, true);
    CScrollWidget* scroll = takeSprite(new CScrollWidget(geometry(data), sprite.get(), data.z, yBar,
                                                         CScrollWidget::XBP_BOTTOM, CScrollWidget::SM_BOTH),
                                       sprite);
    WidgetTreePtr owner(scroll);
    scroll->setBarYOffset(barYOffset);
    applyCommonData(scroll, data, SKIP_NONE);
    loadDataStoreParams(element, scroll);

    // All five parts are located before the first one is built, so a missing part throws before
    // any of them loads its images. The scroll widget itself already stands and is deleted by
    // owner.
    TiXmlElement* upElement = queryChildElement(element, "button", "name", "scroll_button_up", true);
    if (upElement == nullptr)
        throw CException(-13, "CResourceLoader::Scroller(%s) falta un boton con nombre 'scroll_button_up' \n", name);
    TiXmlElement* downElement = queryChildElement(element, "button", "name", "scroll_button_down", true);
    if (downElement == nullptr)
        throw CException(-13, "CResourceLoader::Scroller(%s) falta un boton con nombre 'scroll_button_down' \n", name);
    TiXmlElement* contentElement = queryChildElement(element, "", "name", "widget_cont", true);
    if (contentElement == nullptr)
        throw CException(-13, "CResourceLoader::Scroller(%s) falta un widget con nombre 'widget_cont' \n", name);
    TiXmlElement* backgroundElement = queryChildElement(element, "", "name", "scroll_bg", true);
    if (backgroundElement == nullptr)
        throw CException(-13, "CResourceLoader::Scroller(%s) falta un widget con nombre 'scroll_bg' \n", name);
    TiXmlElement* sliderElement = queryChildElement(element, "", "name", "scroll_slider", true);
    if (sliderElement == nullptr)
        throw CException(-13, "CResourceLoader::Scroller(%s) falta un widget con nombre 'scroll_slider' \n", name);

    // Only these five elements are built; other child elements are left out, since addChildWidgets
    // is not called for this kind. Each part stays in its own pointer until adopted, so the throws
    // below delete whatever is built by then.
    WidgetTreePtr up(lookupWidget(dir, upElement, brokenImages));
    WidgetTreePtr down(lookupWidget(dir, downElement, brokenImages));
    WidgetTreePtr content(lookupWidget(dir, contentElement, brokenImages));
    if (!content)
        throw CException(-13, "CResourceLoader::Scroller(%s) Error leyendo el widget_con' \n", name);
    WidgetTreePtr background(lookupWidget(dir, backgroundElement, brokenImages));
    WidgetTreePtr slider(lookupWidget(dir, sliderElement, brokenImages));
    if (!slider)
        throw CException(-13, "CResourceLoader::Scroller(%s) Error leyendo el slider \n", name);

    // A background that built to nothing is reported by setupWidgets.
    adopt(scroll, down, "scroll_button_down");
    adopt(scroll, up, "scroll_button_up");
    adopt(scroll, background, "scroll_bg");
    adopt(scroll, slider, "scroll_slider");
    adopt(scroll, content, "widget_cont");
    // Comes after the adoptions, so that the parts are children of the scroll widget under their
    // fixed names.
    scroll->setupWidgets();
    if (data.animation)
        scroll->enableAnimations();
    return owner.release();
}

CWidget* CResourceLoader::createFileWidgetNode(std::string dir, TiXmlElement* element, BrokenImages* brokenImages)
{
    const char* src = element->Attribute("src");
    if (src == nullptr)
        throw CException(-13, "XMLWidget: Falta el parámetro 'src' del file-widget\n");
    // An included file is part of the tree: its images are collected as the tree's.
    WidgetTreePtr root(buildFile(dir, src, brokenImages));
    // Null covers a file that cannot be loaded as well as one that includes itself;
    // addChildWidgets then goes on without this child.
    if (!root)
        return nullptr;
    // Position and frame are overridden only together with a name; without one, x, y and frame on
    // the element are not read.
    if (const char* name = element->Attribute("name")) {
        root->setName(name);
        const int x = queryIntAttribute<int>(element, "x", -1, true);
        const int y = queryIntAttribute<int>(element, "y", -1, true);
        const int frame = queryIntAttribute<int>(element, "frame", -1, true);
        const QVX::CRect geom = root->getGeom();
        // The default of -1 means no override: x="0" moves the root to 0, while any negative x
        // keeps the one from the file. y is decided separately in the same way.
        root->setPosicion(x >= 0 ? static_cast<float>(x) : geom.x, y >= 0 ? static_cast<float>(y) : geom.y);
        if (frame >= 0)
            root->setCurrentFrame(static_cast<unsigned>(frame));
    }
    // Applies with or without a name, and can only hide: "false" in upper or lower case hides the
    // root, any other value leaves the visibility set by the file.
    const char* visible = element->Attribute("visible");
    if (visible != nullptr && strcasecmp(visible, "false") == 0)
        root->setVisible(false);
    return root.release();
}
