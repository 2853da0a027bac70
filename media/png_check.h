#pragma once

#include <string>
#include <vector>

#include <SDL/SDL_rwops.h>
#include <zlib.h>

// Reads a PNG file through once, from its start to IEND, and checks it
// whole before anything decodes it: chunks and checksums, the header's
// values, a palette where one is needed, and the image data, inflated with
// zlib as the decoder will, but no further than the size the header
// declares. What the decoder needs of the file is kept: decoding that
// cannot fail on the file's data, nor run longer than its pixels take, and
// that reads no compressed text or colour profile (zTXt, iTXt, iCCP are
// never inflated). Reads through a buffer of its own.
class CPngCheck
{
public:
    enum EResult {
        PNG_OTHER,  // no PNG
        PNG_BROKEN, // a PNG that is not whole or not sound
        PNG_WHOLE
    };

    // ops is read from where it stands; it stays the caller's.
    explicit CPngCheck(SDL_RWops* ops);
    ~CPngCheck();

    // The signature and the header; PNG_WHOLE when both are sound, the size
    // then in getWidth and getHeight.
    EResult readHeader();
    // After readHeader: the chunks that follow, up to IEND.
    EResult readImage();

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // After readImage: a PNG of the header, the palette and transparency,
    // all image data in one chunk, and the end; what the decoder reads
    // instead of the file. The caller may take it.
    std::string& decodable() { return m_decodable; }

private:
    CPngCheck(const CPngCheck&) = delete;
    CPngCheck& operator=(const CPngCheck&) = delete;

    // Copies n bytes of the file; false at its end.
    bool read(unsigned char* out, size_t n);
    // Up to n bytes of the file where they lie in the buffer; 0 at its end.
    size_t next(size_t n, const unsigned char*& at);
    // What of a chunk goes into m_decodable: nothing, the whole chunk, or
    // its data into the one image data chunk (inflated and checked).
    enum EKeep { DROP, KEEP_CHUNK, KEEP_IMAGE_DATA };
    // The data of the chunk whose length and type are head, through its
    // checksum; false when it is cut, the checksum is wrong or image data
    // does not inflate as it should.
    bool readData(const unsigned char head[8], EKeep keep);
    // Image data read: inflated and checked row by row; false past the
    // declared size or where zlib fails.
    bool inflateData(const unsigned char* data, size_t n);
    bool checkRows(const unsigned char* data, size_t n);
    // Starts the one image data chunk of m_decodable; ends it and the file.
    void beginImageData();
    void endDecodable();

    SDL_RWops* m_ops;
    std::vector<unsigned char> m_buffer;
    size_t m_at = 0;
    size_t m_end = 0;

    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    bool m_interlaced = false;
    int m_colourType = 0;
    bool m_palette = false; // a palette image (colour type 3)

    z_stream m_zlib;
    bool m_zlibOpen = false;
    bool m_streamEnded = false;
    unsigned long long m_inflated = 0; // bytes of filtered rows so far
    unsigned long long m_expected = 0; // bytes the header declares
    // Where the inflated rows stand: the interlace pass, rows left in it,
    // bytes left in the row (0 at a filter byte).
    int m_pass = 0;
    unsigned m_rowsLeft = 0;
    unsigned long long m_rowLeft = 0;

    std::string m_decodable;
    size_t m_imageDataAt = 0; // the image data chunk's length in m_decodable
    uLong m_imageDataCrc = 0;
};
