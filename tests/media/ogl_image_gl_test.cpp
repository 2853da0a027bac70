/*
 * Tests images as GL textures by drawing them in a real window and reading the pixels back. A PNG
 * goes through two stages: the constructor checks the whole file and refuses bad or oversized
 * ones, and the first use decodes the pixels and makes the texture. Many tests here depend on
 * which call comes first, since drawing, binding or asking for the texture sets off the second
 * stage. The padding flag and the screen's blending are shared by all images, so the tests that
 * change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL/SDL_image.h>

#include "bench/phase_meter.h"
#include "media/frame_cache.h"
#include "media/ogl_image.h"
#include "media/png_writer.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

// Four different colours, so that every flip or quarter turn gives a picture of its own.
const Rgba TL = zvtest::RED, TR = zvtest::GREEN, BL = zvtest::BLUE, BR = zvtest::YELLOW;

// Gives each test a window and a home that holds quad.png, one colour to a quadrant.
class Texture : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        home.write("quad.png", zvtest::quadrantPng(2, 2, TL, TR, BL, BR));
    }

    // The colours at the centres of the four quadrants of the square (x, y, size).
    static void expectQuadrants(float x, float y, float size, Rgba tl, Rgba tr, Rgba bl, Rgba br)
    {
        // Samples lie at a quarter and three quarters of the square: for x = 10 and size = 100
        // these are columns 35 and 85. That is far from the seams, where enlarging mixes the
        // colours; the tolerance of 8 takes up what is left.
        int q1 = static_cast<int>(x + size / 4), q3 = static_cast<int>(x + 3 * size / 4);
        int r1 = static_cast<int>(y + size / 4), r3 = static_cast<int>(y + 3 * size / 4);
        EXPECT_TRUE(near(tl, GLWindow::readPixel(q1, r1), 8)) << GLWindow::readPixel(q1, r1);
        EXPECT_TRUE(near(tr, GLWindow::readPixel(q3, r1), 8)) << GLWindow::readPixel(q3, r1);
        EXPECT_TRUE(near(bl, GLWindow::readPixel(q1, r3), 8)) << GLWindow::readPixel(q1, r3);
        EXPECT_TRUE(near(br, GLWindow::readPixel(q3, r3), 8)) << GLWindow::readPixel(q3, r3);
    }

    // Asks GL for the real size of the texture now bound, so the image has to be bound first.
    static GLint boundTextureSize(GLenum which)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
        return value;
    }

    zvtest::TempHome home;
};

} // namespace

TEST_F(Texture, HasTheImageSizeWhereTheDriverAllowsItElsePowersOfTwo)
{
    home.write("wide.png", zvtest::pngBytes(100, 60, zvtest::RED));
    home.write("dot.png", zvtest::pngBytes(1, 1, zvtest::RED));
    // A driver without textures of any size gets the padded sizes even with the flag off.
    const bool anySize = GLEW_ARB_texture_non_power_of_two || GLEW_VERSION_2_0;
    // 100 x 60 is padded to 128 x 64, so the image ends at 100/128 = 0.78125 and 60/64 = 0.9375.
    // Unpadded it gets one texel more each way, 101 x 61, and ends at 100/101 and 60/61. A 1 x 1
    // image fills its texture in both modes.
    const struct {
        bool pad;
        const char* file;
        int w, h;
        float s1, t1;
    } cases[] = {
        {true, "wide.png", 128, 64, 0.78125f, 0.9375f},
        {false, "wide.png", anySize ? 101 : 128, anySize ? 61 : 64, anySize ? 100.0f / 101 : 0.78125f,
         anySize ? 60.0f / 61 : 0.9375f},
        {true, "dot.png", 1, 1, 1, 1},
        {false, "dot.png", 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.pad ? " padded" : ""));
        // The flag counts when the texture is made, and that is at bind(), not in the constructor.
        // So it stays set until after bind() and is then put back for the images that follow.
        COGLImage::st_padToPowerOfTwo = c.pad;
        COGLImage image(c.file, true);
        image.bind();
        COGLImage::st_padToPowerOfTwo = false;
        EXPECT_EQ(c.w, boundTextureSize(GL_TEXTURE_WIDTH));
        EXPECT_EQ(c.h, boundTextureSize(GL_TEXTURE_HEIGHT));
        EXPECT_FLOAT_EQ(0, image.getS0());
        EXPECT_FLOAT_EQ(0, image.getT0());
        EXPECT_FLOAT_EQ(c.s1, image.getS1());
        EXPECT_FLOAT_EQ(c.t1, image.getT1());
        // The width and height given are those of the image, whatever the size of its texture.
        EXPECT_FLOAT_EQ(c.w == 1 ? 1 : 100, image.getWidth());
        EXPECT_FLOAT_EQ(c.w == 1 ? 1 : 60, image.getHeight());
    }
}

// Where the texture is not padded, the image draws as it did padded: at
// its own size, stretched and turned, edges included.
TEST_F(Texture, UnpaddedTexturesDrawAsPaddedOnes)
{
    // The left column and the bottom row are clear and the rest is striped diagonally, so a
    // texture coordinate that is off at an edge changes the picture.
    home.write("odd.png", zvtest::pngBytes(37, 21, [](int x, int y) {
                   return x == 0 || y == 20 ? zvtest::CLEAR : (x + y) % 3 ? zvtest::RED : zvtest::BLUE;
               }));
    const struct {
        const char* name;
        int w, h;
        float angle;
    } draws[] = {{"own size", 37, 21, 0}, {"stretched", 90, 50, 0}, {"turned", 37, 21, 30}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.name);
        std::vector<Rgba> frames[2];
        // The first round is unpadded and the second padded. The flag is put back only after the
        // draw, as it is the draw that makes the texture.
        for (int pad = 0; pad < 2; ++pad) {
            COGLImage::st_padToPowerOfTwo = pad == 1;
            COGLImage image("odd.png", true);
            image.setDimensions(d.w, d.h);
            GLWindow::clear();
            image.drawRotated(20, 30, d.angle, false, false);
            COGLImage::st_padToPowerOfTwo = false;
            // Covers every case: the largest picture, 90 x 50 drawn at (20, 30), ends at column
            // 110 and row 80.
            for (int y = 0; y < 110; ++y) {
                for (int x = 0; x < 130; ++x)
                    frames[pad].push_back(GLWindow::readPixel(x, y));
            }
        }
        EXPECT_TRUE(frames[0] == frames[1]);
    }
}

TEST_F(Texture, DrawsEachFlipAndRotationByQuadrant)
{
    COGLImage image("quad.png", true);
    image.setDimensions(100, 100);
    // The colours are those expected after the flip and then the turn, in that order. For -90 with
    // flipX, the flip gives TR TL over BR BL, and the quarter turn clockwise then gives BR TR over
    // BL TL. Turning first would give TL BL over TR BR.
    struct Case {
        const char* name;
        bool flipX, flipY;
        float angle;
        Rgba tl, tr, bl, br;
    } cases[] = {
        {"plain", false, false, 0, TL, TR, BL, BR},
        {"flipX", true, false, 0, TR, TL, BR, BL},
        {"flipY", false, true, 0, BL, BR, TL, TR},
        {"both flips", true, true, 0, BR, BL, TR, TL},
        {"90 counter-clockwise", false, false, 90, TR, BR, TL, BL},
        {"180", false, false, 180, BR, BL, TR, TL},
        {"-90 with flipX", true, false, -90, BR, TR, BL, TL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLWindow::clear();
        if (c.angle == 0)
            image.draw(10, 20, c.flipX, c.flipY);
        else
            image.drawRotated(10, 20, c.angle, c.flipX, c.flipY);
        expectQuadrants(10, 20, 100, c.tl, c.tr, c.bl, c.br);

        GLWindow::clear();
        // A sub-rectangle that covers the whole image has to look just like the whole image drawn.
        image.drawRectRotated(10, 20, QVX::CRect(0, 0, 100, 100), c.angle, c.flipX, c.flipY);
        expectQuadrants(10, 20, 100, c.tl, c.tr, c.bl, c.br);
    }
}

TEST_F(Texture, DrawRectTakesASubRectangleInDisplayUnits)
{
    COGLImage image("quad.png", true);
    // The rectangle below is measured in these display units and not in pixels of the file, so
    // (100, 0, 100, 100) is the top right quarter.
    image.setDimensions(200, 200);
    GLWindow::clear();
    EXPECT_TRUE(image.drawRect(300, 40, QVX::CRect(100, 0, 100, 100), false, false));
    EXPECT_TRUE(near(TR, GLWindow::readPixel(350, 90), 8));
    // The quarter is drawn from (300, 40) to (400, 140); two pixels past its right and lower edges
    // the background is still there.
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(402, 90));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(350, 142));

    // Mirrored across the image: the top-right quarter flipped in x shows the top-left.
    GLWindow::clear();
    image.drawRect(300, 40, QVX::CRect(100, 0, 100, 100), true, false);
    EXPECT_TRUE(near(TL, GLWindow::readPixel(350, 90), 8));
    GLWindow::clear();
    // Flipping in y mirrors across the whole image as well: the top right quarter shows the bottom
    // right.
    image.drawRect(300, 40, QVX::CRect(100, 0, 100, 100), false, true);
    EXPECT_TRUE(near(BR, GLWindow::readPixel(350, 90), 8));
}

TEST_F(Texture, DisplaySizeChangesTheDrawnSizeOnly)
{
    home.write("wide.png", zvtest::pngBytes(100, 60, zvtest::BLUE));
    COGLImage image("wide.png", true);
    // Asking for the texture already makes it, so the comparison below shows that a new display
    // size does not make another.
    int texture = image.getTexture();
    image.setDimensions(200, 120);
    image.draw(0, 0, false, false);
    EXPECT_EQ(texture, image.getTexture());
    EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(198, 118));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(202, 60));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(100, 122));

    // The factor applies to the display size of the moment: 200 * 0.5 = 100 and 120 * 0.25 = 30.
    // Taken from the file's 100 x 60 it would be 50 and 15.
    image.setScaleFactor(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(100, image.getWidth());
    EXPECT_FLOAT_EQ(30, image.getHeight());
    image.setDimensions(7, 7);
    // Goes back to the size of the file, 100 x 60, not to the display size before the last change.
    image.restoreDimensions();
    EXPECT_FLOAT_EQ(100, image.getWidth());
    EXPECT_FLOAT_EQ(60, image.getHeight());
}

TEST_F(Texture, AZeroDisplaySizeDrawsSubRectanglesWithoutDividingByZero)
{
    COGLImage image("quad.png", true);
    // Texture coordinates are shares of the display size, so a size of zero would mean 1 / 0 for
    // the rectangle below.
    image.setDimensions(0, 0);
    image.drawRect(50, 50, QVX::CRect(1, 1, 40, 40), true, true);
    // Every coordinate is the texture's origin corner: a solid quad, no NaN.
    Rgba seen = GLWindow::readPixel(70, 70);
    EXPECT_NE(zvtest::WHITE, seen);
    // Two points far apart in the square from 50 to 90 have the same colour, so the square is
    // plain.
    EXPECT_EQ(seen, GLWindow::readPixel(52, 88));
}

TEST_F(Texture, AlphaFadesTheImage)
{
    COGLImage image("quad.png", true);
    image.setDimensions(100, 100);
    image.setAlpha(128);
    image.draw(0, 0, false, false);
    // Red at alpha 128 over white keeps red at 255, while green and blue come to 255 * (1 - 128 /
    // 255) = 127.
    EXPECT_TRUE(near(Rgba{255, 127, 127, 255}, GLWindow::readPixel(25, 25), 3)) << GLWindow::readPixel(25, 25);
}

TEST_F(Texture, TransparentPixelsShowWhatIsBehind)
{
    // The left column is clear and the right one red. Enlarged to 100, the two mix in the middle,
    // so the samples are taken near the outer edges.
    home.write("hole.png", zvtest::pngBytes(2, 2, [](int x, int) { return x == 0 ? zvtest::CLEAR : zvtest::RED; }));
    COGLImage image("hole.png", true);
    image.setDimensions(100, 100);
    image.draw(0, 0, false, false);
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(10, 50));
    EXPECT_TRUE(near(zvtest::RED, GLWindow::readPixel(90, 50), 8));
}

// Of the decoded pixels only the size and which are clear are kept.
TEST_F(Texture, KeepsWhichPixelsAreClear)
{
    // Only (1, 0) is clear, which is not symmetrical, so swapped coordinates or rows upside down
    // would show.
    home.write("hole.png", zvtest::pngBytes(3, 2, [](int x, int y) { return x == 1 && y == 0 ? zvtest::CLEAR : TL; }));
    COGLImage image("hole.png", true);
    ASSERT_TRUE(image.hasPixels());
    EXPECT_EQ(3, image.getPixelWidth());
    EXPECT_EQ(2, image.getPixelHeight());
    EXPECT_TRUE(image.isClear(1, 0));
    for (const auto& p : {std::make_pair(0, 0), std::make_pair(2, 0), std::make_pair(1, 1), std::make_pair(2, 1)})
        EXPECT_FALSE(image.isClear(p.first, p.second)) << p.first << "," << p.second;
    for (const auto& p : {std::make_pair(-1, 0), std::make_pair(3, 0), std::make_pair(0, 2)})
        EXPECT_TRUE(image.isClear(p.first, p.second)) << "outside " << p.first << "," << p.second;
    // Drops the record of clear pixels and keeps the texture. Afterwards isClear says false even
    // for the pixel that was clear, so hit tests have to come before this.
    image.deleteImageOnly();
    EXPECT_FALSE(image.hasPixels());
    EXPECT_FALSE(image.isClear(1, 0));
    EXPECT_GE(image.getTexture(), 0);
}

namespace
{

// The raw pixel (x, y) of a 32-bit surface.
Uint32 rawPixel32(SDL_Surface* s, int x, int y)
{
    // The pitch is the length of a row in bytes and may be more than 4 * width, so rows are
    // stepped by it and only the columns by 4.
    return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + 4 * x);
}

} // namespace

// The pixels are read back from the texture when asked for: those of the
// source converted to the screen's format, with alpha or without, whether
// the image came from a file or a surface; 0 outside the image, and none
// once deleteImageOnly forgot them or for a render target.
TEST_F(Texture, PixelsAreReadBackAsTheSourceConvertedToTheScreensFormat)
{
    // Red goes with the column and green with the row, so each pixel is different and one in the
    // wrong place is noticed. Where x + y is divisible by 3 the alpha is 40 * x: 0 at (0, 0), 120
    // at (3, 0), 240 at (6, 0).
    const auto pattern = [](int x, int y) {
        return Rgba{static_cast<Uint8>(36 * x), static_cast<Uint8>(50 * y), 200,
                    static_cast<Uint8>((x + y) % 3 != 0 ? 255 : 40 * x)};
    };
    home.write("odd.png", zvtest::pngBytes(7, 5, pattern));
    SDL_Surface* source = IMG_Load(home.file("odd.png").c_str());
    ASSERT_NE(nullptr, source);
    for (const bool alpha : {true, false}) {
        for (const bool fromFile : {true, false}) {
            SCOPED_TRACE(std::string(alpha ? "alpha" : "no alpha") + (fromFile ? ", file" : ", surface"));
            std::unique_ptr<COGLImage> image(fromFile ? new COGLImage("odd.png", alpha) : new COGLImage(source, alpha));
            // SDL's own conversion of the same source is the measure, so the test holds for
            // whatever channel order the screen has.
            SDL_Surface* expected = alpha ? SDL_DisplayFormatAlpha(source) : SDL_DisplayFormat(source);
            // rawPixel32 reads four bytes for each pixel and is of use only if the format has
            // them.
            ASSERT_EQ(4, expected->format->BytesPerPixel);
            SDL_Surface* kept = image->getSurface();
            ASSERT_NE(nullptr, kept);
            EXPECT_EQ(expected->format->Amask, kept->format->Amask);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    EXPECT_EQ(rawPixel32(expected, x, y), image->getPixel(x, y)) << x << "," << y;
            SDL_FreeSurface(expected);
            EXPECT_EQ(kept, image->getSurface()) << "read back once";
            EXPECT_EQ(0u, image->getPixel(-1, 0));
            EXPECT_EQ(0u, image->getPixel(7, 0));
            EXPECT_EQ(0u, image->getPixel(0, 5));
            image->deleteImageOnly();
            EXPECT_EQ(nullptr, image->getSurface());
            EXPECT_EQ(0u, image->getPixel(1, 1));
        }
    }
    // An image made from a surface does not take it over: the same surface served both rounds and
    // is freed here.
    SDL_FreeSurface(source);
    COGLImage target(16, 16, true);
    EXPECT_EQ(nullptr, target.getSurface());
    EXPECT_EQ(0u, target.getPixel(0, 0));
}

TEST_F(Texture, RenderTargetReservesItsSize)
{
    COGLImage target(100, 50, true);
    EXPECT_GE(target.getTexture(), 0);
    EXPECT_FALSE(target.hasPixels());
    EXPECT_FLOAT_EQ(100, target.getWidth());
    EXPECT_FLOAT_EQ(50, target.getHeight());
    // A render target has padded sizes although the flag is off: 100 x 50 lies in 128 x 64, and
    // both shares come to 0.78125.
    EXPECT_FLOAT_EQ(100.0f / 128, target.getS1());
    EXPECT_FLOAT_EQ(50.0f / 64, target.getT1());
}

TEST_F(Texture, DeletedTextureRefusesToBind)
{
    COGLImage image("quad.png", true);
    // Kept because the image forgets it: after deleteTexture getTexture gives -1, and only GL can
    // tell whether the texture is gone.
    GLuint name = static_cast<GLuint>(image.getTexture());
    image.deleteTexture();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(-1, image.getTexture());
    EXPECT_FLOAT_EQ(0, image.getWidth());
    EXPECT_FLOAT_EQ(0, image.getS1());
    try {
        image.bind();
        FAIL();
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        EXPECT_STREQ("COGLImage::bind Texture not loaded !\n", e.obtenerDescripcion());
    }
}

// A PNG is read for its size and checked whole when made, and decoded when
// first used: its display size may change before. What is decoded is what
// was checked: the file is not read again, and what it becomes meanwhile
// plays no part.
TEST_F(Texture, APngIsDecodedWhenFirstUsedFromWhatWasChecked)
{
    home.write("wide.png", zvtest::pngBytes(100, 60, zvtest::BLUE));
    COGLImage image("wide.png", true);
    ASSERT_TRUE(image.hasPixels());
    EXPECT_EQ(100, image.getPixelWidth());
    EXPECT_EQ(60, image.getPixelHeight());
    // Set before the pixels are decoded; the first draw must not put the size back to that of the
    // file.
    image.setDimensions(200, 120);
    // The file is replaced by a red one whose header claims a refused size, before the first draw.
    // Reading it again would fail or draw red, so the blue pixel below proves that the checked
    // bytes were used.
    home.write("wide.png", zvtest::resizedPng(zvtest::pngBytes(100, 60, zvtest::RED), 2049, 2048));
    image.draw(0, 0, false, false);
    EXPECT_FLOAT_EQ(200, image.getWidth());
    EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(198, 118));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(202, 60));
}

namespace
{

// The rows of an 8 x 8 red RGBA image, and its PNG made of chunks and data.
const std::string RED_ROWS = zvtest::uniformRows(8, 8, 32, false, std::string("\xff\0\0\xff", 4));

// The 8, 6 after the size are bit depth and colour type, that is RGBA with 8 bits a channel. The
// rows are passed in already compressed, so that a test can spoil them before or after
// compression.
std::string redPng(const std::string& chunks, const std::string& imageData)
{
    return zvtest::pngFile(8, 8, 8, 6, false, chunks, imageData);
}

// Works on a copy, so the shared rows stay as they are. The position has to lie within the string.
std::string withByte(std::string bytes, size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

// The red PNG with its image data in two chunks and another between them.
std::string splitImageData()
{
    const std::string stream = zvtest::deflated(RED_ROWS);
    std::string png = redPng("", stream.substr(0, 10));
    const std::string rest = QVX::pngChunk("tEXt", std::string("a\0b", 3)) + QVX::pngChunk("IDAT", stream.substr(10));
    // The last 12 bytes of a PNG are its empty end chunk: 4 of length, 4 of type, 4 of checksum.
    // What is put in before them comes right after the first part of the image data.
    return png.insert(png.size() - 12, rest);
}

} // namespace

// What is not a whole, sound PNG, or is one larger than a texture or the
// pixel budget (from the size in its header), is refused where the image is
// made, with the file's name, before anything is decoded; a PNG at the
// budget loads. Sound means as the decoder would read it: the header's
// values, the palette, the image data inflating to exactly the size the
// header declares (no further: more is not inflated), every row filter one
// there is.
TEST_F(Texture, AFileThatIsNoWholePngOrTooLargeIsRefusedWhereTheImageIsMade)
{
    const std::string png = zvtest::pngBytes(8, 8, zvtest::RED);
    std::string zeroed = png;
    // The signature of 8 bytes and the header chunk of 25 end at byte 33, so the size can still be
    // read and what is lost is the image data.
    std::fill(zeroed.begin() + 40, zeroed.end(), '\0');
    // A sound picture in another format under the name of a PNG: it has to be refused for its
    // format, not for being damaged.
    SDL_Surface* pixels = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    ASSERT_NE(nullptr, pixels);
    ASSERT_EQ(0, SDL_SaveBMP(pixels, home.file("bmp").c_str()));
    SDL_FreeSurface(pixels);
    const std::string bmp = home.read("bmp");
    const std::string stream = zvtest::deflated(RED_ROWS);
    const std::string broken = "-13 COGLImage:: Could not load image x.png";
    // A row is a filter byte and 8 * 4 bytes, so 3 * 33 is the filter of the fourth row, and 5 is
    // one more than the last filter PNG has. png.substr(8, 25) is the header chunk. 2048 x 2048 is
    // the largest number of pixels that loads, and one column more is refused. 16384 x 1 has few
    // pixels and is refused for its width alone.
    const struct {
        const char* name;
        std::string bytes;
        std::string thrown;
    } cases[] = {
        {"cut in half", zvtest::cutPng(png), broken + " \n"},
        {"image data zeroed", zeroed, broken + " \n"},
        {"image data zeroed, its checksums right", zvtest::undecodablePng(png), broken + " \n"},
        {"image data inflating past its size", redPng("", zvtest::deflated(RED_ROWS + std::string(1 << 20, '\0'))),
         broken + " \n"},
        {"image data inflating short of its size", redPng("", zvtest::deflated(RED_ROWS.substr(1))), broken + " \n"},
        {"a row filter there is not", redPng("", zvtest::deflated(withByte(RED_ROWS, 3 * 33, 5))), broken + " \n"},
        {"a wrong stream checksum", redPng("", withByte(stream, stream.size() - 1, ~stream.back())), broken + " \n"},
        {"data after the stream's end", redPng("", stream + "more"), broken + " \n"},
        {"image data split by another chunk", splitImageData(), broken + " \n"},
        {"an unknown chunk the decoder must read", redPng(QVX::pngChunk("ZZZZ", "?"), stream), broken + " \n"},
        {"the header twice", redPng(png.substr(8, 25), stream), broken + " \n"},
        {"a bit depth its colour type has not", zvtest::pngFile(8, 8, 4, 6, false, "", stream), broken + " \n"},
        {"a palette image without its palette",
         zvtest::pngFile(8, 8, 8, 3, false, "", zvtest::deflated(zvtest::uniformRows(8, 8, 8, false, "\1"))),
         broken + " \n"},
        {"2^31 wide", zvtest::resizedPng(png, 0x80000000u, 8), broken + " \n"},
        {"no picture", "this is no picture", broken + ": not a PNG \n"},
        {"a BMP", bmp, broken + ": not a PNG \n"},
        {"16383 x 16383", zvtest::resizedPng(png, 16383, 16383), broken + ": 16383x16383 is too large \n"},
        {"16383 x 32770", zvtest::resizedPng(png, 16383, 32770), broken + ": 16383x32770 is too large \n"},
        {"wider than SDL can stage", zvtest::resizedPng(png, 16384, 1), broken + ": 16384x1 is too large \n"},
        {"over the pixel budget", zvtest::resizedPng(png, 2049, 2048), broken + ": 2049x2048 is too large \n"},
        {"at the pixel budget", QVX::pngBytes(2048, 2048, std::string(2048 * 2048 * 4, '\0')), "no exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.write("x.png", c.bytes);
        EXPECT_EQ(c.thrown, zvtest::thrownException([] {
                      COGLImage image("x.png", true);
                      // Asking for the texture makes the image decode, so "no exception" covers
                      // both stages and not just the check.
                      if (image.getTexture() < 0)
                          throw CException(-1, "no texture");
                  }));
    }
}

// Every pixel format there is, interlaced or not, with chunks the decoder
// needs (palette, transparency) and chunks it does without (texts, a
// profile, gamma) before and after the data, passes the check and draws its
// colour.
TEST_F(Texture, EveryPixelFormatPassesTheCheckAndDraws)
{
    // Three entries of three bytes: 0 is blue, 1 is red, 2 is green.
    const std::string palette = QVX::pngChunk("PLTE", std::string("\0\0\xff\xff\0\0\0\xff\0", 9));
    // One byte gives alpha 0 to entry 0; entries past the end of this chunk stay opaque.
    const std::string clearFirst = QVX::pngChunk("tRNS", std::string("\0", 1));
    const std::string others = QVX::pngChunk("tEXt", std::string("Title\0x", 7)) +
                               QVX::pngChunk("zTXt", std::string("Title\0\0", 7) + zvtest::deflated("x")) +
                               QVX::pngChunk("iCCP", std::string("p\0\0", 3) + zvtest::deflated("profile")) +
                               QVX::pngChunk("gAMA", std::string("\0\0\xb1\x8f", 4));
    const Rgba GREY = {136, 136, 136, 255};
    // The pixel bytes are repeated along the rows. Below 8 bits one byte holds several pixels:
    // 0x55 is four samples of 1, which is entry 1 of the palette or grey 1 * 85, and 0x22 is entry
    // 2 twice. A 4-bit grey of 8 becomes 8 * 17 = 136, the same as 0x88 in 8 bits.
    const struct {
        const char* name;
        int depth, colourType, bitsPerPixel;
        bool interlaced;
        std::string chunks, pixel;
        Rgba drawn;
    } cases[] = {
        {"grey, 1 bit", 1, 0, 1, false, "", std::string("\0", 1), zvtest::BLACK},
        {"grey, 2 bits, interlaced", 2, 0, 2, true, "", "\x55", Rgba{85, 85, 85, 255}},
        {"grey, 4 bits", 4, 0, 4, false, "", "\x88", GREY},
        {"grey, 8 bits", 8, 0, 8, false, "", "\x88", GREY},
        {"grey, 16 bits, interlaced", 16, 0, 16, true, "", std::string("\x88\0", 2), GREY},
        {"RGB, 8 bits", 8, 2, 24, false, "", std::string("\xff\0\0", 3), zvtest::RED},
        {"RGB, 16 bits", 16, 2, 48, false, "", std::string("\0\0\xff\xff\0\0", 6), zvtest::GREEN},
        {"palette, 1 bit", 1, 3, 1, false, palette, std::string("\0", 1), zvtest::BLUE},
        {"palette, 2 bits, interlaced", 2, 3, 2, true, palette, "\x55", zvtest::RED},
        {"palette, 4 bits", 4, 3, 4, false, palette, "\x22", zvtest::GREEN},
        {"palette, 8 bits, first entry clear", 8, 3, 8, false, palette + clearFirst, std::string("\0", 1),
         zvtest::WHITE},
        {"grey and alpha, 8 bits", 8, 4, 16, false, "", std::string("\0\xff", 2), zvtest::BLACK},
        {"grey and alpha, 16 bits", 16, 4, 32, false, "", std::string("\0\0\xff\xff", 4), zvtest::BLACK},
        {"RGBA, 8 bits, interlaced", 8, 6, 32, true, "", std::string("\0\0\xff\xff", 4), zvtest::BLUE},
        {"RGBA, 16 bits", 16, 6, 64, false, "", std::string("\xff\xff\0\0\0\0\xff\xff", 8), zvtest::RED},
        {"RGBA, 8 bits, other chunks", 8, 6, 32, false, others, std::string("\0\xff\0\xff", 4), zvtest::GREEN},
        {"RGBA, 8 bits, a transparency it cannot have", 8, 6, 32, false, QVX::pngChunk("tRNS", std::string("\0\0", 2)),
         std::string("\0\xff\0\xff", 4), zvtest::GREEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With 9 x 7 pixels the rows of the 1, 2 and 4-bit formats end in the middle of a byte,
        // which an even size would not try.
        std::string png =
            zvtest::pngFile(9, 7, c.depth, c.colourType, c.interlaced, c.chunks,
                            zvtest::deflated(zvtest::uniformRows(9, 7, c.bitsPerPixel, c.interlaced, c.pixel)));
        // Put before the 12 bytes of the end chunk, so each case has these chunks after its image
        // data, and one has them before it as well.
        png.insert(png.size() - 12, others);
        home.write("x.png", png);
        GLWindow::clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ("no exception", zvtest::thrownException([] {
                      COGLImage image("x.png", true);
                      image.draw(0, 0, false, false);
                  }));
        // Decoder warnings would end up on stderr, so a format that loads with complaints fails
        // too.
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_TRUE(zvtest::near(c.drawn, GLWindow::readPixel(4, 3), 2)) << GLWindow::readPixel(4, 3);
        // Column 9 is the first one past the image: the texel added to the texture must not be
        // drawn.
        EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(9, 3));
    }
}

namespace
{

// A zTXt or iTXt chunk whose text inflates to almost 8 MB, the most the
// decoder would inflate (twice) of one.
std::string compressedText(const char* type)
{
    // Static, so that the long text is compressed once for both chunk types.
    static const std::string text = zvtest::deflated(std::string(7900000, ' '));
    // What comes before the compressed text: for zTXt the keyword, its NUL and the method; for
    // iTXt the keyword, its NUL, a 1 for "compressed", the method, and an empty language and
    // translated keyword, each just a NUL.
    const std::string head = std::string(type) == "zTXt" ? std::string("k\0\0", 3) : std::string("k\0\1\0\0\0", 6);
    return QVX::pngChunk(type, head + text);
}

std::string repeated(const std::string& chunk, int times)
{
    std::string out;
    // Room for everything at once: a million empty chunks of 12 bytes are 12 MB and would
    // otherwise be copied again and again as the string grows.
    out.reserve(chunk.size() * times);
    for (int i = 0; i < times; ++i)
        out += chunk;
    return out;
}

} // namespace

// Making and drawing an image takes about as long as its pixels, whatever
// else its file holds: compressed texts are never inflated, and a million
// empty image data chunks are read through a buffer, once.
TEST_F(Texture, AnImageTakesAboutAsLongAsItsPixelsWhateverElseItsFileHolds)
{
    const std::string stream = zvtest::deflated(RED_ROWS);
    // 200 texts of 7.9 MB would inflate to 1.58 GB, far too much for the second allowed below. The
    // offset for the empty chunks is signature, header, and the image data chunk with its 12 bytes
    // of frame, so they follow the real data directly.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"200 zTXt", redPng(repeated(compressedText("zTXt"), 200), stream)},
        {"200 iTXt", redPng(repeated(compressedText("iTXt"), 200), stream)},
        {"a million empty image data chunks",
         redPng("", stream).insert(8 + 25 + 12 + stream.size(), repeated(QVX::pngChunk("IDAT", ""), 1000000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.write("x.png", c.bytes);
        GLWindow::clear();
        // Started after the file is written, so the time is that of checking, decoding and
        // drawing.
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        EXPECT_EQ("no exception", zvtest::thrownException([] {
                      COGLImage image("x.png", true);
                      image.draw(0, 0, false, false);
                  }));
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), 1.0);
        EXPECT_EQ(zvtest::RED, GLWindow::readPixel(4, 4));
    }
}

// A PNG too large is refused before its pixels take memory: the process's
// resident high-water mark barely moves.
TEST_F(Texture, ATooLargePngTakesNoMemory)
{
    home.write("huge.png", QVX::pngBytes(4096, 4096, std::string(4096 * 4096 * 4, '\0')));
    // Comes after the file is made, because building the 64 MiB of pixels raises the peak itself.
    phaseResetPeak();
    const long before = phasePeakKb();
    // Without a usable reading the comparison at the end would say nothing.
    ASSERT_GT(before, 0);
    EXPECT_EQ("-13 COGLImage:: Could not load image huge.png: 4096x4096 is too large \n", zvtest::thrownException([] {
                  COGLImage image("huge.png", true);
                  image.draw(0, 0, false, false);
              }));
    // Decoded, the picture would take 4096 * 4096 * 4 bytes, or 65536 kB; the 8192 kB allowed
    // leave room for the file and for noise only.
    EXPECT_LT(phasePeakKb() - before, 8 * 1024) << "kB more at the peak";
}

// A hit test before the first draw decodes the PNG for its clear pixels
// alone, making no texture (nor does a draw at alpha 0), and answers as
// after a draw, inside and out, in alpha mode and without; the image then
// draws as ever.
TEST_F(Texture, AHitTestBeforeTheFirstDrawAnswersAsAfterIt)
{
    // Clear, opaque and half clear pixels in one picture: the last column has alpha 128, which
    // tells "not opaque" apart from "clear".
    home.write("holes.png", zvtest::pngBytes(5, 4, [](int x, int y) {
                   return (x + y) % 3 == 0 ? zvtest::CLEAR : Rgba{0, 0, 255, static_cast<Uint8>(x == 4 ? 128 : 255)};
               }));
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "alpha" : "no alpha");
        COGLImage drawn("holes.png", alpha), tested("holes.png", alpha);
        // Asking for the texture takes this image through its first use, so it gives the answers
        // that the other one is compared with.
        ASSERT_GE(drawn.getTexture(), 0);
        // With nothing bound, any texture made from here on would show up in the binding asked for
        // below.
        glBindTexture(GL_TEXTURE_2D, 0);
        // At alpha 0 the draw is left out before it needs a texture, so the image is still
        // undecoded when the hit tests begin.
        tested.setAlpha(0);
        tested.draw(0, 0, false, false);
        tested.setAlpha(255);
        // Runs one pixel beyond the 5 x 4 image on each side, so the answers outside are compared
        // too.
        for (int y = -1; y <= 4; ++y)
            for (int x = -1; x <= 5; ++x)
                EXPECT_EQ(drawn.isClear(x, y), tested.isClear(x, y)) << x << "," << y;
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(0, bound) << "no texture made";
        tested.draw(0, 0, false, false);
        EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(1, 0));
        EXPECT_EQ(drawn.isClear(0, 0), tested.isClear(0, 0));
        // The clear corner lets the white background through in alpha mode. Without alpha it is no
        // hole any more and is drawn black.
        EXPECT_EQ(tested.isClear(0, 0) ? zvtest::WHITE : zvtest::BLACK, GLWindow::readPixel(0, 0));
    }
}

TEST_F(Texture, LoadFailuresSayWhichFileAndWhy)
{
    try {
        COGLImage image("missing.png", true);
        FAIL();
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        std::string text = e.obtenerDescripcion();
        std::string start = "COGLImage:: Could not load image missing.png reason ";
        // Only the start is compared, since the reason after it comes from elsewhere and may be
        // worded differently.
        EXPECT_EQ(start, text.substr(0, start.size()));
        EXPECT_GT(text.size(), start.size()) << "no reason given";
    }
    try {
        // The cast is needed to choose the constructor that takes a surface; a bare nullptr would
        // fit the one for file names as well.
        COGLImage image(static_cast<SDL_Surface*>(nullptr), true);
        FAIL();
    } catch (const CException& e) {
        EXPECT_EQ(-1, e.obtenerCodigo());
        EXPECT_STREQ("COGLImage::ctor Creating texture from null surface ! \n", e.obtenerDescripcion());
    }
}

TEST_F(Texture, AnImageTooLargeToStageIsRefusedNotDrawnAsTextureZero)
{
    // 16383 pixels need a staging surface 16384 wide (one clear texel more, or
    // padded to a power of two), beyond SDL 1.2's 16-bit pitch.
    SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, 16383, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    // The source itself still fits: 16383 * 4 = 65532 bytes a row, while 16384 * 4 = 65536 is one
    // more than 16 bits can hold.
    ASSERT_NE(nullptr, wide);
    try {
        COGLImage image(wide, true);
        FAIL() << "texture " << image.getTexture();
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        EXPECT_NE(nullptr, strstr(e.obtenerDescripcion(), "COGLImage::createTexture")) << e.obtenerDescripcion();
    }
    SDL_FreeSurface(wide);
}

namespace
{

// Tiles of sub-rectangles, turned, flipped and faded, some with alpha 0.
void drawTiles(COGLImage& image)
{
    for (int i = 0; i < 6; ++i) {
        // The alpha changes with each tile, 255, 215, 0, 135, 95, 55, so a batch that took one
        // alpha for all its pictures would look different.
        image.setAlpha(static_cast<unsigned char>(i == 2 ? 0 : 255 - 40 * i));
        image.drawRectRotated(10 + 70 * i, 30, QVX::CRect(0, 0, 64, 64), 0, false, false);
        image.drawRectRotated(10 + 70 * i, 120, QVX::CRect(32, 0, 32, 64), 30.0f * i, i % 2 == 1, i % 3 == 1);
        image.drawRect(10 + 70 * i, 220, QVX::CRect(0, 32, 64, 32), i % 2 == 0, false);
        image.draw(10 + 70 * i, 280, false, i % 2 == 1);
        image.drawRotated(10 + 70 * i, 350, -45, false, false);
    }
}

} // namespace

TEST_F(Texture, ABatchDrawsTheSamePixelsAsSeparateDraws)
{
    COGLImage image("quad.png", true);
    image.setDimensions(64, 64);
    GLWindow::clear();
    drawTiles(image);
    // The whole frame is kept, as the batch has to match it in every pixel and not only within the
    // tiles.
    std::vector<GLubyte> separate = GLWindow::readFrame();

    GLWindow::clear();
    image.beginBatch();
    drawTiles(image);
    image.endBatch();
    EXPECT_TRUE(separate == GLWindow::readFrame());
    // Catches a call that GL does not allow while a batch is open, even if the picture came out
    // right.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(Texture, ABatchNeedsATexture)
{
    COGLImage target(16, 16, true);
    target.deleteTexture();
    // The batch is refused before it is opened, so the endBatch after it finds nothing to end and
    // raises no GL error.
    EXPECT_THROW(target.beginBatch(), CException);
    target.endBatch(); // no batch open: nothing
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Left out only where the blending keeps every pixel under alpha 0.
TEST_F(Texture, AlphaZeroDrawsNothingOnlyWhenBlendingKeepsThePixels)
{
    COGLImage image("quad.png", true);
    image.setDimensions(100, 100);
    image.setAlpha(0);
    CScreen* screen = CScreen::getInstance();
    // At alpha 0 the first two pairs give source * 0 + background * 1, the background unchanged.
    // GL_ONE with GL_ZERO writes the source whatever its alpha, and GL_SRC_ALPHA with GL_ZERO
    // writes black, so in those cases the draw can't be left out.
    struct Case {
        GLenum src, dst;
        bool invisible;
    } cases[] = {
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
        {GL_SRC_ALPHA, GL_ONE, true},
        {GL_ONE, GL_ZERO, false},
        {GL_SRC_ALPHA, GL_ZERO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        screen->setBlending(c.src, c.dst);
        EXPECT_EQ(c.invisible, screen->isAlphaZeroInvisible());
        GLWindow::clear();
        image.draw(0, 0, false, false);
        // White at a spot where the image is red means that nothing was drawn; this has to agree
        // with what the screen said.
        EXPECT_EQ(c.invisible, GLWindow::readPixel(25, 25) == zvtest::WHITE) << GLWindow::readPixel(25, 25);
    }
    // The screen is shared, so the usual blending is put back for the tests that run later.
    screen->setBlending(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
