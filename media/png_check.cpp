/*
 * Checks a PNG from start to end while building a reduced copy of it for the decoder. readHeader
 * must come first: it takes the size and pixel format and works out how many bytes the image data
 * has to inflate to. readImage then goes through the chunks, and readData verifies each one's CRC,
 * keeps what the decoder needs and passes image data to inflateData, whose output checkRows
 * examines row by row. The copy in m_decodable is complete only once readImage returns PNG_WHOLE.
 * Input is streamed through one buffer, and inflated pixels are discarded after the check.
 */
#include "media/png_check.h"

#include <algorithm>
#include <cstring>

namespace
{

const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t BUFFER_SIZE = 64 * 1024;
// PNG's largest chunk length; and a palette's at most 256 entries.
const Uint32 MAX_CHUNK_LENGTH = 0x7FFFFFFFu;
const Uint32 MAX_PALETTE_LENGTH = 3 * 256;

Uint32 bigEndian(const unsigned char* p)
{
    return static_cast<Uint32>(p[0]) << 24 | static_cast<Uint32>(p[1]) << 16 | static_cast<Uint32>(p[2]) << 8 | p[3];
}

void putBigEndian(std::string& out, size_t at, Uint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

void appendBigEndian(std::string& out, Uint32 v)
{
    out.append(4, '\0');
    putBigEndian(out, out.size() - 4, v);
}

bool isType(const unsigned char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// Chunk types are four ASCII letters; an upper-case first one marks a
// chunk the decoder must understand.
bool validType(const unsigned char* type)
{
    for (int i = 0; i < 4; ++i) {
        // Clearing bit 0x20 turns a lower-case ASCII letter into its capital, so one range test
        // covers both cases.
        const unsigned char c = type[i] & ~0x20;
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

bool isCritical(const unsigned char* type)
{
    return (type[0] & 0x20) == 0;
}

// Bits of one pixel for a bit depth and colour type the format allows, 0
// for any other pair.
int bitsPerPixel(int depth, int colourType)
{
    const bool wide = depth == 8 || depth == 16;
    const bool any = depth == 1 || depth == 2 || depth == 4 || wide;
    switch (colourType) {
    case 0: // grey
        return any ? depth : 0;
    case 2: // RGB
        return wide ? 3 * depth : 0;
    case 3: // palette indices
        return any && depth != 16 ? depth : 0;
    case 4: // grey and alpha
        return wide ? 2 * depth : 0;
    case 6: // RGBA
        return wide ? 4 * depth : 0;
    default:
        return 0;
    }
}

// The size of pass (0 to 6) of an Adam7-interlaced image, or of the only
// pass (0) of one that is not.
void passSize(int pass, bool interlaced, Uint32 w, Uint32 h, Uint32& pw, Uint32& ph)
{
    if (!interlaced) {
        pw = w;
        ph = h;
        return;
    }
    static const Uint32 X0[7] = {0, 4, 0, 2, 0, 1, 0}, Y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const Uint32 DX[7] = {8, 8, 4, 4, 2, 2, 1}, DY[7] = {8, 8, 8, 4, 4, 2, 2};
    // Counts the columns X0, X0+DX, ... that lie inside the image, rounding up. For width 5, pass
    // 1 gives (5 - 4 + 7) / 8 = 1; for width 4 it has no column at all, and the test before it
    // keeps the unsigned subtraction from wrapping.
    pw = w > X0[pass] ? (w - X0[pass] + DX[pass] - 1) / DX[pass] : 0;
    ph = h > Y0[pass] ? (h - Y0[pass] + DY[pass] - 1) / DY[pass] : 0;
}

unsigned long long rowBytes(Uint32 pixels, int bitsPerPixel)
{
    // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2.
    return (static_cast<unsigned long long>(pixels) * static_cast<unsigned>(bitsPerPixel) + 7) / 8;
}

int passes(bool interlaced)
{
    return interlaced ? 7 : 1;
}

} // namespace

CPngCheck::CPngCheck(SDL_RWops* ops) : m_ops(ops), m_buffer(BUFFER_SIZE)
{
    // Null allocator fields make zlib use its own malloc and free.
    std::memset(&m_zlib, 0, sizeof m_zlib);
}

// m_ops is left open, as it belongs to whoever passed it in.
CPngCheck::~CPngCheck()
{
    if (m_zlibOpen)
        inflateEnd(&m_zlib);
}

// Hands out up to n bytes straight from the buffer, refilling it only when it is used up. A count
// below n is therefore normal and callers loop; for n above 0, a result of 0 means the input ended
// or failed. The pointer holds until the next call.
size_t CPngCheck::next(size_t n, const unsigned char*& at)
{
    if (m_at == m_end) {
        const int got = SDL_RWread(m_ops, m_buffer.data(), 1, static_cast<int>(m_buffer.size()));
        m_at = 0;
        m_end = got > 0 ? static_cast<size_t>(got) : 0;
    }
    const size_t k = std::min(n, m_end - m_at);
    at = m_buffer.data() + m_at;
    m_at += k;
    return k;
}

bool CPngCheck::read(unsigned char* out, size_t n)
{
    while (n > 0) {
        const unsigned char* at = nullptr;
        const size_t k = next(n, at);
        if (k == 0)
            return false;
        std::memcpy(out, at, k);
        out += k;
        n -= k;
    }
    return true;
}

CPngCheck::EResult CPngCheck::readHeader()
{
    unsigned char signature[8];
    if (!read(signature, 8) || std::memcmp(signature, SIGNATURE, 8) != 0)
        return PNG_OTHER;
    unsigned char chunk[8 + 13 + 4];
    // IHDR has a fixed layout: 4 bytes of length, 4 of type, 13 of data, then the CRC at offset
    // 21. The CRC covers type and data, 17 bytes from offset 4.
    if (!read(chunk, sizeof chunk) || bigEndian(chunk) != 13 || !isType(chunk + 4, "IHDR") ||
        bigEndian(chunk + 21) != crc32(crc32(0, nullptr, 0), chunk + 4, 17))
        return PNG_BROKEN;
    const unsigned char* data = chunk + 8;
    const Uint32 width = bigEndian(data), height = bigEndian(data + 4);
    const int depth = data[8], colourType = data[9];
    // Deflate, adaptive filtering, no interlace or Adam7: the only ones there are.
    if (width == 0 || height == 0 || width > MAX_CHUNK_LENGTH || height > MAX_CHUNK_LENGTH || data[10] != 0 ||
        data[11] != 0 || data[12] > 1 || bitsPerPixel(depth, colourType) == 0)
        return PNG_BROKEN;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_bitsPerPixel = bitsPerPixel(depth, colourType);
    m_interlaced = data[12] == 1;
    m_colourType = colourType;
    m_palette = colourType == 3;
    for (int pass = 0; pass < passes(m_interlaced); ++pass) {
        Uint32 pw = 0, ph = 0;
        passSize(pass, m_interlaced, width, height, pw, ph);
        // Each row carries one filter byte before its pixels: a plain 10x4 image of 1 bit expects
        // 4 * (1 + 2) = 12 bytes. A pass without columns has no rows, so no filter bytes either.
        if (pw > 0)
            m_expected += ph * (1 + rowBytes(pw, m_bitsPerPixel));
    }
    // checkRows steps to the next pass before its first row, which makes that pass 0.
    m_pass = -1;
    m_decodable.assign(reinterpret_cast<const char*>(SIGNATURE), 8);
    m_decodable.append(reinterpret_cast<const char*>(chunk), sizeof chunk);
    return PNG_WHOLE;
}

CPngCheck::EResult CPngCheck::readImage()
{
    enum { BEFORE_DATA, IN_DATA, AFTER_DATA } data = BEFORE_DATA;
    Uint32 paletteEntries = 0;
    bool transparency = false;
    for (;;) {
        unsigned char head[8];
        if (!read(head, 8))
            return PNG_BROKEN;
        const Uint32 length = bigEndian(head);
        const unsigned char* type = head + 4;
        if (length > MAX_CHUNK_LENGTH || !validType(type) || isType(type, "IHDR"))
            return PNG_BROKEN;
        if (isType(type, "IDAT")) {
            // One run of image data, after the palette of a palette image.
            if (data == AFTER_DATA || (m_palette && paletteEntries == 0))
                return PNG_BROKEN;
            if (data == BEFORE_DATA)
                beginImageData();
            data = IN_DATA;
            if (!readData(head, KEEP_IMAGE_DATA))
                return PNG_BROKEN;
            continue;
        }
        // Another chunk ends the run of image data, and a later IDAT is then refused.
        if (data == IN_DATA)
            data = AFTER_DATA;
        EKeep keep = DROP;
        if (isType(type, "IEND")) {
            // readData still runs for the empty IEND, to verify its CRC. The file is whole only if
            // image data was seen, its zlib stream reached its end, and it inflated to exactly the
            // size the header implies.
            if (length != 0 || !readData(head, DROP) || data != AFTER_DATA || !m_streamEnded ||
                m_inflated != m_expected)
                return PNG_BROKEN;
            endDecodable();
            return PNG_WHOLE;
        } else if (isType(type, "PLTE")) {
            if (paletteEntries > 0 || data != BEFORE_DATA || length == 0 || length > MAX_PALETTE_LENGTH ||
                length % 3 != 0)
                return PNG_BROKEN;
            paletteEntries = length / 3;
            // Outside palette images a PLTE is only a suggestion for display, so it is checked but
            // left out of the copy.
            keep = m_palette ? KEEP_CHUNK : DROP;
        } else if (isType(type, "tRNS")) {
            // The decoder reads a palette's transparency only after it, and
            // only the first one before the image data, of the length its
            // colour type gives; it passes over the others.
            if (m_palette && paletteEntries == 0 && data == BEFORE_DATA)
                return PNG_BROKEN;
            // A palette of 9 bytes has 3 entries, so its tRNS may hold 1 to 3 bytes. Grey with
            // alpha and RGBA never fit, so their tRNS is dropped.
            const bool fits = m_colourType == 0   ? length == 2
                              : m_colourType == 2 ? length == 6
                                                  : m_palette && length > 0 && length <= paletteEntries;
            keep = data == BEFORE_DATA && !transparency && fits ? KEEP_CHUNK : DROP;
            transparency = transparency || keep == KEEP_CHUNK;
        } else if (isCritical(type)) {
            return PNG_BROKEN;
        }
        if (!readData(head, keep))
            return PNG_BROKEN;
    }
}

bool CPngCheck::readData(const unsigned char head[8], EKeep keep)
{
    const Uint32 length = bigEndian(head);
    // A chunk's CRC covers its type and data but not its length. As it is stored last, bytes are
    // appended before they are verified; a mismatch fails the whole check.
    uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
    if (keep == KEEP_CHUNK)
        m_decodable.append(reinterpret_cast<const char*>(head), 8);
    for (Uint32 left = length; left > 0;) {
        const unsigned char* at = nullptr;
        const size_t n = next(left, at);
        if (n == 0)
            return false;
        crc = crc32(crc, at, static_cast<uInt>(n));
        if (keep != DROP)
            m_decodable.append(reinterpret_cast<const char*>(at), n);
        if (keep == KEEP_IMAGE_DATA) {
            // Runs on across the IDAT chunks, whose data is joined into one chunk in the copy, so
            // their own CRCs can't be reused.
            m_imageDataCrc = crc32(m_imageDataCrc, at, static_cast<uInt>(n));
            if (!inflateData(at, n))
                return false;
        }
        left -= static_cast<Uint32>(n);
    }
    unsigned char stored[4];
    if (!read(stored, 4) || bigEndian(stored) != crc)
        return false;
    if (keep == KEEP_CHUNK)
        m_decodable.append(reinterpret_cast<const char*>(stored), 4);
    return true;
}

void CPngCheck::beginImageData()
{
    // The length isn't known yet, so four zero bytes hold its place until endDecodable fills them
    // in, at the offset remembered here.
    m_imageDataAt = m_decodable.size();
    m_decodable.append("\0\0\0\0IDAT", 8);
    m_imageDataCrc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>("IDAT"), 4);
}

void CPngCheck::endDecodable()
{
    // The 8 bytes taken off are the chunk's own length and type.
    const size_t length = m_decodable.size() - m_imageDataAt - 8;
    putBigEndian(m_decodable, m_imageDataAt, static_cast<Uint32>(length));
    appendBigEndian(m_decodable, static_cast<Uint32>(m_imageDataCrc));
    // IEND is always empty, so its CRC is a constant. The explicit count is needed because the
    // text begins with zero bytes.
    m_decodable.append("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
}

// As the decoder inflates it (the window size the stream's own header
// gives), into a scratch block, never more than one byte past the size
// declared: data that would inflate further is refused there.
bool CPngCheck::inflateData(const unsigned char* data, size_t n)
{
    if (!m_zlibOpen) {
        if (inflateInit2(&m_zlib, 0) != Z_OK)
            return false;
        m_zlibOpen = true;
    }
    m_zlib.next_in = const_cast<Bytef*>(data);
    m_zlib.avail_in = static_cast<uInt>(n);
    unsigned char out[32 * 1024];
    while (m_zlib.avail_in > 0) {
        // Input is left over although the zlib stream has ended.
        if (m_streamEnded)
            return false;
        // Never 0, since m_inflated stays within m_expected here. With 12 bytes expected and 10
        // inflated, room is 3: 2 bytes complete the image, and a third shows there is too much.
        const uInt room = static_cast<uInt>(std::min<unsigned long long>(sizeof out, m_expected - m_inflated + 1));
        m_zlib.next_out = out;
        m_zlib.avail_out = room;
        const int result = inflate(&m_zlib, Z_NO_FLUSH);
        const size_t produced = room - m_zlib.avail_out;
        m_inflated += produced;
        if (m_inflated > m_expected || !checkRows(out, produced))
            return false;
        if (result == Z_STREAM_END)
            m_streamEnded = true;
        else if (result != Z_OK)
            return false;
    }
    return true;
}

// Every row begins with its filter, 0 to 4; the decoder refuses others.
bool CPngCheck::checkRows(const unsigned char* data, size_t n)
{
    while (n > 0) {
        // Blocks may split a row anywhere, so the bytes still due in the current row are kept in
        // m_rowLeft between calls and skipped here.
        if (m_rowLeft > 0) {
            const size_t k = static_cast<size_t>(std::min<unsigned long long>(n, m_rowLeft));
            data += k;
            n -= k;
            m_rowLeft -= k;
            continue;
        }
        Uint32 pw = 0, ph = 0;
        // A loop, because passes of a small interlaced image may be empty. Running out of passes
        // means there is data after the last row.
        while (m_rowsLeft == 0) {
            if (++m_pass >= passes(m_interlaced))
                return false;
            passSize(m_pass, m_interlaced, static_cast<Uint32>(m_width), static_cast<Uint32>(m_height), pw, ph);
            m_rowsLeft = pw > 0 ? ph : 0;
        }
        // Needed again, since pw is still 0 when the pass was already under way.
        passSize(m_pass, m_interlaced, static_cast<Uint32>(m_width), static_cast<Uint32>(m_height), pw, ph);
        if (*data > 4)
            return false;
        ++data;
        --n;
        --m_rowsLeft;
        // The filter byte has just been taken, so only the pixels remain: 2 bytes for 10 pixels of
        // 1 bit.
        m_rowLeft = rowBytes(pw, m_bitsPerPixel);
    }
    return true;
}
