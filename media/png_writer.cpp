/*
 * Builds a PNG file in memory from raw pixels: each row gets a filter byte in front, all rows are
 * deflated in one call, and the result goes between a header chunk and an end chunk. pngBytes
 * frames all three through pngChunk, and putU32 writes the integers for both.
 */
#include "media/png_writer.h"

#include <stdexcept>
#include <vector>

#include <zlib.h>

namespace QVX
{

namespace
{

void putU32(std::string& out, uLong v)
{
    // Most significant byte first, as PNG wants: 640 gives 00 00 02 80.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

} // namespace

std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    putU32(chunk, data.size());
    // Joined because the checksum covers the type as well, but not the length.
    const std::string body = type + data;
    chunk += body;
    putU32(chunk, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    return chunk;
}

std::string pngBytes(int width, int height, const std::string& rgba)
{
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        throw std::invalid_argument("pngBytes: the pixels are not width * height * 4 bytes");
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::string raw;
    raw.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // filter: none
        raw.append(rgba, y * rowBytes, rowBytes);
    }
    // Worst-case size; packedSize goes in as the capacity and comes back as the bytes used.
    std::vector<Bytef> packed(compressBound(raw.size()));
    uLongf packedSize = packed.size();
    if (compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK)
        throw std::runtime_error("zlib compress failed");

    std::string header;
    putU32(header, width);
    putU32(header, height);
    // Bit depth 8, RGBA, deflate, no filter, no interlace.
    header.append("\x08\x06\0\0\0", 5);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", header);
    png += pngChunk("IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    png += pngChunk("IEND", "");
    return png;
}

} // namespace QVX
