// The check of a PNG before it is decoded: any bytes are refused or pass,
// and what passes decodes, to the size the header gave, and passes the
// check again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <SDL/SDL_image.h>

#include "media/png_check.h"

namespace
{

// Larger images cost time, not paths through the check.
const long long MAX_PIXELS = 256 * 256;

// The decodable PNG of bytes when they pass, "" when they are refused.
std::string checked(const std::string& bytes, int& w, int& h)
{
    SDL_RWops* ops = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    CPngCheck png(ops);
    std::string decodable;
    if (png.readHeader() == CPngCheck::PNG_WHOLE &&
        static_cast<long long>(png.getWidth()) * png.getHeight() <= MAX_PIXELS &&
        png.readImage() == CPngCheck::PNG_WHOLE) {
        w = png.getWidth();
        h = png.getHeight();
        decodable = std::move(png.decodable());
    }
    SDL_RWclose(ops);
    return decodable;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int w = 0, h = 0;
    const std::string decodable = checked(std::string(reinterpret_cast<const char*>(data), size), w, h);
    if (decodable.empty())
        return 0;
    int againW = 0, againH = 0;
    if (checked(decodable, againW, againH) != decodable || againW != w || againH != h)
        std::abort();
    SDL_RWops* ops = SDL_RWFromConstMem(decodable.data(), static_cast<int>(decodable.size()));
    SDL_Surface* surface = IMG_LoadPNG_RW(ops);
    SDL_RWclose(ops);
    if (surface == nullptr || surface->w != w || surface->h != h)
        std::abort();
    SDL_FreeSurface(surface);
    return 0;
}
