#pragma once

#include <string>

namespace QVX
{

// The bytes of an 8-bit RGBA PNG file of width x height. rgba holds the
// pixels row by row from the top, four bytes (red, green, blue, alpha) each:
// width * height * 4 bytes. Throws std::invalid_argument when its size is
// not that, std::runtime_error when zlib fails.
std::string pngBytes(int width, int height, const std::string& rgba);
// One chunk of a PNG file: the length of data, type (four letters), data,
// and the checksum of type and data.
std::string pngChunk(const std::string& type, const std::string& data);

} // namespace QVX
