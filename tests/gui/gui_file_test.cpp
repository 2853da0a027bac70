/*
 * Builds widget trees from XML, given as text or as files in a temporary home, and checks the
 * widgets, declared animations, messages and exceptions that come out, without a GL window. The
 * builds of the GuiFile helpers go through captured(), which keeps what was written to stderr in
 * log and lets exceptions pass to the test. Animations are started on the manager from the base
 * fixture and moved on by hand with run(). The element handlers, the loader's cache and the call
 * counters are static, so the fixture and the tests guard, clear or reset them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <tinyxml.h>

#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/button.h"
#include "gui/grid_widget.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/list_box.h"
#include "gui/multi_line_label.h"
#include "gui/progress_bar.h"
#include "gui/resource_loader.h"
#include "gui/scroll_widget.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "gui/zoom_anim.h"
#include "media/frame_sprite.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "tests/support/anim_hooks.h"
#include "tests/support/event_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

// Without a window: the frame-sprite files hold no image and the font is not
// registered, so widgets get sprites without images and labels render nothing.
namespace
{

typedef std::vector<std::string> Names;

std::string sourceFile(const std::string& relative)
{
    return zvtest::readFile(zvtest::sourcePath(relative));
}

using zvtest::thrownException;

// The registered kind of the test screen: a plain widget with its children.
int st_visorCalls = 0;
// The handler owns what it creates until it returns. The parsed data brings a sprite that this
// widget does not use, so it is deleted here and the widget gets a null one. The tree pointer
// holds the widget while its children are added, so an exception from a child frees the half-built
// tree; release() then hands it to the caller.
CWidget* buildVisor(std::string dir, TiXmlElement* element)
{
    // Counted before anything can throw, so a failed build counts as a call too.
    ++st_visorCalls;
    // The word "visor" is the kind quoted in messages about missing common attributes, as "void"
    // is in "Falta el parametro w en el void v".
    SWidgetCommonData data = CResourceLoader::parseWidgetCommonData(dir, "visor", element);
    delete data.sprite;
    WidgetTreePtr visor(new CWidget(QVX::CRect(static_cast<float>(data.x), static_cast<float>(data.y),
                                               static_cast<float>(data.w), static_cast<float>(data.h)),
                                    nullptr, data.z));
    visor->setName(data.name);
    // Runs after the widget has its geometry and name, and uses the loader's own child builder, so
    // nested elements follow the same rules as elsewhere.
    CResourceLoader::addChildWidgets(dir, visor.get(), element);
    return visor.release();
}

class GuiFile : public zvtest::AnimationTest
{
protected:
    static void SetUpTestSuite()
    {
        // The handler table is static and outlives the suite, and registering a name twice throws,
        // so a repeated run in one process must skip this.
        if (CResourceLoader::st_elementHandlers.count("visor") == 0)
            CResourceLoader::registerElementHandler("visor", buildVisor);
    }

    void SetUp() override
    {
        zvtest::AnimationTest::SetUp();
        zvtest::resetWidgetStatics();
        // These files parse but hold another element than framesprite. A framesprite without an
        // img attribute would throw instead of giving a sprite with no image.
        for (const char* sprite : {"rojo", "azul", "verde", "boton", "barra"})
            home.write(std::string("imagenes/") + sprite + ".xml", "<sin_imagen/>");
        // Has to be written before setupLanguage() below, or texts such as "$titulo" would have no
        // words to resolve to.
        home.write("lang/lang_es.xml", "<lang iso='es' name='Español'><word name='titulo' text='Título'/>"
                                       "<word name='' text='(vacío)'/></lang>");
        CLangManager::getInstance()->setupLanguage();
    }

    void TearDown() override
    {
        // The cache is static, while tests write files of the same names into homes of their own,
        // so entries must not pass from one test to the next.
        CResourceLoader::clearCache();
        zvtest::AnimationTest::TearDown();
    }

    // The test screen and its included file, written into the home.
    void writeScreen()
    {
        home.write("gui/gui_file_screen.xml", sourceFile("tests/gui/fixtures/gui_file_screen.xml"));
        home.write("gui/gui_file_piece.xml", sourceFile("tests/gui/fixtures/gui_file_piece.xml"));
    }

    // The tree of a GUI text, with what the build wrote to stderr in `log`.
    WidgetTreePtr build(const std::string& xml)
    {
        // The document dies when this function returns, while the tree lives on in the test, so
        // the tree must not depend on it.
        std::unique_ptr<TiXmlDocument> document(CResourceLoader::loadDocumentFromString(xml.c_str()));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failure the null document goes on to the loader, which builds nothing
        // from it.
        EXPECT_TRUE(document) << xml;
        return captured([&] { return CResourceLoader::createGUIFromXML("", document.get()); });
    }

    // Loads by path, with an empty directory, so the file name is given in full relative to the
    // home. The inclusion tests need this form, since a tree built from text has no file name that
    // it could include again.
    WidgetTreePtr buildFile(const std::string& path)
    {
        return captured([&] { return CResourceLoader::createGUIFromXML("", path); });
    }

    // Runs one build with stderr captured and gives its tree to the caller. GoogleTest allows a
    // single stderr capture at a time, so it has to be ended on the normal path and on the
    // exception path alike, and calls to this function must not be nested.
    WidgetTreePtr captured(const std::function<CWidget*()>& create)
    {
        testing::internal::CaptureStderr();
        WidgetTreePtr tree;
        try {
            tree.reset(create());
        } catch (...) {
            // The log is filled before the exception goes on, so a test can still read what a
            // failed build printed.
            log = testing::internal::GetCapturedStderr();
            throw;
        }
        log = testing::internal::GetCapturedStderr();
        return tree;
    }

    // Looks an animation up in the widget's data store under its declared name. A declared
    // animation of unknown kind is found but null, so the check passes and the caller gets null; a
    // missing name fails the check.
    static IAnimation* prototype(CWidget* w, const std::string& name)
    {
        IAnimation* a = nullptr;
        EXPECT_TRUE(w->getDataStore().get<IAnimation*>(name, a)) << name;
        return a;
    }

    // Starts a prototype as a screen does.
    void start(CWidget* w, const std::string& name)
    {
        // ASSERT leaves this helper and not the calling test, so after a failure the test goes on
        // without the animation.
        IAnimation* a = prototype(w, name);
        ASSERT_NE(nullptr, a) << name;
        manager->addAnimation(*a);
    }

    // Counts by walking the manager's list until it returns null for an index past the end.
    // Targets are compared by address, so an animation on a child does not count for its parent.
    unsigned runningOn(CWidget* w)
    {
        unsigned n = 0;
        for (unsigned i = 0; manager->getAnimation(i) != nullptr; ++i)
            n += manager->getAnimation(i)->getTarget() == w;
        return n;
    }

    // T has to be the type the value was stored with, since the store checks types. The value
    // starts as T{}, so a missing key reports a failure and returns a defined value.
    template <typename T> static T param(CWidget* w, const std::string& key)
    {
        T value{};
        EXPECT_TRUE(w->getDataStore().get<T>(key, value)) << key;
        return value;
    }

    // Compares the exact class, so a CButton does not pass as a CWidget, which a dynamic_cast
    // would allow. The null test comes first because typeid on a null pointer's target throws. The
    // final cast is static and relies on this check.
    template <typename W> static W* child(CWidget* parent, const std::string& name)
    {
        CWidget* w = parent->getWidget(name);
        EXPECT_NE(nullptr, w) << name;
        EXPECT_TRUE(w == nullptr || typeid(*w) == typeid(W)) << name << " is " << typeid(*w).name();
        return static_cast<W*>(w);
    }

    zvtest::TempHome home;
    // Holds the output of the latest build only; the next call of build() or buildFile() replaces
    // it, so it has to be checked before that.
    std::string log;
};

// Prints the geometry as "x,y wxh". Whole floats come out without decimals, so expected values
// read like "20,30 100x60".
std::string geom(CWidget* w)
{
    QVX::CRect g = w->getGeom();
    std::ostringstream out;
    out << g.x << "," << g.y << " " << g.w << "x" << g.h;
    return out.str();
}

// ---- the test screen, widget by widget ----

TEST_F(GuiFile, TheTestScreenBuildsEveryElementWithItsAttributes)
{
    writeScreen();
    // The counter is shared with the other tests that build a visor, so it is reset just before
    // the build being counted.
    st_visorCalls = 0;
    WidgetTreePtr root = buildFile("gui/gui_file_screen.xml");
    ASSERT_TRUE(root) << log;

    // The root: a void drops its sprite and keeps the default drag and flips.
    EXPECT_EQ(typeid(CWidget), typeid(*root));
    EXPECT_EQ("pantalla", root->getName());
    EXPECT_EQ(nullptr, root->getSprite());
    EXPECT_EQ("0,0 1280x1024", geom(root.get()));
    EXPECT_EQ(2u, root->getCursor());
    EXPECT_FALSE(root->isDraggable());
    EXPECT_FALSE(root->getFlipX());
    EXPECT_FALSE(root->getFlipY());
    // Parameters are stored untranslated; a later one of the same name wins; the
    // type is compared exactly ("Int" is text).
    EXPECT_EQ("$titulo", param<std::string>(root.get(), "titulo"));
    EXPECT_EQ(8, param<int>(root.get(), "num_level"));
    EXPECT_FLOAT_EQ(2.5f, param<float>(root.get(), "escala"));
    EXPECT_EQ("7", param<std::string>(root.get(), "texto"));
    EXPECT_EQ(Names{"entrada"}, root->getAnimNames());
    // Children that repeat a name, fail to load or are unknown are missing;
    // the registered kind is built by its handler.
    EXPECT_EQ((Names{"barra", "boton_jugar", "desplazable", "dolar", "fondo", "girado", "lineas", "lista", "parrafo",
                     "pieza", "pieza_movida", "pieza_oculta", "rejilla", "titulo", "visor"}),
              root->getNames());
    EXPECT_EQ(nullptr, root->getWidgetRecursive("oculto_en_desconocido"));
    // A missing included file is logged and left out; the tree around it is still built.
    EXPECT_NE(std::string::npos, log.find("CResourceLoader::Error cargando gui/no_existe.xml")) << log;
    EXPECT_EQ(1, st_visorCalls);
    CWidget* visor = child<CWidget>(root.get(), "visor");
    EXPECT_EQ("50,600 30x30", geom(visor));
    EXPECT_EQ(Names{"en_visor"}, visor->getNames());

    CWidget* fondo = child<CWidget>(root.get(), "fondo");
    EXPECT_EQ("20,30 100x60", geom(fondo));
    EXPECT_EQ(10, fondo->getZ());
    EXPECT_EQ(CWidget::EDM_STRETCH, fondo->getDrawMode());
    ASSERT_NE(nullptr, fondo->getSprite());
    // The sprite exists without an image, which is enough to hold the alpha checked next.
    EXPECT_EQ(nullptr, fondo->getSprite()->getImage());
    EXPECT_EQ(128, fondo->getSprite()->getAlpha());
    EXPECT_EQ(1u, fondo->getCursor());
    EXPECT_TRUE(fondo->getClipping());
    EXPECT_TRUE(fondo->isAlwaysActive());
    EXPECT_TRUE(fondo->getEventBubbling());
    EXPECT_TRUE(fondo->isVisible());
    EXPECT_TRUE(fondo->getFocus());
    ASSERT_EQ(Names{"marca"}, fondo->getNames());
    EXPECT_EQ("10,10 20x20", geom(fondo->getWidget("marca"))) << "the first of two children of one name";

    CWidget* girado = child<CWidget>(root.get(), "girado");
    EXPECT_FLOAT_EQ(12.5f, girado->getAngle());
    EXPECT_FLOAT_EQ(0.5f, girado->getScaleX());
    EXPECT_FLOAT_EQ(2.0f, girado->getScaleY());
    EXPECT_TRUE(girado->getFlipX());
    EXPECT_TRUE(girado->getFlipY());
    EXPECT_TRUE(girado->isDraggable());
    EXPECT_FALSE(girado->getFocus());
    EXPECT_FALSE(girado->isVisible());
    EXPECT_EQ(CWidget::EDM_XYREPEAT, girado->getDrawMode());
    EXPECT_EQ(3, girado->getZ());

    // A button keeps its own focus; its animation started when it was built.
    CButton* boton = child<CButton>(root.get(), "boton_jugar");
    EXPECT_TRUE(boton->getFocus());
    EXPECT_EQ(3, param<int>(boton, "num_level"));
    EXPECT_NE(nullptr, dynamic_cast<CAlphaAnim*>(prototype(boton, "brillo")));
    EXPECT_EQ(1u, runningOn(boton));
    // One animation on the button and one on the root make up the total of 2 checked next, which
    // leaves none for the other widgets.
    EXPECT_EQ(1u, runningOn(root.get()));
    EXPECT_EQ(2u, manager->getNumAnimations()) << "only widgets asking for it start theirs";

    CLabel* titulo = child<CLabel>(root.get(), "titulo");
    EXPECT_EQ("Título", titulo->getText());
    EXPECT_EQ("fuente", titulo->getFont());
    // SDL_Color names its fourth byte "unused"; the label keeps the fourth colour value there, 40
    // in this case.
    SDL_Color c = titulo->getColor();
    EXPECT_EQ((std::vector<int>{10, 20, 30, 40}), (std::vector<int>{c.r, c.g, c.b, c.unused}));
    EXPECT_EQ(CLabel::ELA_CENTER, titulo->getAlign());
    EXPECT_EQ(CLabel::ELV_BOTTOM, titulo->getVAlign());
    EXPECT_TRUE(titulo->isEditable());
    EXPECT_FLOAT_EQ(90.0f, titulo->getAngle());
    // Animation names are not sorted, "revelar" coming before "cuenta", whereas the lists of child
    // names expected in this test are alphabetical.
    EXPECT_EQ((Names{"revelar", "cuenta"}), titulo->getAnimNames());
    // A lone "$" is the empty key; unknown alignments and "True" are defaults.
    CLabel* dolar = child<CLabel>(root.get(), "dolar");
    EXPECT_EQ("(vacío)", dolar->getText());
    EXPECT_EQ(CLabel::ELA_LEFT, dolar->getAlign());
    EXPECT_EQ(CLabel::ELV_CENTER, dolar->getVAlign());
    EXPECT_FALSE(dolar->isEditable());

    CText* parrafo = child<CText>(root.get(), "parrafo");
    EXPECT_EQ("Hola mundo", parrafo->getText());
    EXPECT_EQ("fuente", parrafo->getFont());
    EXPECT_EQ(200, parrafo->getColor().r);
    EXPECT_NE(nullptr, parrafo->getSprite());

    // Kinds that build no child elements load their parameters only.
    CMultiLineLabel* lineas = child<CMultiLineLabel>(root.get(), "lineas");
    // The C++ literal stands for a single backslash. It stays in the text and separates the two
    // lines that are counted as child widgets below.
    EXPECT_EQ("uno\\dos", lineas->getText());
    EXPECT_EQ(CLabel::ELA_RIGHT, lineas->getAlign());
    EXPECT_EQ(9, lineas->getColor().g);
    EXPECT_EQ(2u, lineas->getNumWidgets()) << "its two lines";
    EXPECT_EQ(nullptr, lineas->getWidgetRecursive("ignorada"));
    EXPECT_TRUE(lineas->getAnimNames().empty());
    EXPECT_EQ("x", param<std::string>(lineas, "linea"));

    CProgressBar* barra = child<CProgressBar>(root.get(), "barra");
    EXPECT_FLOAT_EQ(50.0f, barra->getProgress());
    EXPECT_EQ(CProgressBar::OR_LEFT, barra->getOrientation());
    EXPECT_EQ(0u, barra->getNumWidgets());
    EXPECT_TRUE(barra->getAnimNames().empty());
    EXPECT_EQ(100, param<int>(barra, "maximo"));

    CGridWidget* rejilla = child<CGridWidget>(root.get(), "rejilla");
    EXPECT_EQ((std::vector<int>{2, 3, 5, 6, 50, 40}),
              (std::vector<int>{static_cast<int>(rejilla->getRows()), static_cast<int>(rejilla->getCols()),
                                rejilla->getXOffset(), rejilla->getYOffset(), rejilla->getXPadding(),
                                rejilla->getYPadding()}));
    EXPECT_FALSE(rejilla->isDraggable());
    EXPECT_EQ(0u, rejilla->getNumWidgets());
    EXPECT_EQ(2, param<int>(rejilla, "filas"));

    // A list box lays its children out once they are built.
    CListBox* lista = child<CListBox>(root.get(), "lista");
    EXPECT_EQ(CListBox::LB_HORIZONTAL, lista->getDirection());
    EXPECT_EQ((std::vector<int>{2, 3, 4}),
              (std::vector<int>{lista->getXOffset(), lista->getYOffset(), lista->getPadding()}));
    EXPECT_FALSE(lista->isDraggable());
    // The offsets 2 and 3 place the first child. The second starts after its width and the
    // padding: 2 + 10 + 4 = 16, at the same y of 3.
    EXPECT_EQ("2,3 10x10", geom(lista->getWidget("primero")));
    EXPECT_EQ("16,3 20x10", geom(lista->getWidget("segundo")));
    EXPECT_EQ("400,300 40x10", geom(lista));

    CScrollWidget* scroll = child<CScrollWidget>(root.get(), "desplazable");
    EXPECT_EQ(CScrollWidget::YBP_LEFT, scroll->getYBarPlacement());
    EXPECT_EQ(CScrollWidget::XBP_BOTTOM, scroll->getXBarPlacement());
    EXPECT_EQ(CScrollWidget::SM_BOTH, scroll->getScrollMode());
    EXPECT_EQ(4, scroll->getBarYOffset());
    // The scroll holds its four controls and the container as direct children; what is to be
    // scrolled, such as "dentro", sits one level lower in widget_cont.
    EXPECT_EQ((Names{"scroll_bg", "scroll_button_down", "scroll_button_up", "scroll_slider", "widget_cont"}),
              scroll->getNames());
    EXPECT_TRUE(scroll->getAnimNames().empty());
    EXPECT_FLOAT_EQ(0.5f, param<float>(scroll, "paso"));
    EXPECT_NE(nullptr, scroll->getWidget("widget_cont")->getWidget("dentro"));
    EXPECT_TRUE(scroll->getWidget("scroll_slider")->isDraggable()) << "set up by the scroll widget";

    // Included files: "name" unlocks x, y and frame; "visible" works without it.
    CWidget* oculta = child<CWidget>(root.get(), "pieza_oculta");
    EXPECT_EQ("900,30 20x20", geom(oculta));
    EXPECT_EQ(1u, oculta->getCurrentFrame());
    EXPECT_FALSE(oculta->isVisible());
    // The repeated "giro" appears once, and "nada" keeps its name although its kind is unknown.
    EXPECT_EQ((Names{"pasos", "serie", "vaiven", "giro", "zoom", "nada"}), oculta->getAnimNames());
    CWidget* movida = child<CWidget>(root.get(), "pieza_movida");
    // The inclusion replaces x with 900 and leaves y at the file's own 100, as seen in "pieza"
    // below, which keeps both values, 1000 and 100.
    EXPECT_EQ("900,100 20x20", geom(movida));
    EXPECT_EQ(0u, movida->getCurrentFrame());
    EXPECT_TRUE(movida->isVisible());
    CWidget* pieza = child<CWidget>(root.get(), "pieza");
    EXPECT_EQ("1000,100 20x20", geom(pieza));
    EXPECT_EQ(0u, pieza->getCurrentFrame());
    // The second "giro" of the included file is logged once per inclusion.
    const std::string duplicate =
        "CResourceLoader::Se ha intentado añadir la animación 'giro' al DataStore del widget 'pieza' \n";
    // Each search starts one character after the last hit, so the loop counts all occurrences. The
    // three inclusions all report 'pieza', the name inside the file, even where the including
    // element gives the widget another one.
    size_t found = 0;
    for (size_t at = log.find(duplicate); at != std::string::npos; at = log.find(duplicate, at + 1))
        ++found;
    EXPECT_EQ(3u, found) << log;

    // The same file builds an equal, independent tree again.
    WidgetTreePtr again = buildFile("gui/gui_file_screen.xml");
    // The first tree is still alive here, so the different addresses below prove that the two
    // builds share neither widgets nor prototypes.
    ASSERT_TRUE(again);
    EXPECT_EQ(root->getNames(), again->getNames());
    EXPECT_NE(root->getWidget("fondo"), again->getWidget("fondo"));
    EXPECT_NE(prototype(pieza, "giro"), prototype(again->getWidget("pieza"), "giro"));
}

// ---- declared animations ----

TEST_F(GuiFile, DeclaredAnimationsArePrototypesOfTheirKind)
{
    writeScreen();
    WidgetTreePtr root = buildFile("gui/gui_file_screen.xml");
    ASSERT_TRUE(root) << log;
    // The build has already started some animations; they are dropped so that the counts below
    // cover only what this test starts.
    manager->deleteAll();
    CWidget* pieza = root->getWidget("pieza");
    CLabel* titulo = static_cast<CLabel*>(root->getWidget("titulo"));
    CButton* boton = static_cast<CButton*>(root->getWidget("boton_jugar"));

    // "cycle" is exactly "true": TRUE runs once.
    start(root.get(), "entrada");
    manager->run(150);
    EXPECT_EQ(0u, runningOn(root.get()));

    // The low 8 bits of a1 = 300; a second start from a screen runs a second copy.
    boton->setAlpha(255);
    start(boton, "brillo");
    // 300 - 256 = 44, and it is set as soon as the animation is added, before any run().
    EXPECT_EQ(44, boton->getAlpha());
    start(boton, "brillo");
    EXPECT_EQ(2u, runningOn(boton));
    // The manager is cleared between these blocks, because an animation still running would go on
    // changing the widget that a later block reads.
    manager->deleteAll();

    // A sequence runs its steps in document order; an unknown step adds nothing.
    start(pieza, "serie");
    EXPECT_EQ(10, pieza->getAlpha());
    manager->run(100);
    EXPECT_EQ(30, pieza->getAlpha());
    manager->deleteAll();

    // Key frames end up sorted by time: frame 1 until 100, then frame 2.
    start(pieza, "pasos");
    EXPECT_EQ(1u, pieza->getCurrentFrame());
    // 150 is past the change at 100, so frame 2 is showing.
    manager->run(150);
    EXPECT_EQ(2u, pieza->getCurrentFrame());
    manager->deleteAll();

    // Lower-case "y" is the x axis: half a period moves x by twice the amplitude.
    const QVX::CRect before = pieza->getGeom();
    start(pieza, "vaiven");
    manager->run(200);
    EXPECT_FLOAT_EQ(before.x - 5, pieza->getGeom().x);
    EXPECT_FLOAT_EQ(before.y, pieza->getGeom().y);
    manager->deleteAll();
    // Puts the widget back where it stood before the swing, so that the later blocks find it at
    // the position from the file.
    pieza->setPosicion(before.x, before.y);

    // Reals truncated toward zero: from 10 to -20 degrees in 100 ms.
    start(pieza, "giro");
    EXPECT_FLOAT_EQ(10.0f, pieza->getSprite()->getRotation());
    manager->run(50);
    // Half of the time covers half of the 30 degrees: 10 - 15 = -5.
    EXPECT_FLOAT_EQ(-5.0f, pieza->getSprite()->getRotation());
    manager->deleteAll();

    EXPECT_NE(nullptr, dynamic_cast<CZoomAnim*>(prototype(pieza, "zoom")));
    // An unknown kind declares its name with no prototype.
    EXPECT_EQ(nullptr, prototype(pieza, "nada"));
    // Starts the prototypes of this widget together. It declares six names, but "nada" has no
    // prototype, so five animations run.
    pieza->enableAnimations();
    EXPECT_EQ(5u, manager->getNumAnimations());
    manager->deleteAll();

    // Text kinds work on the label they were declared on.
    start(titulo, "revelar");
    // At the start no letter is revealed, and the label then holds one space rather than an empty
    // text.
    EXPECT_EQ(" ", titulo->getText());
    manager->deleteAll();
    start(titulo, "cuenta");
    // The counter replaces the whole text as soon as it is added, including the space left by
    // "revelar", and has gone from 3 to 9 after 600 ms.
    EXPECT_EQ("Nivel 3", titulo->getText());
    manager->run(600);
    EXPECT_EQ("Nivel 9", titulo->getText());
}

TEST_F(GuiFile, ALabelAnimationOnAnotherKindEndsAtOnce)
{
    // A void is built as a plain CWidget, so the label animation finds no label to work on. Its
    // time is 10 and the test runs 1, so it is gone well before its time is up.
    WidgetTreePtr root = build("<void name='v' w='1' h='1'><anim name='a' type='label' time='10'/></void>");
    start(root.get(), "a");
    manager->run(1);
    EXPECT_EQ(0u, manager->getNumAnimations());
}

// ---- failures ----

const char* SPRITE = "<file-framesprite src='imagenes/rojo.xml'/>";

// The scroll always gets a sprite of its own, so the parts passed in are what differs between the
// cases. Its name 's' is the one quoted in the expected messages.
std::string scrollWith(const std::string& parts)
{
    return "<scroll name='s' w='10' h='10'>" + std::string(SPRITE) + parts + "</scroll>";
}

// These five are the complete parts of a scroll, each of them valid by itself. The buttons and the
// slider carry a sprite because a button or widget without one fails the build; the two voids need
// none.
const std::string UP = "<button name='scroll_button_up' w='1' h='1'>" + std::string(SPRITE) + "</button>";
const std::string DOWN = "<button name='scroll_button_down' w='1' h='1'>" + std::string(SPRITE) + "</button>";
const std::string CONT = "<void name='widget_cont' w='1' h='1'/>";
const std::string BG = "<void name='scroll_bg' w='1' h='1'/>";
const std::string SLIDER = "<widget name='scroll_slider' w='1' h='1'>" + std::string(SPRITE) + "</widget>";

// Each case breaks one rule and expects the exception of the whole build, not just a missing
// widget. The messages are compared in full, down to double spaces and the final newline, so a
// change of wording in the loader has to be made here too.
TEST_F(GuiFile, BrokenElementsFailTheWholeBuildWithTheirMessages)
{
    const std::string attr = "-13 CResourceLoader::queryAttribute Atributo ";
    // Where several things are missing, the first one checked is reported. A scroll with only the
    // up button and the container also lacks its background and slider, yet the message names the
    // down button, because the order is up, down, container, background, slider.
    struct {
        std::string xml;
        std::string expected;
    } cases[] = {
        {"<widget name='w' w='1' h='1'/>", "-13 XMLWidget: Hace falta un sprite en el widget w\n"},
        {"<button name='b' w='1' h='1'/>", "-13 XMLWidget: Hace falta un sprite en el button b\n"},
        {"<progressbar name='p' w='1' h='1'/>", "-13 XMLWidget: Hace falta un sprite en el progressbar p\n"},
        {"<label name='l' w='1' h='1' font='f'>" + std::string(SPRITE) + "</label>",
         "-13 XMLWidget: Falta parametro text en el label  l\n"},
        {"<label name='l' w='1' h='1' text='t'/>", "-13 XMLWidget: Falta parametro font en el label  l\n"},
        {"<text name='t' w='1' h='1' font='f'>" + std::string(SPRITE) + "</text>",
         "-13 XMLWidget: Falta parametro text en el text  t\n"},
        {"<text name='t' w='1' h='1' text='x'>" + std::string(SPRITE) + "</text>",
         "-13 XMLWidget: Falta parametro font en el label  t\n"},
        {"<multilabel name='m' w='1' h='1' font='f'/>", "-13 XMLWidget: Falta parametro text en el multilabel  m\n"},
        {"<multilabel name='m' w='1' h='1' text='x'>" + std::string(SPRITE) + "</multilabel>",
         "-13 XMLWidget: Falta parametro font en el multilabel  m\n"},
        {"<file-widget name='f'/>", "-13 XMLWidget: Falta el parámetro 'src' del file-widget\n"},
        // Common attributes fail with the builder's kind word.
        {"<scroll w='1' h='1'/>", "-13 XMLWidget: Intento de crear  scroller sin nombre\n"},
        {"<void name='v' h='1'/>", "-13 XMLWidget: Falta el parametro w en el void v\n"},
        // The five parts of a scroll, checked in order before any is built.
        {scrollWith(""), "-13 CResourceLoader::Scroller(s) falta un boton con nombre 'scroll_button_up' \n"},
        {scrollWith("<widget name='scroll_button_up' w='1' h='1'/>" + DOWN),
         "-13 CResourceLoader::Scroller(s) falta un boton con nombre 'scroll_button_up' \n"},
        {scrollWith(UP + CONT), "-13 CResourceLoader::Scroller(s) falta un boton con nombre 'scroll_button_down' \n"},
        {scrollWith(UP + DOWN + BG + SLIDER),
         "-13 CResourceLoader::Scroller(s) falta un widget con nombre 'widget_cont' \n"},
        {scrollWith(UP + DOWN + CONT + SLIDER),
         "-13 CResourceLoader::Scroller(s) falta un widget con nombre 'scroll_bg' \n"},
        {scrollWith(UP + DOWN + CONT + BG),
         "-13 CResourceLoader::Scroller(s) falta un widget con nombre 'scroll_slider' \n"},
        {scrollWith(UP + DOWN + "<nada name='widget_cont'/>" + BG + SLIDER),
         "-13 CResourceLoader::Scroller(s) Error leyendo el widget_con' \n"},
        {scrollWith(UP + DOWN + CONT + BG + "<nada name='scroll_slider'/>"),
         "-13 CResourceLoader::Scroller(s) Error leyendo el slider \n"},
        // A background of an unknown kind is reported by the scroll widget itself.
        {scrollWith(UP + DOWN + CONT + "<nada name='scroll_bg'/>" + SLIDER),
         "-13 CScrollWidget::setupWidgets Could not find scrollbg \n"},
        // Parameters.
        {"<void name='v' w='1' h='1'><param value='1'/></void>", attr + "name obligatorio en el elemento param \n"},
        {"<void name='v' w='1' h='1'><param name='p'/></void>", attr + "value obligatorio en el elemento param \n"},
        {"<void name='v' w='1' h='1'><param name='p' type='float' value='uno'/></void>",
         attr + "flotante value obligatorio en el elemento param \n"},
        {"<void name='v' w='1' h='1'><param name='p' type='int'/></void>",
         attr + "entero value obligatorio en el elemento param \n"},
        // Animations.
        {"<void name='v' w='1' h='1'><anim type='alpha'/></void>",
         "-13 XMLWidget: Falta el parámetro 'name' de la animacion\n"},
        {"<void name='v' w='1' h='1'><anim name='a'/></void>",
         "-13 XMLWidget: Falta el parámetro 'type' de la animacion\n"},
        {"<void name='v' w='1' h='1'><anim name='a' type='seq'><anim type='alpha'/><anim name='x'/></anim></void>",
         "-13 XMLWidget: Falta el parámetro 'type' de la animacion\n"},
        {"<void name='v' w='1' h='1'><anim name='a' type='keyframe'><frame/></anim></void>",
         "-13 XMLWidget: Falta el parámetro 'type=frame' de la animacion 'keyframe'\n"},
        {"<void name='v' w='1' h='1'><anim name='a' type='seq'><anim type='keyframe'>"
         "<frame type='frame'/><frame type='Frame'/></anim></anim></void>",
         "-13 XMLWidget: Falta el parámetro 'type=frame' de la animacion 'keyframe'\n"},
        // A failure deep in the tree, after siblings with sprites and running
        // animations were built, leaves nothing behind.
        {"<void name='v' w='1' h='1'><widget name='a' w='1' h='1' animation='true'>" + std::string(SPRITE) +
             "<anim name='x' type='alpha'/></widget><listbox name='l' w='1' h='1' xoffset='0' yoffset='0'"
             " padding='0'><button name='b' w='1' h='1'>" +
             SPRITE + "</button><label name='bad' w='1' h='1' font='f'/></listbox></void>",
         "-13 XMLWidget: Falta parametro text en el label  bad\n"},
    };
    for (const auto& c : cases) {
        // A case that builds after all fails here too, since thrownException then returns "no
        // exception" instead of a message.
        EXPECT_EQ(c.expected, thrownException([&] { build(c.xml); })) << c.xml;
        // Some cases have started animations before they fail. None may remain, since their target
        // widgets are destroyed with the partial tree.
        EXPECT_EQ(0u, manager->getNumAnimations()) << c.xml;
    }

    // An animation named like a parameter fails the data store's type check.
    const std::string typeError = thrownException(
        [&] { build("<void name='v' w='1' h='1'><param name='a' value='1'/><anim name='a' type='alpha'/></void>"); });
    // Finding the text at position 0 checks just the start of the message; what follows the key is
    // left open.
    EXPECT_EQ(0u, typeError.find("-1 CDataStore::get: Invalid type for key a")) << typeError;
}

// Unlike the errors of the test above, a missing or unusable layout attribute here prints a line
// and drops the one element, while the build goes on without an exception.
TEST_F(GuiFile, GridAndListBoxAttributeErrorsArePrintedAndTheRestBuilds)
{
    const std::string grid = "name='g' w='1' h='1'";
    const std::string list = "name='l' w='1' h='1'";
    // The printed text is compared exactly. It says x_offset and y_offset where the attributes in
    // the XML are called xoffset and yoffset.
    struct {
        std::string element;
        std::string printed;
    } cases[] = {
        {"<grid " + grid + " yoffset='0' xpadding='0' ypadding='0' rows='1' cols='1'/>",
         "XMLWidget: Falta parametro x_offset en el grid g\n"},
        {"<grid " + grid + " xoffset='0' xpadding='0' ypadding='0' rows='1' cols='1'/>",
         "XMLWidget: Falta parametro y_offset en el grid g\n"},
        {"<grid " + grid + " xoffset='0' yoffset='0' xpadding='a' ypadding='0' rows='1' cols='1'/>",
         "XMLWidget: Falta parametro xpadding en el grid g\n"},
        {"<grid " + grid + " xoffset='0' yoffset='0' xpadding='0' rows='1' cols='1'/>",
         "XMLWidget: Falta parametro ypadding en el grid g\n"},
        {"<grid " + grid + " xoffset='0' yoffset='0' xpadding='0' ypadding='0' cols='1'/>",
         "XMLWidget: Falta parametro rows en el grid g\n"},
        {"<grid " + grid + " xoffset='0' yoffset='0' xpadding='0' ypadding='0' rows='1'>" + SPRITE + "</grid>",
         "XMLWidget: Falta parametro cols en el grid g\n"},
        // The first failing attribute in order is the one printed.
        {"<grid " + grid + " rows='1'/>", "XMLWidget: Falta parametro x_offset en el grid g\n"},
        // Counts a cell table cannot hold count as missing.
        {"<grid " + grid + " xoffset='0' yoffset='0' xpadding='0' ypadding='0' rows='-1' cols='1'/>",
         "XMLWidget: Falta parametro rows en el grid g\n"},
        {"<grid " + grid + " xoffset='0' yoffset='0' xpadding='0' ypadding='0' rows='1' cols='100000000'/>",
         "XMLWidget: Falta parametro cols en el grid g\n"},
        {"<listbox " + list + " yoffset='0' padding='0'>" + SPRITE + "</listbox>",
         "XMLWidget: Falta parametro x_offset en el listbox l\n"},
        {"<listbox " + list + " xoffset='0' padding='0'/>", "XMLWidget: Falta parametro y_offset en el listbox l\n"},
        {"<listbox " + list + " xoffset='0' yoffset='0' padding='x'/>",
         "XMLWidget: Falta parametro padding en el listbox l\n"},
    };
    for (const auto& c : cases) {
        // The element is wrapped in a void and followed by a good sibling, so that an element left
        // out can be told from a build that stopped there.
        WidgetTreePtr root =
            build("<void name='r' w='9' h='9'>" + c.element + "<void name='despues' w='1' h='1'/></void>");
        ASSERT_TRUE(root) << c.element;
        // The whole log has to be this one line, so an element with several missing attributes
        // must stop at the first and print nothing more.
        EXPECT_EQ(c.printed, log) << c.element;
        EXPECT_EQ(Names{"despues"}, root->getNames()) << c.element;
    }
    // As the root, nothing is built.
    EXPECT_FALSE(build(cases[0].element));
    // The message is the same as for a nested element. The difference is that there is no parent
    // left to return, so the result is empty.
    EXPECT_EQ(cases[0].printed, log);
}

// ---- element kinds ----

int st_shadowCalls = 0;
// Stands in for a handler registered under a built-in name. It builds nothing and counts its
// calls, so any dispatch to it would show both in the counter and as a missing label.
CWidget* shadowHandler(std::string, TiXmlElement*)
{
    ++st_shadowCalls;
    return nullptr;
}

TEST_F(GuiFile, RegisteredKindsAndTheirNames)
{
    // A name can be registered once.
    if (CResourceLoader::st_elementHandlers.count("label") == 0)
        CResourceLoader::registerElementHandler("label", shadowHandler);
    // SetUpTestSuite has already registered "visor", so this is the second attempt and must throw.
    EXPECT_EQ("-13 CResourceLoader::registerElementHandler: El manejador para visor ya estaba registrado\n",
              thrownException([] { CResourceLoader::registerElementHandler("visor", buildVisor); }));
    // The refused registration leaves the first handler in place.
    EXPECT_EQ(buildVisor, CResourceLoader::st_elementHandlers["visor"]);

    // A built-in name is never dispatched to a handler.
    st_shadowCalls = 0;
    // The handler for "label" is in the table at this point, and the loader's own label builder
    // must still be chosen.
    WidgetTreePtr label = build("<label name='l' w='1' h='1' text='t' font='f'/>");
    EXPECT_NE(nullptr, dynamic_cast<CLabel*>(label.get()));
    EXPECT_EQ(0, st_shadowCalls);

    // A registered root builds through its handler; an unknown one is nothing.
    WidgetTreePtr visor = build("<visor name='mundo' w='5' h='5'><void name='hijo' w='1' h='1'/></visor>");
    ASSERT_TRUE(visor);
    EXPECT_EQ("mundo", visor->getName());
    EXPECT_EQ(Names{"hijo"}, visor->getNames());
    EXPECT_FALSE(build("<worldview name='w' w='1' h='1'/>"));
    // Belongs to the "worldview" build just above: an unknown root gives no tree and no message
    // either.
    EXPECT_EQ("", log);
    // Names are compared exactly.
    EXPECT_FALSE(build("<Widget name='w' w='1' h='1'/>"));
}

TEST_F(GuiFile, FilesThatIncludeThemselvesAreRefusedOnceNested)
{
    // The inclusion comes before the sibling "after", which shows that refusing the one does not
    // stop the other.
    home.write("gui/self.xml", "<void name='self' w='1' h='1'><file-widget src='gui/self.xml' name='again'/>"
                               "<void name='after' w='1' h='1'/></void>");
    // Includes b without a name, so the child keeps the name from its own file, "b". The inclusion
    // in b.xml does give one, so there the child is called "a_again".
    home.write("gui/a.xml", "<void name='a' w='1' h='1'><file-widget src='gui/b.xml'/></void>");
    home.write("gui/b.xml", "<void name='b' w='1' h='1'><file-widget src='gui/a.xml' name='a_again'/></void>");
    // The two inclusions need different names, because a child that repeats a sibling's name is
    // left out.
    home.write("gui/twice.xml", "<void name='t' w='1' h='1'><file-widget src='gui/leaf.xml' name='one'/>"
                                "<file-widget src='gui/leaf.xml' name='two'/></void>");
    home.write("gui/leaf.xml", "<void name='leaf' w='1' h='1'/>");

    WidgetTreePtr self = buildFile("gui/self.xml");
    ASSERT_TRUE(self);
    EXPECT_EQ(Names{"after"}, self->getNames());
    // Printed once: the file is built once, and the first attempt to include it again is refused
    // before another level is opened.
    EXPECT_EQ("XMLWidget: El file-widget gui/self.xml se incluye a si mismo\n", log);

    WidgetTreePtr a = buildFile("gui/a.xml");
    ASSERT_TRUE(a);
    ASSERT_EQ(Names{"b"}, a->getNames());
    // The chain is a, b and then a again. The third step is refused, so b is built but stays
    // empty.
    EXPECT_EQ(0u, a->getWidget("b")->getNumWidgets());
    EXPECT_EQ("XMLWidget: El file-widget gui/a.xml se incluye a si mismo\n", log);
    // The cycle is broken where it closes, whichever file starts it.
    WidgetTreePtr b = buildFile("gui/b.xml");
    ASSERT_TRUE(b);
    // Starting from b, the file a is allowed as "a_again" and the refusal falls on b inside it,
    // one step later than the name might suggest.
    EXPECT_EQ(Names{"a_again"}, b->getNames());

    // Including one file twice side by side is no cycle.
    WidgetTreePtr twice = buildFile("gui/twice.xml");
    ASSERT_TRUE(twice);
    EXPECT_EQ((Names{"one", "two"}), twice->getNames());
    EXPECT_EQ("", log);

    // A failed build leaves no file marked as being built.
    home.write("gui/fails.xml", "<void name='f' w='1' h='1'><widget name='w' w='1' h='1'/></void>");
    // The second pass is the real check: if the failed first build had left the file marked, this
    // one would be refused as an inclusion of itself and would not give the same exception.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ("-13 XMLWidget: Hace falta un sprite en el widget w\n",
                  thrownException([&] { buildFile("gui/fails.xml"); }));
}

TEST_F(GuiFile, FilesAndDocumentsWithoutARootBuildNothing)
{
    // A file that cannot be loaded gives an empty tree and a line in the log, not an exception.
    EXPECT_FALSE(buildFile("gui/none.xml"));
    EXPECT_EQ(0u, log.find("CResourceLoader::Error cargando gui/none.xml")) << log;

    // The document is built by hand with nodes but no element. LinkEndChild takes ownership of the
    // new nodes, so the document deletes them.
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    document.LinkEndChild(new TiXmlComment("only a comment"));
    // Captured directly, since this call goes to the loader without the fixture's helpers; the
    // capture is ended below, before buildFile() starts its own.
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, CResourceLoader::createGUIFromXML("", &document));
    EXPECT_EQ("XMLWidgets: No se encontró un elemento widget raiz !\n", testing::internal::GetCapturedStderr());
    // The cast picks the overload that takes a document, and a null document gives null just as
    // one without a root does.
    EXPECT_EQ(nullptr, CResourceLoader::createGUIFromXML("", static_cast<TiXmlDocument*>(nullptr)));

    // The first element is the root, after declarations and comments.
    home.write("gui/two.xml", "<?xml version='1.0'?><!-- c --><void name='first' w='1' h='1'/>");
    WidgetTreePtr first = buildFile("gui/two.xml");
    ASSERT_TRUE(first);
    EXPECT_EQ("first", first->getName());
}

TEST_F(GuiFile, WithoutAnOpenGLContextNoFileBuildsATree)
{
    home.write("gui/plain.xml", "<void name='plain' w='1' h='1'/>");
    // A static flag that later tests share, so it is switched back straight after the one build
    // that needs it.
    CScreen::st_noGLContext = true;
    WidgetTreePtr skipped = buildFile("gui/plain.xml");
    CScreen::st_noGLContext = false;
    EXPECT_FALSE(skipped);
    EXPECT_EQ("", log) << "nothing is read";
    // The same file builds once the flag is off, so the flag alone caused the empty result and the
    // skipped attempt left nothing behind.
    EXPECT_TRUE(buildFile("gui/plain.xml"));
}

TEST_F(GuiFile, DeepTreesBuildAndFailWithoutExhaustingTheStack)
{
    std::string deep;
    // One below the limit, so that the extra widget at the bottom of the second build brings the
    // nesting to exactly MAX_NESTING elements.
    const int levels = CResourceLoader::MAX_NESTING - 1;
    for (int i = 0; i < levels; ++i)
        deep += "<void name='v' w='1' h='1'>";
    std::string tail;
    for (int i = 0; i < levels; ++i)
        tail += "</void>";
    // All elements can share the name 'v', because each is the single child of its parent and
    // repeated names matter among siblings.
    WidgetTreePtr tree = build(deep + tail);
    ASSERT_TRUE(tree);
    // The message is that of the widget without a sprite, so the failure comes from the deepest
    // element and not from the nesting limit. The exception then has to pass through all the
    // levels above, freeing the widgets already built.
    EXPECT_EQ("-13 XMLWidget: Hace falta un sprite en el widget w\n",
              thrownException([&] { build(deep + "<widget name='w' w='1' h='1'/>" + tail); }));
}

} // namespace
