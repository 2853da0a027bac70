#include "tests/support/test_images.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <zlib.h>

#include "tests/support/temp_dir.h"

namespace zvtest
{

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

bool near(const Rgba& a, const Rgba& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

namespace
{

void putU32(std::string& out, uLong v)
{
    out += char((v >> 24) & 0xFF);
    out += char((v >> 16) & 0xFF);
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

void putChunk(std::string& out, const char* type, const std::string& data)
{
    putU32(out, data.size());
    std::string body = std::string(type, 4) + data;
    out += body;
    putU32(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
}

} // namespace

std::string pngBytes(int w, int h, const std::function<Rgba(int x, int y)>& pixel)
{
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw += '\0'; // filter: none
        for (int x = 0; x < w; ++x) {
            Rgba c = pixel(x, y);
            raw += char(c.r);
            raw += char(c.g);
            raw += char(c.b);
            raw += char(c.a);
        }
    }
    std::vector<Bytef> packed(compressBound(raw.size()));
    uLongf packedSize = packed.size();
    if (compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK)
        throw std::runtime_error("zlib compress failed");

    std::string header;
    putU32(header, w);
    putU32(header, h);
    header += char(8); // bit depth
    header += char(6); // RGBA
    header += std::string(3, '\0');

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    putChunk(png, "IEND", "");
    return png;
}

std::string pngBytes(int w, int h, Rgba colour)
{
    return pngBytes(w, h, [colour](int, int) { return colour; });
}

std::string quadrantPng(int w, int h, Rgba tl, Rgba tr, Rgba bl, Rgba br)
{
    return pngBytes(w, h, [=](int x, int y) {
        bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? br : bl) : (right ? tr : tl);
    });
}

Rgba dataPngPixel(const std::string& file, int x, int y)
{
    SDL_Surface* loaded = IMG_Load(sourcePath("data/" + file).c_str());
    if (loaded == nullptr)
        return CLEAR;
    SDL_Surface* rgba =
        SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    SDL_SetAlpha(loaded, 0, 255);
    SDL_BlitSurface(loaded, nullptr, rgba, nullptr);
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Rgba colour = {p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return colour;
}

} // namespace zvtest
