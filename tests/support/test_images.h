#pragma once

#include <functional>
#include <ostream>
#include <string>

#include <SDL/SDL_types.h>

namespace zvtest
{

struct Rgba {
    Uint8 r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Rgba& c);

// True when every channel differs by at most tolerance.
bool near(const Rgba& a, const Rgba& b, int tolerance);

const Rgba RED = {255, 0, 0, 255};
const Rgba GREEN = {0, 255, 0, 255};
const Rgba BLUE = {0, 0, 255, 255};
const Rgba YELLOW = {255, 255, 0, 255};
const Rgba WHITE = {255, 255, 255, 255};
const Rgba BLACK = {0, 0, 0, 255};
const Rgba CLEAR = {0, 0, 0, 0};

// The bytes of an 8-bit RGBA PNG file of w x h whose pixel (x, y) is pixel(x, y).
std::string pngBytes(int w, int h, const std::function<Rgba(int x, int y)>& pixel);
// A PNG of one colour.
std::string pngBytes(int w, int h, Rgba colour);
// PNG files whose header is sound but whose body does not decode: cut in
// half, and with the image data zeroed but every checksum made right again
// (only decoding finds that one out).
std::string cutPng(const std::string& png);
std::string undecodablePng(const std::string& png);
// The PNG with the size in its header made w x h, its checksum right: a
// small file that claims to be a large image.
std::string resizedPng(const std::string& png, Uint32 w, Uint32 h);
// raw as a zlib stream.
std::string deflated(const std::string& raw);
// A PNG of the header (w x h, bit depth, colour type, interlaced or not),
// the chunks given (QVX::pngChunk makes one), the image data (imageData,
// the zlib stream of the filtered rows) in one chunk, and the end; nothing
// is checked.
std::string pngFile(Uint32 w, Uint32 h, int depth, int colourType, bool interlaced, const std::string& chunks,
                    const std::string& imageData);
// The filtered rows (filter 0) of an image whose every pixel is pixel (its
// bytes; for fewer than 8 bits a pixel, one byte repeated along the row),
// pass by pass when interlaced.
std::string uniformRows(Uint32 w, Uint32 h, int bitsPerPixel, bool interlaced, const std::string& pixel);
// The pixel (x, y) of a PNG of the game's data (a path under data/);
// CLEAR when it does not load.
Rgba dataPngPixel(const std::string& file, int x, int y);
// A PNG split into four quadrants: top-left, top-right, bottom-left, bottom-right.
std::string quadrantPng(int w, int h, Rgba tl, Rgba tr, Rgba bl, Rgba br);

} // namespace zvtest
