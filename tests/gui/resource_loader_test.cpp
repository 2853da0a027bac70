/*
 * Checks CResourceLoader, which reads GUI descriptions from XML: typed attribute readers, searches
 * among child elements, loading of documents from files or strings, and the attributes common to
 * all widgets. The readers and searches share one rule: a last argument of true makes the item
 * optional and yields a default, null or an empty list, while false makes its absence an
 * exception. Tests on strings go through parse(); tests on files use the ResourceLoader fixture,
 * which provides a home directory and captures the log. Exceptions are compared as text, with
 * their code in front.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/frame_sprite.h"
#include "platform/kscommon/exception.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

namespace
{

// For documents the caller owns: those from strings and from uncached loads. A cached document
// belongs to the loader and must not be put in one of these.
typedef std::unique_ptr<TiXmlDocument> Document;

using zvtest::thrownException;

Document parse(const std::string& xml)
{
    // A null result fails the expectation but is still returned, so a caller that goes on to use
    // the document has to expect null.
    Document document(CResourceLoader::loadDocumentFromString(xml.c_str()));
    EXPECT_TRUE(document) << xml;
    return document;
}

// The names and "k" attributes of elements, "name[k]".
std::vector<std::string> describe(const std::list<TiXmlElement*>& elements)
{
    // "-" stands for a missing attribute, so "a[-]" differs from "c[]", whose attribute is present
    // but empty.
    std::vector<std::string> out;
    for (TiXmlElement* e : elements) {
        const char* k = e->Attribute("k");
        out.push_back(e->ValueStr() + "[" + (k ? k : "-") + "]");
    }
    return out;
}

std::string describe(TiXmlElement* element)
{
    // Goes through the list version to get the same notation, with "null" for an element that was
    // not found.
    return element == nullptr ? "null" : describe(std::list<TiXmlElement*>{element})[0];
}

class ResourceLoader : public testing::Test
{
protected:
    // The cache is static and outlives the fixture. Without this, a test could be given a document
    // parsed from another test's file of the same path.
    void TearDown() override { CResourceLoader::clearCache(); }

    // loadDocument with the log captured into `log`.
    TiXmlDocument* load(const std::string& path, bool useCache)
    {
        // Captures the log of this one load only, so `log` is replaced on each call and an empty
        // `log` means the load was silent.
        testing::internal::CaptureStderr();
        TiXmlDocument* document = CResourceLoader::loadDocument("ignored", path, useCache);
        log = testing::internal::GetCapturedStderr();
        return document;
    }

    static std::string rootName(TiXmlDocument* document)
    {
        // "none" covers both a null document and one without a root element.
        return document && document->RootElement() ? document->RootElement()->ValueStr() : "none";
    }

    zvtest::TempHome home;
    std::string log;
};

// ---- attribute readers ----

const char* ATTRIBUTES = "<e s='text' empty='' f='2.5' word='abc' i='12.7' neg='-1' big='99999999999'"
                         " huge='1e20' t='true' fa='false' T='TRUE' one='1' nan='nan' inf='-Infinity'"
                         " overfloat='1e39'/>";

// Optional readers fall back to the default when the attribute is missing or its value cannot be
// used; the ATTRIBUTES element has one value for each such case. Most defaults are 9 or "d", which
// the element does not contain, so a default cannot be mistaken for a value that was read.
TEST(AttributeReaders, ReadPresentAttributesAndDefaultOptionalOnes)
{
    Document document = parse(ATTRIBUTES);
    TiXmlElement* e = document->RootElement();
    using R = CResourceLoader;

    EXPECT_EQ("text", R::queryStringAttribute<std::string>(e, "s", "d", false));
    // An attribute that is present but empty is a valid string, so the default is not used.
    EXPECT_EQ("", R::queryStringAttribute<std::string>(e, "empty", "d", false));
    EXPECT_EQ("d", R::queryStringAttribute<std::string>(e, "none", "d", true));

    EXPECT_FLOAT_EQ(2.5f, R::queryFloatAttribute<float>(e, "f", 9, false));
    EXPECT_FLOAT_EQ(12.7f, R::queryFloatAttribute<float>(e, "i", 9, false));
    EXPECT_FLOAT_EQ(9, R::queryFloatAttribute<float>(e, "word", 9, true));
    EXPECT_FLOAT_EQ(9, R::queryFloatAttribute<float>(e, "none", 9, true));
    // Read as a real and then cut to the integer: 2.5 becomes 2.
    EXPECT_EQ(2, R::queryFloatAttribute<int>(e, "f", 9, false));
    // A real an integer cannot hold is no number for it.
    EXPECT_EQ(9, R::queryFloatAttribute<int>(e, "huge", 9, true));
    EXPECT_FLOAT_EQ(1e20f, R::queryFloatAttribute<float>(e, "huge", 9, true));
    // Numbers that are not finite, or not as a float, are missing.
    EXPECT_FLOAT_EQ(9, R::queryFloatAttribute<float>(e, "nan", 9, true));
    EXPECT_EQ(9.0, R::queryFloatAttribute<double>(e, "inf", 9, true));
    EXPECT_FLOAT_EQ(9, R::queryFloatAttribute<float>(e, "overfloat", 9, true));
    // 1e39 is above the largest float, about 3.4e38, but well within a double, so the target type
    // decides whether it counts as a number.
    EXPECT_EQ(1e39, R::queryFloatAttribute<double>(e, "overfloat", 9, true));

    // The leading integer of "12.7"; an int read as unsigned wraps.
    EXPECT_EQ(12, R::queryIntAttribute<int>(e, "i", 9, false));
    // -1 becomes 2 to the 32nd minus 1.
    EXPECT_EQ(4294967295u, R::queryIntAttribute<unsigned int>(e, "neg", 9, false));
    EXPECT_EQ(9, R::queryIntAttribute<int>(e, "word", 9, true));
    // 99999999999 does not fit in a 32-bit int, so it is refused rather than cut down.
    EXPECT_EQ(9, R::queryIntAttribute<int>(e, "big", 9, true));
    EXPECT_EQ(9, R::queryIntAttribute<int>(e, "none", 9, true));

    // Only lower-case "true" and "false" are recognised. "TRUE", "1" and an empty value give the
    // default, which is why "T" and "one" are tried with both defaults.
    struct {
        const char* name;
        bool def;
        bool expected;
    } bools[] = {{"t", false, true},    {"fa", true, false},   {"T", false, false},
                 {"T", true, true},     {"one", false, false}, {"one", true, true},
                 {"empty", true, true}, {"none", true, true},  {"none", false, false}};
    for (const auto& b : bools)
        EXPECT_EQ(b.expected, R::queryBoolAttribute(e, b.name, b.def, true)) << b.name << " " << b.def;
    EXPECT_TRUE(R::queryBoolAttribute(e, "t", false, false));

    // A null element has no attributes.
    EXPECT_EQ("d", R::queryStringAttribute<std::string>(nullptr, "s", "d", true));
    EXPECT_EQ(9, R::queryIntAttribute<int>(nullptr, "i", 9, true));
    EXPECT_FLOAT_EQ(9, R::queryFloatAttribute<float>(nullptr, "f", 9, true));
    EXPECT_TRUE(R::queryBoolAttribute(nullptr, "t", true, true));
}

// The same values that gave a default above must throw when the attribute is required. The message
// names the kind of number, the attribute and the element.
TEST(AttributeReaders, RequiredAttributesThatAreMissingOrNotNumbersThrow)
{
    Document document = parse(ATTRIBUTES);
    TiXmlElement* e = document->RootElement();
    using R = CResourceLoader;
    // Shared start of the messages: the exception's code, then its text. "flotante" or "entero"
    // follows for the number readers, and nothing for strings.
    const std::string text = "-13 CResourceLoader::queryAttribute Atributo ";

    struct {
        std::function<void()> read;
        std::string expected;
    } cases[] = {
        {[&] { R::queryStringAttribute<std::string>(e, "none", "", false); },
         text + "none obligatorio en el elemento e \n"},
        {[&] { R::queryFloatAttribute<float>(e, "none", 0, false); },
         text + "flotante none obligatorio en el elemento e \n"},
        {[&] { R::queryFloatAttribute<float>(e, "word", 0, false); },
         text + "flotante word obligatorio en el elemento e \n"},
        {[&] { R::queryFloatAttribute<int>(e, "huge", 0, false); },
         text + "flotante huge obligatorio en el elemento e \n"},
        {[&] { R::queryFloatAttribute<float>(e, "nan", 0, false); },
         text + "flotante nan obligatorio en el elemento e \n"},
        {[&] { R::queryIntAttribute<int>(e, "none", 0, false); }, text + "entero none obligatorio en el elemento e \n"},
        {[&] { R::queryIntAttribute<int>(e, "word", 0, false); }, text + "entero word obligatorio en el elemento e \n"},
        {[&] { R::queryIntAttribute<int>(e, "big", 0, false); }, text + "entero big obligatorio en el elemento e \n"},
        {[&] { R::queryIntAttribute<unsigned int>(e, "s", 0, false); },
         text + "entero s obligatorio en el elemento e \n"},
        // The bool reader fails as the string reader does.
        {[&] { R::queryBoolAttribute(e, "none", true, false); }, text + "none obligatorio en el elemento e \n"},
        {[&] { R::queryStringAttribute<std::string>(nullptr, "s", "", false); },
         text + "s obligatorio en el elemento (null) \n"},
        {[&] { R::queryIntAttribute<int>(nullptr, "i", 0, false); },
         text + "entero i obligatorio en el elemento (null) \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, thrownException(c.read));
}

// ---- child elements ----

TEST(ChildElements, MatchDirectChildElementsByNameAndAttribute)
{
    // The comment and the pieces of text are child nodes too, but not elements, so they must not
    // be found or counted. The inner b has the same attribute as the outer one, to show that only
    // direct children are searched.
    Document document = parse("<p><!-- c -->text<a k='1'><b k='2'/></a>more<b k='2'/><a k='2'/><a/><c k=''/></p>");
    TiXmlElement* p = document->RootElement();
    using R = CResourceLoader;

    // An empty name accepts any element and an empty attribute name asks for no attribute, so this
    // is simply the first child element.
    EXPECT_EQ("a[1]", describe(R::queryChildElement(p, "", "", "", false)));
    EXPECT_EQ("a[2]", describe(R::queryChildElement(p, "a", "k", "2", false)));
    EXPECT_EQ("b[2]", describe(R::queryChildElement(p, "", "k", "2", false)));
    // The third a has no k at all and comes before c. It is passed over, so a missing attribute is
    // not taken for an empty one.
    EXPECT_EQ("c[]", describe(R::queryChildElement(p, "", "k", "", false)));
    // Exact and case-sensitive; a grandchild is not a child.
    EXPECT_EQ("null", describe(R::queryChildElement(p, "A", "", "", true)));
    EXPECT_EQ("null", describe(R::queryChildElement(p->FirstChildElement("c"), "", "", "", true)));
    EXPECT_EQ("null", describe(R::queryChildElement(nullptr, "", "", "", true)));

    // The list starts with p in it to show that a search replaces the contents instead of adding
    // to them.
    std::list<TiXmlElement*> out{p};
    EXPECT_EQ(3u, R::queryChildElements(p, out, "a", "", "", false));
    EXPECT_EQ((std::vector<std::string>{"a[1]", "a[2]", "a[-]"}), describe(out));
    R::queryChildElements(p, out, "", "k", "2", false);
    // Matches come in document order, whatever their names.
    EXPECT_EQ((std::vector<std::string>{"b[2]", "a[2]"}), describe(out));
    R::queryChildElements(p, out, "", "", "", false);
    // The children a, b, a, a and c; text and comment are not among them.
    EXPECT_EQ(5u, out.size());
    EXPECT_EQ(0u, R::queryChildElements(p, out, "z", "", "", true));
    EXPECT_TRUE(out.empty());
    out.push_back(p);
    // A null parent has no children, and the list is emptied here as well.
    EXPECT_EQ(0u, R::queryChildElements(nullptr, out, "", "", "", true));
    EXPECT_TRUE(out.empty());
}

TEST(ChildElements, RequiredChildrenThatAreMissingThrow)
{
    Document document = parse("<p><a k='1'/></p>");
    TiXmlElement* p = document->RootElement();
    std::list<TiXmlElement*> out{p};
    using R = CResourceLoader;

    EXPECT_EQ("-13 CResourceLoader::queryChildElement name:a attr:k val:2 falló \n",
              thrownException([&] { R::queryChildElement(p, "a", "k", "2", false); }));
    // The a element has no children, so even a search that accepts anything fails.
    EXPECT_EQ("-13 CResourceLoader::queryChildElement name: attr: val: falló \n",
              thrownException([&] { R::queryChildElement(p->FirstChildElement(), "", "", "", false); }));
    EXPECT_EQ("-13 CResourceLoader::queryChildElements name:b attr:x val:y falló \n",
              thrownException([&] { R::queryChildElements(p, out, "b", "x", "y", false); }));
    // The list was emptied before the exception, so a caller that catches it does not find old
    // elements there.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ("-13 CResourceLoader::queryChildElements name: attr: val: falló \n",
              thrownException([&] { R::queryChildElements(nullptr, out, "", "", "", false); }));
}

// ---- documents ----

TEST_F(ResourceLoader, ACachedFileIsParsedOncePerRunUntilTheCacheIsCleared)
{
    home.write("gui/a.xml", "<first/>");
    TiXmlDocument* first = load("gui/a.xml", true);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("", log);
    EXPECT_EQ("first", rootName(first));

    // Changes on disk are not seen through the cache...
    home.write("gui/a.xml", "<second/>");
    EXPECT_EQ(first, load("gui/a.xml", true));
    EXPECT_EQ("first", rootName(first));

    // ...but an uncached load parses the file again into a document of the caller's.
    Document own(load("gui/a.xml", false));
    ASSERT_TRUE(own);
    EXPECT_NE(first, own.get());
    EXPECT_EQ("second", rootName(own.get()));
    // The uncached load has not replaced the cached document.
    EXPECT_EQ(first, load("gui/a.xml", true));

    // One file however its path is written, as the file system reads it;
    // letter case makes another file.
    EXPECT_EQ(first, load("/gui/a.xml", true));
    EXPECT_EQ(first, load("gui//a.xml", true));
    EXPECT_EQ("second", rootName(Document(load("//gui//a.xml", false)).get()));
    home.write("gui/A.xml", "<upper/>");
    EXPECT_EQ("upper", rootName(load("gui/A.xml", true)));
    EXPECT_EQ("first", rootName(load("gui/a.xml", true)));

    // The cached documents belong to the loader, so `first` is not used after this call.
    CResourceLoader::clearCache();
    // a.xml must still read "second" here although A.xml was written after it, which holds only on
    // a file system that tells the two names apart.
    EXPECT_EQ("second", rootName(load("gui/a.xml", true)));
}

// Both kinds of failure are tried with the cache on. The files are then replaced by good ones, and
// loading the same paths must succeed, so a failure leaves nothing in the cache.
TEST_F(ResourceLoader, AFileThatCannotBeReadOrParsedIsLoggedAndNotCached)
{
    EXPECT_EQ(nullptr, load("gui/none.xml", true));
    // Only the beginning and the end of the log are compared; the reason between them comes from
    // the system.
    EXPECT_EQ(0u, log.find("CResourceLoader::Error cargando gui/none.xml ")) << log;
    const std::string parseLine = " \nError cargando gui/none.xml(1,1) :  \n";
    // Without this check a short log would make the subtraction below wrap around, as sizes are
    // unsigned.
    ASSERT_GT(log.size(), parseLine.size());
    EXPECT_EQ(parseLine, log.substr(log.size() - parseLine.size())) << log;

    home.write("gui/bad.xml", "<a></b>");
    EXPECT_EQ(nullptr, load("gui/bad.xml", true));
    // The wrong end tag begins at column 4, right after the three characters of the opening one.
    EXPECT_EQ("Error cargando gui/bad.xml(1,4) : Error reading end tag. \n", log);

    home.write("gui/bad.xml", "<a/>");
    home.write("gui/none.xml", "<b/>");
    EXPECT_EQ("a", rootName(load("gui/bad.xml", true)));
    EXPECT_EQ("b", rootName(load("gui/none.xml", true)));
}

// A null text is treated like an empty one. Errors found where the text ends carry the position
// (0,0); the others name the line and column, both counted from 1.
TEST(DocumentFromString, ErrorsAreLoggedWithTheirPosition)
{
    struct {
        const char* text;
        std::string log;
    } cases[] = {
        {"", "Error cargando XML de cadena (0,0) : Error document empty. \n"},
        {nullptr, "Error cargando XML de cadena (0,0) : Error document empty. \n"},
        {"<a>", "Error cargando XML de cadena (0,0) : Error reading Element value. \n"},
        {"<a>\n <b></c></a>", "Error cargando XML de cadena (2,5) : Error reading end tag. \n"},
        {"<a x='1' x='2'/>", "Error cargando XML de cadena (1,10) : Error parsing Element. \n"},
        // A UTF-8 text that ends inside a character.
        {"\xEF\xBB\xBF<a>x\xC3", "Error cargando XML de cadena (0,0) : Error reading Element value. \n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        TiXmlDocument* document = CResourceLoader::loadDocumentFromString(c.text);
        EXPECT_EQ(c.log, testing::internal::GetCapturedStderr()) << (c.text ? c.text : "null");
        EXPECT_EQ(nullptr, document);
        // The pointer is null when the test passes, and deleting null does nothing; the call
        // matters only if a document was returned after all.
        delete document;
    }
}

// Elements one inside the other: 2 levels give "<a><a></a></a>".
std::string nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

// Depth has a limit because a parser that calls itself for each level could use up the stack.
// MAX_NESTING levels must still load and one more must not.
TEST(DocumentFromString, ElementsNestedTooDeeplyAreRefusedWithoutOverflowingTheStack)
{
    const int limit = CResourceLoader::MAX_NESTING;
    Document deepest = parse(nested(limit));
    ASSERT_TRUE(deepest);

    // Each opening tag has 3 characters, so the first one too many starts at column 3 * limit + 1,
    // which is 3001 for 1000 levels. The error is the same for 200000 levels, since reading stops
    // at that tag.
    for (int levels : {limit + 1, 200000}) {
        testing::internal::CaptureStderr();
        Document document(CResourceLoader::loadDocumentFromString(nested(levels).c_str()));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(document);
        EXPECT_EQ("Error cargando XML de cadena (1," + std::to_string(3 * limit + 1) +
                      ") : Elements nested deeper than 1000 levels \n",
                  log);
    }
    // Self-closing look-alikes in attribute values do not hide depth.
    std::string tricky;
    // Each tag has "/>" inside its quoted attribute value. A count of the depth that ignored
    // quotes would take the elements for closed ones.
    for (int i = 0; i <= limit; ++i)
        tricky += "<a x=\"/>\">";
    EXPECT_FALSE(Document(CResourceLoader::loadDocumentFromString(tricky.c_str())));
    // Tags inside comments and CDATA are not elements.
    std::string commented = "<r><!--";
    // One more than the limit, so these tags would be refused if those inside the comment were
    // counted.
    for (int i = 0; i <= limit; ++i)
        commented += "<a>";
    commented += "--><![CDATA[" + nested(limit + 1) + "]]></r>";
    EXPECT_TRUE(parse(commented));
    // Many elements side by side are not deep.
    std::string wide = "<r>";
    // Three times the limit in number, but only two levels deep with the root.
    for (int i = 0; i < 3 * limit; ++i)
        wide += "<a/>";
    Document document = parse(wide + "</r>");
    ASSERT_TRUE(document);
    std::list<TiXmlElement*> children;
    EXPECT_EQ(static_cast<size_t>(3 * limit),
              CResourceLoader::queryChildElements(document->RootElement(), children, "a", "", "", false));
}

// ---- common widget attributes ----

SWidgetCommonData common(const std::string& xml, const std::string& kind = "widget")
{
    // The document ends with this function, so the tests read the returned data after the XML is
    // gone. A sprite in it is left to the caller.
    Document document = parse(xml);
    return CResourceLoader::parseWidgetCommonData("", kind, document ? document->RootElement() : nullptr);
}

TEST_F(ResourceLoader, CommonDataDefaults)
{
    // Only name, w and h are given, which are the required ones. Children that do not describe a
    // sprite are allowed and leave the sprite null.
    SWidgetCommonData d = common("<widget name='w' w='10' h='20'><param name='p' value='1'/><anim/></widget>");
    EXPECT_EQ("w", d.name);
    EXPECT_EQ(10, d.w);
    EXPECT_EQ(20, d.h);
    EXPECT_EQ(0, d.x);
    EXPECT_EQ(0, d.y);
    EXPECT_EQ(0, d.z);
    EXPECT_FLOAT_EQ(0, d.angle);
    EXPECT_FLOAT_EQ(1, d.xscale);
    EXPECT_FLOAT_EQ(1, d.yscale);
    EXPECT_EQ(0u, d.cursor);
    EXPECT_EQ(nullptr, d.sprite);
    EXPECT_EQ(CWidget::EDM_FIXED, d.drawmode);
    EXPECT_TRUE(d.visible);
    EXPECT_FALSE(d.bubbling);
    EXPECT_FALSE(d.draggable);
    EXPECT_TRUE(d.focus);
    EXPECT_FALSE(d.clipping);
    EXPECT_FALSE(d.animation);
    EXPECT_FALSE(d.flip_x);
    EXPECT_FALSE(d.flip_y);
    EXPECT_FALSE(d.always_active);

    // Unreadable values keep the defaults.
    d = common("<widget name='w' w='12.7' h='3' x='a' y='' angle='x' xscale='' z='q' cursor='c' visible='False'"
               " focus='0' drawmode='tiled'/>");
    // The integer reader takes the leading 12 of "12.7". "False" and "0" below are not recognised
    // as booleans, so visible and focus keep their default of true.
    EXPECT_EQ(12, d.w);
    EXPECT_EQ(0, d.x);
    EXPECT_EQ(0, d.y);
    EXPECT_EQ(0, d.z);
    EXPECT_FLOAT_EQ(0, d.angle);
    EXPECT_FLOAT_EQ(1, d.xscale);
    EXPECT_EQ(0u, d.cursor);
    EXPECT_TRUE(d.visible);
    EXPECT_TRUE(d.focus);
    EXPECT_EQ(CWidget::EDM_FIXED, d.drawmode);

    // So do numbers that are not finite as a float.
    d = common("<widget name='w' w='1' h='1' angle='nan' xscale='inf' yscale='-1e39'/>");
    // The value -1e39 is a finite double but not a finite float, so yscale falls back just as it
    // does for "nan" and "inf".
    EXPECT_FLOAT_EQ(0, d.angle);
    EXPECT_FLOAT_EQ(1, d.xscale);
    EXPECT_FLOAT_EQ(1, d.yscale);
}

TEST_F(ResourceLoader, CommonDataReadsEveryAttribute)
{
    // Almost every value here differs from its default, so an attribute that was not read would
    // show.
    SWidgetCommonData d = common("<button name='boton_jugar' x='-5' y='7' w='100' h='40' z='-2' angle='12.5'"
                                 " xscale='0.5' yscale='2' cursor='-1' drawmode='XYRepeat' visible='false'"
                                 " bubbling='true' draggable='true' focus='false' clipping='true' animation='true'"
                                 " flip_x='true' flip_y='true' always_active='true' alpha='10'/>",
                                 "button");
    EXPECT_EQ("boton_jugar", d.name);
    EXPECT_EQ(-5, d.x);
    EXPECT_EQ(7, d.y);
    EXPECT_EQ(100, d.w);
    EXPECT_EQ(40, d.h);
    EXPECT_EQ(-2, d.z);
    EXPECT_FLOAT_EQ(12.5f, d.angle);
    EXPECT_FLOAT_EQ(0.5f, d.xscale);
    EXPECT_FLOAT_EQ(2, d.yscale);
    // The cursor is read as unsigned, so -1 wraps to the largest 32-bit value.
    EXPECT_EQ(4294967295u, d.cursor);
    EXPECT_EQ(CWidget::EDM_XYREPEAT, d.drawmode);
    EXPECT_EQ(nullptr, d.sprite); // "alpha" without a sprite has nothing to reach
    EXPECT_FALSE(d.visible);
    EXPECT_TRUE(d.bubbling);
    EXPECT_TRUE(d.draggable);
    EXPECT_FALSE(d.focus);
    EXPECT_TRUE(d.clipping);
    EXPECT_TRUE(d.animation);
    EXPECT_TRUE(d.flip_x);
    EXPECT_TRUE(d.flip_y);
    EXPECT_TRUE(d.always_active);

    // Mode names are compared without regard to letter case but as a whole: "xy" is not enough for
    // xyrepeat. Unknown or empty text gives 0, the fixed mode.
    struct {
        const char* text;
        int mode;
    } modes[] = {{"fixed", 0}, {"STRETCH", 1}, {"xRepeat", 2}, {"yrepeat", 3}, {"xyrepeat", 4}, {"", 0}, {"xy", 0}};
    for (const auto& m : modes)
        EXPECT_EQ(m.mode, common(std::string("<w name='n' w='1' h='1' drawmode='") + m.text + "'/>").drawmode)
            << m.text;
}

// The kind in the message comes from the caller and not from the element: a scroll element is
// reported as scroller. The case with h='1e3x' does not throw, because the leading integer 1 is
// enough.
TEST_F(ResourceLoader, CommonDataFailuresNameTheKindAndTheWidget)
{
    struct {
        const char* xml;
        const char* kind;
        std::string expected;
    } cases[] = {
        {"<label w='1' h='1'/>", "label", "-13 XMLWidget: Intento de crear  label sin nombre\n"},
        {"<void name='' w='1' h='1'/>", "void", "-13 XMLWidget: Intento de crear  void sin nombre\n"},
        {"<grid name='g' h='1'/>", "grid", "-13 XMLWidget: Falta el parametro w en el grid g\n"},
        {"<grid name='g' w='abc' h='1'/>", "grid", "-13 XMLWidget: Falta el parametro w en el grid g\n"},
        {"<scroll name='s' w='1' h='1e3x'/>", "scroller", "no exception"},
        {"<scroll name='s' w='1' h='x'/>", "scroller", "-13 XMLWidget: Falta el parametro h en el scroller s\n"},
        {"<w name='n' w='1' h='1'><file-framesprite/></w>", "widget",
         "-13 XMLWidget: Falta el parámetro 'src' del file-framesprite\n"},
        // Failures of the frame-sprite reader pass through, and no sprite is left behind.
        {"<w name='n' w='1' h='1'><framesprite/></w>", "widget",
         "-13 CFrameSprite::XMLAttribFrameSprite Could not find 'img' property\n"},
        {"<w name='n' w='1' h='1'><framesprite img='none.png'><frame w='1'/></framesprite></w>", "widget",
         "-13 COGLImage:: Could not load image none.png reason "},
        {"<w name='n' w='1' h='1'><file-framesprite src='noimg.xml'/></w>", "widget",
         "-13 CFrameSprite::XMLAttribFrameSprite Could not find 'img' property\n"},
        {"<w name='n' w='1' h='1'><file-framesprite src='broken.xml'/></w>", "widget",
         "-1 CFrameSprite::cargaXML Error cargando XML(1,14) Error reading end tag. \n"},
    };
    // Files for the last two cases: one parses but has no img attribute, the other is not well
    // formed. The two failures give different codes.
    home.write("noimg.xml", "<framesprite><frame w='1'/></framesprite>");
    home.write("broken.xml", "<framesprite></frame>");
    for (const auto& c : cases) {
        std::string got = thrownException([&] {
            SWidgetCommonData d = common(c.xml, c.kind);
            // Reached only when nothing was thrown; the sprite is then the caller's to free.
            delete d.sprite;
        });
        // The file system's reason is its own text.
        EXPECT_EQ(c.expected, got.substr(0, c.expected.size())) << c.xml;
    }
    // A null element is reported as a widget without a name instead of being read.
    EXPECT_EQ("-13 XMLWidget: Intento de crear  text sin nombre\n",
              thrownException([] { CResourceLoader::parseWidgetCommonData("", "text", nullptr); }));
}

// A sprite file that cannot be read is milder than one that does not parse: the widget is still
// created, with a sprite that has no image, and only the log tells of it. The param child in front
// shows that the search goes on past other elements.
TEST_F(ResourceLoader, AFrameSpriteFileThatCannotBeReadLeavesAnEmptySpriteAndALogLine)
{
    Document document = parse("<w name='n' w='1' h='1' alpha='7'><param/><file-framesprite src='gone.xml'/></w>");
    testing::internal::CaptureStderr();
    SWidgetCommonData d = CResourceLoader::parseWidgetCommonData("", "widget", document->RootElement());
    // Takes over the sprite, so it is freed even if an expectation ends the test early.
    std::unique_ptr<CFrameSprite> sprite(d.sprite);
    EXPECT_EQ("CResourceLoader::parseOwnedWidgetData No se pudo leer gone.xml (widget n) \n",
              testing::internal::GetCapturedStderr());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(nullptr, sprite->getImage());
    // The alpha of the widget element reaches the sprite even though the sprite is empty.
    EXPECT_EQ(7, sprite->getAlpha());
}

} // namespace
