/*
 * Encodes small RGBA images with QVX::pngBytes and decodes them again through SDL_image, comparing
 * size and pixels. Inputs whose dimensions and byte count disagree must throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include "media/png_writer.h"

namespace
{

// The RGBA bytes of pixel (x, y) of png as SDL_image reads it back.
std::string readBack(const std::string& png, int x, int y, int* w, int* h)
{
    // The final 1 makes SDL_image close the RWops, which reads png's own memory without copying
    // it.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    if (loaded == nullptr)
        return "not loaded";
    *w = loaded->w;
    *h = loaded->h;
    SDL_Surface* rgba =
        SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    // Turns off alpha blending so that the blit copies the source alpha instead of mixing colours
    // into the empty target.
    SDL_SetAlpha(loaded, 0, 255);
    SDL_BlitSurface(loaded, nullptr, rgba, nullptr);
    // Rows are pitch bytes apart, which can exceed width times 4.
    const char* p = static_cast<const char*>(rgba->pixels) + y * rgba->pitch + x * 4;
    std::string pixel(p, 4);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return pixel;
}

} // namespace

TEST(PngWriter, EveryPixelReadsBackInItsPlace)
{
    // 3 x 2, rows from the top, each pixel different in every channel.
    const std::string rgba("\x10\x20\x30\xff"
                           "\x40\x50\x60\x80"
                           "\x70\x80\x90\x00"
                           "\xa0\xb0\xc0\xff"
                           "\xd0\xe0\xf0\x40"
                           "\x01\x02\x03\xfe",
                           24);
    const std::string png = QVX::pngBytes(3, 2, rgba);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            int w = 0, h = 0;
            // Pixel (1, 1) starts at byte (1 * 3 + 1) * 4 = 16, the d0 e0 f0 40 group.
            EXPECT_EQ(rgba.substr((y * 3 + x) * 4, 4), readBack(png, x, y, &w, &h)) << x << ", " << y;
            EXPECT_EQ(3, w);
            EXPECT_EQ(2, h);
        }
}

TEST(PngWriter, PixelsOfTheWrongSizeThrow)
{
    EXPECT_THROW(QVX::pngBytes(2, 2, std::string(15, '\0')), std::invalid_argument);
    EXPECT_THROW(QVX::pngBytes(2, 2, std::string(17, '\0')), std::invalid_argument);
    // The product -1 * -4 * 4 is 16, equal to the string's length, so a size comparison alone
    // would accept these negative dimensions.
    EXPECT_THROW(QVX::pngBytes(-1, -4, std::string(16, '\0')), std::invalid_argument);
    EXPECT_NO_THROW(QVX::pngBytes(0, 0, ""));
}
