/*
 * Loads sprites from images and XML written to a temporary home, then checks their frames,
 * transparency, raw pixels, error messages and what they draw. A sprite takes its image through a
 * shared cache or, if the XML says so, outside it; frames are rectangles in that image, and
 * drawing is judged by reading pixels back from the window. The files have to exist before a
 * sprite is loaded, and the cache is emptied after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <tinyxml.h>

#include "media/frame_sprite.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "platform/kscommon/exception.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

using QVX::CRect;
using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

// A 60 x 20 sheet of three 20 x 20 frames: red, green, blue; the blue frame
// has a transparent top-left pixel.
Rgba sheetPixel(int x, int y)
{
    if (x < 20)
        return zvtest::RED;
    if (x < 40)
        return zvtest::GREEN;
    // The clear pixel is at (40, 0) in the sheet, which is (0, 0) in the third frame; the
    // transparency and pixel tests rely on it.
    return (x == 40 && y == 0) ? zvtest::CLEAR : zvtest::BLUE;
}

const char* SHEET_XML = "<framesprite img=\"sheet.png\">\n"
                        "  <frame x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>\n"
                        "  <frame x=\"20\" y=\"0\" w=\"20\" h=\"20\"/>\n"
                        "  <frame x=\"40\" y=\"0\" w=\"20\" h=\"20\"/>\n"
                        "</framesprite>\n";

class FrameSprite : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        home.write("sheet.png", zvtest::pngBytes(60, 20, sheetPixel));
        home.write("quad.png", zvtest::quadrantPng(40, 40, zvtest::RED, zvtest::GREEN, zvtest::BLUE, zvtest::YELLOW));
        home.write("sheet.xml", SHEET_XML);
    }
    void TearDown() override { cache->clearCache(); }

    // Gives the exception as its code, a space and its description. The result of cargaXML is not
    // looked at, so a load that returns false without throwing also gives "no error".
    std::string loadError(const std::string& xml)
    {
        home.write("case.xml", xml);
        try {
            CFrameSprite sprite;
            sprite.cargaXML("", "case.xml");
        } catch (const CException& e) {
            return std::to_string(e.obtenerCodigo()) + " " + e.obtenerDescripcion();
        }
        return "no error";
    }

    CImageCache* cache = CImageCache::getInstance();
    zvtest::TempHome home;
};

} // namespace

TEST_F(FrameSprite, ReadsFramesInDocumentOrder)
{
    CFrameSprite sprite("homedir", "sheet.xml");
    ASSERT_NE(nullptr, sprite.getImage());
    // The sprite holds the one reference to the cached image.
    EXPECT_EQ(1u, cache->getRefCount("sheet.png", true));
    EXPECT_EQ(3u, sprite.getNumFrames());
    EXPECT_EQ(CRect(0, 0, 20, 20), sprite.getFrame(0));
    EXPECT_EQ(CRect(20, 0, 20, 20), sprite.getFrame(1));
    EXPECT_EQ(CRect(40, 0, 20, 20), sprite.getFrame(2));
    EXPECT_EQ(CRect(0, 0, 60, 20), sprite.getFrame(7)) << "beyond the frames: the whole image";

    EXPECT_TRUE(sprite.setCurrentFrame(2));
    // The sheet has frames 0 to 2, so 3 is refused and the current frame stays at 2.
    EXPECT_FALSE(sprite.setCurrentFrame(3));
    EXPECT_EQ(2u, sprite.getCurrentFrame());

    sprite.draw();
    EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(10, 10));
    // The frame covers x 0 to 19. Had the whole 60-pixel sheet been drawn, this pixel would be
    // coloured.
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(22, 10)) << "drawn at the frame's size";
}

TEST_F(FrameSprite, FramesAreCutToTheImageAndMayBeEmpty)
{
    // Attribute values are accepted in any of these letter cases, and the unknown "extra" is
    // ignored. The first frame comes before any image is loaded, so there is nothing to add it to.
    home.write("odd.xml", "<frame x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>\n"
                          "<framesprite img=\"sheet.png\" cache=\"FALSE\" noppalpha=\"True\">\n"
                          "  <frame x=\"50\" y=\"-4\" w=\"30\" h=\"10\" extra=\"1\"/>\n"
                          "  <frame x=\"10\" y=\"5\" w=\"0\" h=\"10\"/>\n"
                          "  <frame x=\"10\" y=\"5\" w=\"abc\"/>\n"
                          "  <frame x=\"100\" y=\"100\" w=\"5\" h=\"5\"/>\n"
                          "</framesprite>\n");
    CFrameSprite sprite;
    EXPECT_TRUE(sprite.cargaXML("", "odd.xml"));
    EXPECT_FALSE(sprite.isCached());
    EXPECT_FALSE(sprite.getAlphaMode());
    // Loaded with cache="FALSE", the image belongs to no cache entry and has no references there.
    EXPECT_EQ(0u, cache->getRefCount("sheet.png", true));
    ASSERT_EQ(4u, sprite.getNumFrames()) << "the frame before the image is lost";
    // x runs from 50 to 80 and is cut at the image's width of 60, leaving 10; y runs from -4 to 6
    // and is cut at 0, leaving 6.
    EXPECT_EQ(CRect(50, 0, 10, 6), sprite.getFrame(0));
    // A frame with nothing left is kept as an empty rectangle, so the frames after it keep their
    // numbers.
    EXPECT_EQ(CRect(), sprite.getFrame(1));
    EXPECT_EQ(CRect(), sprite.getFrame(2));
    EXPECT_EQ(CRect(), sprite.getFrame(3));

    // Empty frames draw nothing, hit nothing and divide by nothing.
    ASSERT_TRUE(sprite.setCurrentFrame(1));
    sprite.setPosicion(10, 10);
    sprite.draw();
    sprite.drawClipped(CRect(0, 0, 100, 100));
    // Puts a zero size on the image as well, so that drawing has neither a frame nor an image size
    // to divide by.
    sprite.getImage()->setDimensions(0, 0);
    sprite.draw();
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(10, 10));
    // Frame -1 means the current one, here the empty frame 1. No point lies inside an empty frame,
    // so every point counts as transparent.
    EXPECT_TRUE(sprite.isTransparent(0, 0, -1));
    EXPECT_TRUE(sprite.isTransparent(0, 0, 2));
}

TEST_F(FrameSprite, AddFrameNeedsAnImageWithItsPixels)
{
    CFrameSprite sprite;
    // Without an image there is nothing to cut the frame to, and -1 stands in place of an index.
    EXPECT_EQ(-1, sprite.addFrame(CRect(0, 0, 1, 1)));
    EXPECT_EQ(CRect(), sprite.getFrame(0));
    sprite.cargar("sheet.png", true, true);
    EXPECT_EQ(0, sprite.addFrame(CRect(0, 0, 10, 10)));
    // Wholly outside the image, yet it is added and gets the next index, with an empty rectangle.
    EXPECT_EQ(1, sprite.addFrame(CRect(-10, -10, 5, 5)));
    EXPECT_EQ(CRect(), sprite.getFrame(1));
    sprite.clearAllFrames();
    EXPECT_EQ(0u, sprite.getNumFrames());
    EXPECT_EQ(0u, sprite.getCurrentFrame());
    // The image object stays but its pixels are gone: a frame can no longer be added, and with no
    // pixel to read a point counts as opaque.
    sprite.getImage()->deleteImageOnly();
    EXPECT_EQ(-1, sprite.addFrame(CRect(0, 0, 1, 1)));
    EXPECT_FALSE(sprite.isTransparent(0, 0, 0));
}

TEST_F(FrameSprite, TransparencyIsReadInTheChosenFrame)
{
    CFrameSprite sprite("", "sheet.xml");
    // Points are relative to the frame, so (0, 0) in frame 2 is (40, 0) in the sheet. Points
    // outside the frame are transparent on all four sides. Frame 9 does not exist, so (59, 19) is
    // looked up in the whole image and is blue.
    struct Case {
        int x, y, frame;
        bool transparent;
    } cases[] = {
        {0, 0, 2, true}, // the clear pixel of the blue frame
        {1, 0, 2, false},   {0, 1, 2, false}, {0, 0, 0, false}, {0, 0, 1, false},  {-1, 0, 0, true},
        {0, -1, 0, true},   {20, 0, 0, true}, {0, 20, 0, true}, {0, 0, -1, false}, // current frame 0
        {59, 19, 9, false},                                                        // beyond the frames: the whole image
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.transparent, sprite.isTransparent(c.x, c.y, c.frame)) << c.x << "," << c.y << " frame " << c.frame;
    sprite.setCurrentFrame(2);
    // The same call with -1 was opaque while frame 0 was current; it now follows frame 2 to the
    // clear pixel.
    EXPECT_TRUE(sprite.isTransparent(0, 0, -1));
    EXPECT_TRUE(sprite.getImage()->isClear(60, 0)) << "beyond the image, with per-pixel alpha";
}

// Pixels are the image's, raw in the screen's format; none without an image.
TEST_F(FrameSprite, PixelsAreTheImages)
{
    CFrameSprite none;
    EXPECT_EQ(0u, none.getPixel(0, 0));
    CFrameSprite sprite("", "sheet.xml");
    const SDL_PixelFormat* format = sprite.getImage()->getSurface()->format;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    // The raw value has meaning only in the surface's own format, so it is decoded with that. The
    // cast is needed because SDL takes the format as a non-const pointer. The point is in image
    // coordinates: 45 lies beyond the width of one frame.
    SDL_GetRGBA(sprite.getPixel(45, 3), const_cast<SDL_PixelFormat*>(format), &r, &g, &b, &a);
    EXPECT_EQ(zvtest::BLUE, (Rgba{r, g, b, a}));
    EXPECT_EQ(sprite.getImage()->getPixel(40, 0), sprite.getPixel(40, 0));
    // One past the last column gives 0, as a sprite without an image does.
    EXPECT_EQ(0u, sprite.getPixel(60, 0));
}

TEST_F(FrameSprite, FlipsMirrorTheFrame)
{
    CFrameSprite sprite("quad.png");
    // Loading an image directly adds no frames, unlike the XML, so the test adds one for the whole
    // picture.
    EXPECT_EQ(0u, sprite.getNumFrames());
    sprite.addFrame(CRect(0, 0, 40, 40));
    sprite.setFlipY(true);
    sprite.draw();
    // Unflipped, the quadrants are red and green above blue and yellow. Flipping y brings the
    // lower row up; flipping x swaps left and right, so green comes to the top left.
    EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(10, 10));
    EXPECT_EQ(zvtest::YELLOW, GLWindow::readPixel(30, 10));
    GLWindow::clear();
    sprite.setFlipY(false);
    sprite.setFlipX(true);
    sprite.draw();
    EXPECT_EQ(zvtest::GREEN, GLWindow::readPixel(10, 10));
    EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(30, 30));
}

TEST_F(FrameSprite, DrawClippedShowsOnlyWhatIsInsideTheClip)
{
    CFrameSprite sprite("quad.png");
    sprite.addFrame(CRect(0, 0, 40, 40));
    sprite.setPosicion(100, 100);

    // The clip is in window coordinates, not relative to the sprite, which covers 100 to 139 both
    // ways.
    sprite.drawClipped(CRect(100, 100, 20, 40)); // left half
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(110, 110));
    EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(110, 130));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(121, 110));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(130, 130));

    GLWindow::clear();
    // The overlap is 125 to 139, showing the frame from 25 on. The picture is cut, not moved or
    // squeezed, so these pixels keep the yellow they have in a full draw.
    sprite.drawClipped(CRect(125, 125, 100, 100)); // bottom-right corner, shifted into the frame
    EXPECT_EQ(zvtest::YELLOW, GLWindow::readPixel(130, 130));
    EXPECT_EQ(zvtest::YELLOW, GLWindow::readPixel(138, 138));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(122, 130));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(141, 130));

    GLWindow::clear();
    sprite.drawClipped(CRect(0, 0, 50, 50)); // apart
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(110, 110));

    // Without frames the whole image is the frame.
    sprite.clearAllFrames();
    GLWindow::clear();
    // The clip matches the top-right quadrant, x 120 to 139 and y 100 to 119, hence green.
    sprite.drawClipped(CRect(120, 100, 20, 20));
    EXPECT_EQ(zvtest::GREEN, GLWindow::readPixel(130, 110));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(110, 110));
}

TEST_F(FrameSprite, BadFilesFailWithTheirMessages)
{
    EXPECT_EQ("-13 CFrameSprite::XMLAttribFrameSprite Could not find 'img' property\n",
              loadError("<framesprite><frame x=\"1\"/></framesprite>"));
    // The position in the message is row 2, column 3, where the stray end tag starts after the
    // newline and two spaces.
    EXPECT_EQ("-1 CFrameSprite::cargaXML Error cargando XML(2,3) Error reading end tag. \n",
              loadError("<framesprite img=\"sheet.png\">\n  </frame>"));
    std::string missingImage = loadError("<framesprite img=\"nope.png\"/>");
    // Just the start is compared, because the reason that follows is not fixed here.
    EXPECT_EQ(0u, missingImage.find("-13 COGLImage:: Could not load image nope.png reason ")) << missingImage;

    CFrameSprite sprite;
    // An absent file is reported by the return value, not by an exception, unlike a malformed one.
    // The constructor has no return value, so there the missing image is the sign.
    EXPECT_FALSE(sprite.cargaXML("", "absent.xml"));
    EXPECT_EQ(nullptr, sprite.getImage());
    CFrameSprite fromAbsent("", "absent.xml");
    EXPECT_EQ(nullptr, fromAbsent.getImage());
}

TEST_F(FrameSprite, ReadsFrameSpriteElementsInsideOtherDocuments)
{
    TiXmlDocument document;
    document.Parse("<widget name=\"w\"><param/><framesprite img=\"sheet.png\">"
                   "<frame x=\"20\" y=\"0\" w=\"20\" h=\"20\"/></framesprite></widget>");
    CFrameSprite sprite;
    // Takes an element already parsed, so a sprite can be embedded in a larger document. The
    // document owns the element and has to live until this call returns.
    sprite.XML2FrameSprite("", document.RootElement()->FirstChildElement("framesprite"));
    EXPECT_EQ(1u, sprite.getNumFrames());
    EXPECT_EQ(CRect(20, 0, 20, 20), sprite.getFrame(0));
}
