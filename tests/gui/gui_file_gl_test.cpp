/*
 * Builds widget trees from XML files inside a GL window and checks the real result: pixels read
 * back after drawing, and the images that the sprites end up with. Before each test the fixture
 * fills a temporary home with generated PNGs, sprite files that name them and two screen files
 * from the source tree, and the tests load these by relative path. Animations go through the
 * shared CAnimManagerNG instance, whose time the tests advance with run(). The last test separates
 * loading failures that are collected in a BrokenImages list from those that throw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <tinyxml.h>

#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/label.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "media/frame_sprite.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/gui_gl_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"
#include "tests/support/thrown_text.h"

using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

std::string sourceFile(const std::string& relative)
{
    return zvtest::readFile(zvtest::sourcePath(relative));
}

// The test screen with real images: 10 x 10 squares in red, blue and green,
// a 100 x 20 green bar, and a button sheet of three 20 x 20 frames (green,
// yellow, blue).
class GuiFileGL : public zvtest::GuiGLTest
{
protected:
    // The base class sets up first, then the files are written, so a test body can load the screen
    // straight away.
    void SetUp() override
    {
        zvtest::GuiGLTest::SetUp();
        const struct {
            const char* name;
            Rgba colour;
        } squares[] = {{"rojo", zvtest::RED}, {"azul", zvtest::BLUE}, {"verde", zvtest::GREEN}};
        for (const auto& s : squares) {
            home.write(std::string("imagenes/") + s.name + ".png", zvtest::pngBytes(10, 10, s.colour));
            home.write(std::string("imagenes/") + s.name + ".xml",
                       std::string("<framesprite img='imagenes/") + s.name + ".png'/>");
        }
        home.write("imagenes/barra.png", zvtest::pngBytes(100, 20, zvtest::GREEN));
        home.write("imagenes/barra.xml", "<framesprite img='imagenes/barra.png'/>");
        // The lambda gives the colour for each pixel: x 0..19 is green, 20..39 yellow and 40..59
        // blue. The sprite file below cuts its frames at x 0, 20 and 40, so frame and colour must
        // change together.
        home.write("imagenes/boton.png", zvtest::pngBytes(60, 20, [](int x, int) {
                       return x < 20 ? zvtest::GREEN : x < 40 ? zvtest::YELLOW : zvtest::BLUE;
                   }));
        home.write("imagenes/boton.xml", "<framesprite img='imagenes/boton.png'><frame x='0' y='0' w='20' h='20'/>"
                                         "<frame x='20' y='0' w='20' h='20'/><frame x='40' y='0' w='20' h='20'/>"
                                         "</framesprite>");
        home.write("gui/gui_file_screen.xml", sourceFile("tests/gui/fixtures/gui_file_screen.xml"));
        home.write("gui/gui_file_piece.xml", sourceFile("tests/gui/fixtures/gui_file_piece.xml"));
    }

    // The bounding box (x0, y0, x1, y1) of the pixels in a window area that
    // are darker than white; x0 > x1 when there is none.
    static std::vector<int> inkBox(int x, int y, int w, int h)
    {
        glFinish();
        std::vector<GLubyte> pixels(static_cast<size_t>(w) * h * 4);
        // GL counts window rows from the bottom, so the area's top y becomes HEIGHT - y - h and
        // the first row read is the lowest one.
        glReadPixels(x, GLWindow::HEIGHT - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The box starts inside out, so the first dark pixel replaces all four sides, and without
        // one x0 = x + w stays above x1 = x - 1.
        std::vector<int> box = {x + w, y + h, x - 1, y - 1};
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const GLubyte* p = &pixels[(static_cast<size_t>(row) * w + col) * 4];
                // The darkest channel decides, so coloured text counts as ink too, while a pale
                // smoothed edge with all three channels above 128 is skipped.
                if (std::min({p[0], p[1], p[2]}) > 128)
                    continue;
                // Turns the bottom-up row back into a window y: with y = 150 and h = 450, row 0 is
                // 599 and row 449 is 150.
                const int px = x + col, py = y + h - 1 - row;
                box = {std::min(box[0], px), std::min(box[1], py), std::max(box[2], px), std::max(box[3], py)};
            }
        }
        return box;
    }

    // Must stay above the font, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    zvtest::TempHome home;
    zvtest::TestFont font{home, "fuente", 24};
};

TEST_F(GuiFileGL, TheTestScreenDrawsItsWidgets)
{
    ASSERT_TRUE(font.ok());
    WidgetTreePtr root(CResourceLoader::createGUIFromXML("", "gui/gui_file_screen.xml"));
    ASSERT_TRUE(root);
    // Let the started animations end ("brillo" leaves the button opaque).
    CAnimManagerNG::getInstance()->run(5000);
    GLWindow::clear();
    root->draw();

    // Red at alpha 128 over the white background leaves 255 - 128 = 127 in green and blue, hence
    // {255, 127, 127}.
    const struct {
        int x, y;
        Rgba colour;
        const char* what;
    } probes[] = {
        {25, 35, {255, 127, 127, 255}, "red square stretched over the widget at alpha 128"},
        {35, 45, zvtest::BLUE, "its child, at the parent's position plus its own"},
        {90, 50, {255, 127, 127, 255}, "a second child of the same name is not drawn"},
        {210, 40, zvtest::GREEN, "the button's first frame, opaque once its fade ended"},
        {40, 210, zvtest::WHITE, "a bar growing left at 50% hides its left half"},
        {110, 210, zvtest::GREEN, "and shows its right half"},
        {720, 710, zvtest::WHITE, "a hidden widget"},
        {405, 306, zvtest::BLUE, "the list box's first child"},
        {420, 306, zvtest::GREEN, "and its second, laid out after it"},
        {905, 35, zvtest::WHITE, "an included file made invisible"},
        {905, 105, zvtest::GREEN, "an included file moved by x only"},
        {1005, 105, zvtest::GREEN, "an included file without a name stays where its file puts it"},
    };
    for (const auto& p : probes) {
        EXPECT_TRUE(zvtest::near(p.colour, GLWindow::readPixel(p.x, p.y), 3))
            << p.what << " at " << p.x << "," << p.y << ": " << GLWindow::readPixel(p.x, p.y);
    }

    // The label at (1100, 400), 150 x 40, turned by 90 degrees once: its text
    // runs upwards from the widget's origin, in x 1100..1140 and y 250..400.
    CLabel* titulo = dynamic_cast<CLabel*>(root->getWidget("titulo"));
    // The cast gives null both for a missing widget and for one of another kind, so one check
    // covers the two.
    ASSERT_NE(nullptr, titulo);
    ASSERT_NE(nullptr, titulo->getSprite());
    // The sprite's own rotation stays at 0, so the 90 degrees are held by the widget alone and are
    // not added a second time.
    EXPECT_FLOAT_EQ(0.0f, titulo->getSprite()->getRotation());
    // The area, x 900..1278 and y 150..599, is much larger than the place expected for the text,
    // so that misplaced text is found and fails the limits below. It starts under the included
    // pieces, which end at y 120.
    const std::vector<int> ink = inkBox(900, 150, 379, 450);
    ASSERT_LE(ink[0], ink[2]) << "no text drawn";
    EXPECT_GE(ink[0], 1100);
    EXPECT_LE(ink[2], 1141);
    EXPECT_GE(ink[1], 250);
    EXPECT_LE(ink[3], 401);
    EXPECT_GT(ink[3] - ink[1], ink[2] - ink[0]) << "the text runs vertically";
}

TEST_F(GuiFileGL, AZoomResizesTheImageFromTruncatedSizes)
{
    WidgetTreePtr root(CResourceLoader::createGUIFromXML("", "gui/gui_file_piece.xml"));
    ASSERT_TRUE(root);
    IAnimation* zoom = nullptr;
    ASSERT_TRUE(root->getDataStore().get<IAnimation*>("zoom", zoom));
    ASSERT_NE(nullptr, zoom);
    COGLImage* image = root->getSprite()->getImage();
    ASSERT_NE(nullptr, image);

    // Adding the animation applies its starting size at once, before any time has run.
    CAnimManagerNG::getInstance()->addAnimation(*zoom);
    EXPECT_FLOAT_EQ(20.0f, image->getWidth()) << "w1 20.9";
    EXPECT_FLOAT_EQ(20.0f, image->getHeight());
    CAnimManagerNG::getInstance()->run(50);
    // Truncation goes toward zero, so -1.9 gives -1 where rounding down would give -2. The
    // duration is cut from 50.5 to 50 as well, so run(50) reaches the end value.
    EXPECT_FLOAT_EQ(-1.0f, image->getWidth()) << "w2 -1.9, after 50 of 50.5 ms";
    EXPECT_FLOAT_EQ(10.0f, image->getHeight());
}

} // namespace

namespace
{

// A registered kind that builds a file of its own, as an element handler may.
CWidget* buildIncluded(std::string dir, TiXmlElement* element)
{
    // This call passes no BrokenImages list, so an image that does not load inside the file
    // throws, even when the outer tree is collecting.
    return CResourceLoader::createGUIFromXML(dir, element->Attribute("src"));
}

} // namespace

// A tree built with its broken images collected builds a widget whose image
// does not load without it, the reason kept, also in a file the tree
// includes. Every other failure of a sprite (no image named, a sprite file
// that does not parse) fails the build as ever, and a file that a
// registered kind builds itself is built as that kind decides: without
// collecting.
TEST_F(GuiFileGL, OnlyImagesThatDoNotLoadAreLeftOutAndCollected)
{
    // rota.png exists but cannot be loaded as an image. mala.xml names a good image and lacks the
    // end of its tag, so its failure comes from parsing alone.
    home.write("imagenes/rota.png", zvtest::cutPng(zvtest::pngBytes(10, 10, zvtest::RED)));
    home.write("imagenes/rota.xml", "<framesprite img='imagenes/rota.png'/>");
    home.write("imagenes/mala.xml", "<framesprite img='imagenes/rojo.png'");
    home.write("rota.xml", "<widget name='r' w='10' h='10'><framesprite img='imagenes/rota.png'/></widget>");
    if (CResourceLoader::st_elementHandlers.count("zvtest_included") == 0)
        CResourceLoader::registerElementHandler("zvtest_included", buildIncluded);
    // The same text serves twice: as the collected reason, and after "-13 " as the start of the
    // thrown message.
    const std::string notLoaded = "COGLImage:: Could not load image imagenes/rota.png \n";
    const struct {
        const char* name;
        std::string child;
        std::string thrown; // its start
    } cases[] = {
        {"an image that does not load",
         "<widget name='b' w='10' h='10'><framesprite img='imagenes/rota.png'/></widget>", "no exception"},
        {"in a sprite file", "<widget name='b' w='10' h='10'><file-framesprite src='imagenes/rota.xml'/></widget>",
         "no exception"},
        {"in an included file", "<file-widget name='b' src='rota.xml'/>", "no exception"},
        {"no image named", "<widget name='b' w='10' h='10'><framesprite/></widget>",
         "-13 CFrameSprite::XMLAttribFrameSprite Could not find 'img' property\n"},
        {"a sprite file that does not parse",
         "<widget name='b' w='10' h='10'><file-framesprite src='imagenes/mala.xml'/></widget>",
         "-1 CFrameSprite::cargaXML Error cargando XML"},
        {"in a file a registered kind builds", "<zvtest_included name='b' src='rota.xml'/>", "-13 " + notLoaded},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file name per case keeps one case from loading the tree of another.
        const std::string file = "arbol" + std::to_string(i++) + ".xml";
        // The sound widget 'a' stands before the child under test, to show that a sibling keeps
        // its image.
        home.write(file, "<void name='raiz' w='100' h='100'><widget name='a' w='10' h='10'>"
                         "<framesprite img='imagenes/rojo.png'/></widget>" +
                             c.child + "</void>");
        CResourceLoader::BrokenImages broken;
        WidgetTreePtr root;
        const std::string thrown =
            zvtest::thrownException([&] { root.reset(CResourceLoader::createGUIFromXML("", file, broken)); });
        // Compared over the length of the expected text, because a parse error goes on with
        // details that are not fixed here.
        EXPECT_EQ(c.thrown, thrown.substr(0, c.thrown.size()));
        // A build that throws assigns no tree, so the checks on widgets below do not apply to it.
        if (c.thrown != "no exception") {
            EXPECT_TRUE(broken.empty());
            continue;
        }
        ASSERT_TRUE(root);
        EXPECT_EQ(CResourceLoader::BrokenImages{notLoaded}, broken);
        EXPECT_NE(nullptr, root->getWidget("a")->getSprite()->getImage());
        CWidget* b = root->getWidget("b");
        ASSERT_TRUE(b != nullptr && b->getSprite() != nullptr);
        // Only the image is missing: the widget and its sprite are still built.
        EXPECT_EQ(nullptr, b->getSprite()->getImage());
    }
}
