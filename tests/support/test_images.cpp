/*
 * Builds PNG files in memory, sound ones and ones damaged in chosen ways, and reads single pixels
 * of the game's own images. The functions that draw end in QVX::pngBytes, which gets the pixels
 * row by row, four bytes each. Those that damage a PNG edit the bytes of a finished file. pngFile
 * instead joins a file from its chunks, and its image data can come from uniformRows passed
 * through deflated.
 */
#include "tests/support/test_images.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <zlib.h>

#include "media/png_writer.h"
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

std::string pngBytes(int w, int h, const std::function<Rgba(int x, int y)>& pixel)
{
    std::string rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = pixel(x, y);
            rgba += char(c.r);
            rgba += char(c.g);
            rgba += char(c.b);
            rgba += char(c.a);
        }
    return QVX::pngBytes(w, h, rgba);
}

std::string pngBytes(int w, int h, Rgba colour)
{
    return pngBytes(w, h, [colour](int, int) { return colour; });
}

std::string quadrantPng(int w, int h, Rgba tl, Rgba tr, Rgba bl, Rgba br)
{
    return pngBytes(w, h, [=](int x, int y) {
        // With w = 5 the split is at 2: columns 0 and 1 are left, 2 to 4 right.
        bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? br : bl) : (right ? tr : tl);
    });
}

std::string cutPng(const std::string& png)
{
    return png.substr(0, png.size() / 2);
}

std::string undecodablePng(const std::string& png)
{
    std::string out = png;
    // Chunks after the 8-byte signature: length, type, data, checksum.
    for (size_t at = 8; at + 12 <= out.size();) {
        // The step through unsigned char keeps bytes from 0x80 up from being sign-extended, which
        // would spoil the length.
        const auto byte = [&out](size_t i) { return static_cast<uLong>(static_cast<unsigned char>(out[i])); };
        const size_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (out.compare(at + 4, 4, "IDAT") == 0) {
            // Zeros are no zlib stream: the first byte already names no valid compression method,
            // so inflating fails at the start.
            std::fill(out.begin() + static_cast<long>(at + 8), out.begin() + static_cast<long>(at + 8 + length), '\0');
            // The checksum covers type and data but not the length field, hence length + 4 bytes
            // from at + 4.
            const uLong crc =
                crc32(0, reinterpret_cast<const Bytef*>(out.data() + at + 4), static_cast<uInt>(length + 4));
            for (int i = 0; i < 4; ++i)
                out[at + 8 + length + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
        }
        // Length, type and checksum take 12 bytes; from a 13-byte IHDR at 8 this moves to 8 + 12 +
        // 13 = 33.
        at += 12 + length;
    }
    return out;
}

std::string resizedPng(const std::string& png, Uint32 w, Uint32 h)
{
    std::string out = png;
    // IHDR comes first: its length and type at 8, width at 16, height at
    // 20, the checksum of type and data at 29.
    const auto put = [&out](size_t at, uLong v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, w);
    put(20, h);
    // The 17 bytes are the type (4) and the header data (13), so width and height must be in place
    // before this.
    put(29, crc32(0, reinterpret_cast<const Bytef*>(out.data() + 12), 17));
    return out;
}

std::string deflated(const std::string& raw)
{
    // compressBound is the worst case, so the output fits; size goes in as the room available and
    // comes out as the bytes used.
    std::vector<Bytef> packed(compressBound(raw.size()));
    uLongf size = packed.size();
    compress(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    return std::string(reinterpret_cast<const char*>(packed.data()), size);
}

std::string pngFile(Uint32 w, Uint32 h, int depth, int colourType, bool interlaced, const std::string& chunks,
                    const std::string& imageData)
{
    std::string header;
    for (Uint32 v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((v >> shift) & 0xFF);
    header += static_cast<char>(depth);
    header += static_cast<char>(colourType);
    header += std::string(2, '\0') + static_cast<char>(interlaced ? 1 : 0);
    return std::string("\x89PNG\r\n\x1a\n", 8) + QVX::pngChunk("IHDR", header) + chunks +
           QVX::pngChunk("IDAT", imageData) + QVX::pngChunk("IEND", "");
}

std::string uniformRows(Uint32 w, Uint32 h, int bitsPerPixel, bool interlaced, const std::string& pixel)
{
    // Adam7: each pass's first column and row, and its steps.
    static const Uint32 X0[7] = {0, 4, 0, 2, 0, 1, 0}, Y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const Uint32 DX[7] = {8, 8, 4, 4, 2, 2, 1}, DY[7] = {8, 8, 8, 4, 4, 2, 2};
    std::string rows;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        // The pass's columns, rounded up: in pass 1, w = 5 gives (5 - 4 + 8 - 1) / 8 = 1. For w =
        // 4 the comparison gives 0 and keeps the unsigned subtraction from wrapping in narrower
        // images.
        const Uint32 pw = !interlaced ? w : w > X0[pass] ? (w - X0[pass] + DX[pass] - 1) / DX[pass] : 0;
        const Uint32 ph = !interlaced ? h : h > Y0[pass] ? (h - Y0[pass] + DY[pass] - 1) / DY[pass] : 0;
        std::string row;
        // Smaller pixels share bytes and the row is padded to a whole one: 10 pixels of 1 bit take
        // (10 + 7) / 8 = 2 bytes.
        if (bitsPerPixel >= 8)
            for (Uint32 x = 0; x < pw; ++x)
                row += pixel;
        else
            row.assign((pw * bitsPerPixel + 7) / 8, pixel[0]);
        // A pass without columns adds nothing, not even filter bytes.
        for (Uint32 y = 0; pw > 0 && y < ph; ++y)
            rows += '\0' + row;
    }
    return rows;
}

Rgba dataPngPixel(const std::string& file, int x, int y)
{
    SDL_Surface* loaded = IMG_Load(sourcePath("data/" + file).c_str());
    if (loaded == nullptr)
        return CLEAR;
    SDL_Surface* rgba =
        SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    // With blending off the blit copies the source's alpha; otherwise it would blend and keep the
    // target's alpha.
    SDL_SetAlpha(loaded, 0, 255);
    SDL_BlitSurface(loaded, nullptr, rgba, nullptr);
    // The masks put red in the lowest byte, so on a little-endian machine memory holds r, g, b, a.
    // Nothing checks x and y, which must lie inside the image.
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Rgba colour = {p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return colour;
}

} // namespace zvtest
