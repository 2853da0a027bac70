#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL/SDL_rwops.h>
#include <SDL/SDL_video.h>

#include "media/frame_cache.h"
#include "media/rect.h"
#include "platform/kscommon/exception.h"

// An image file that does not load (missing, no PNG, broken, too large,
// past the budget of all images): CException -13 naming the file, a kind
// of its own so that a loader may leave out such an image and nothing else.
class CImageNotLoaded : public CException
{
public:
    explicit CImageNotLoaded(const CException& why) : CException(why) {}
};

// One OpenGL texture made from an image file or a surface, or reserved as a
// render target, drawn as textured quads at its display size (logical
// units) with its own alpha. Needs the screen's GL context. Of the pixels
// only the pixel size and which are clear (for hit tests) are kept.
class COGLImage
{
public:
    // The file must be a PNG: read through once and checked whole here
    // (CPngCheck: chunks, checksums, the image data inflated no further than
    // its size), its size against MAX_FILE_PIXELS and the largest texture,
    // and its texture against MAX_IMAGE_BYTES. What was checked is kept and
    // decoded when first used (the file is not read again); should that
    // still fail, it is logged once and the image draws nothing (no draw
    // throws mid-frame). Throws CImageNotLoaded, naming the file, when it
    // cannot be opened, is no PNG or a broken one, is too large, or would
    // take the images past their budget.
    COGLImage(std::string file, bool alpha);
    // The caller keeps s. Throws CException -1 for a null surface, -13 when
    // it cannot be made a texture.
    COGLImage(SDL_Surface* s, bool alpha);
    // A render target of w x h (see createRender2Texture).
    COGLImage(unsigned w, unsigned h, bool unused);
    virtual ~COGLImage();

    // Replaces the texture with one made from source (alpha: with per-pixel
    // alpha), at its top-left, padded with clear texels (see textureSize).
    void createTexture(SDL_Surface* source, bool alpha);
    // Reserves a texture that is then filled at the power-of-two size from
    // the frame buffer (glCopyTexImage2D).
    void createRender2Texture(unsigned w, unsigned h);

    // Throws CException -13 when there is no texture.
    void bind();

    // Each draws one quad with (255, 255, 255, alpha); the rotated ones turn
    // about its centre, a positive angle counter-clockwise on screen.
    void draw(float x, float y, bool flipX, bool flipY);
    void drawRotated(float x, float y, float angle, bool flipX, bool flipY);
    // r is a sub-rectangle of the image in display units, drawn at r's size.
    bool drawRect(float x, float y, const QVX::CRect& r, bool flipX, bool flipY);
    bool drawRectRotated(float x, float y, const QVX::CRect& r, float angle, bool flipX, bool flipY);

    // The draws in between are sent at endBatch as one draw; meanwhile
    // nothing else is drawn and neither the drawing state nor the alpha
    // changes. beginBatch throws CException -13 when there is no texture.
    void beginBatch();
    void endBatch();
    // affine = {a, b, c, d, e, f} moves the corners of later draws on the CPU
    // to (a x + c y + e, b x + d y + f), so that they share a batch; null: none.
    void setTransform(const float* affine);

    // The display size; the texture is untouched.
    void setDimensions(int w, int h);
    void setScaleFactor(float sx, float sy);
    // Back to the pixel size (height 0 without pixels).
    void restoreDimensions();

    // Whether the pixel size and transparency are known: false for render
    // targets and after deleteImageOnly.
    bool hasPixels() const { return m_pixelWidth > 0; }
    int getPixelWidth() const { return m_pixelWidth; }
    int getPixelHeight() const { return m_pixelHeight; }
    // Whether the pixel (x, y) has alpha 0; outside the image, true with
    // per-pixel alpha and false without; false without pixels.
    bool isClear(int x, int y);
    // The pixels as createTexture converted its source, owned by the image;
    // null without pixels or texture. The first call reads the texture back
    // (about an upload's cost); the copy is kept until deleteImageOnly.
    SDL_Surface* getSurface();
    // The raw pixel (x, y) of getSurface in its format (1 to 4 bytes); 0
    // without it or outside it.
    Uint32 getPixel(int x, int y);
    // Forgets the pixel size, transparency and surface read back; the texture stays.
    void deleteImageOnly();
    // Frees the texture and what is kept of the pixels.
    void deleteTexture();

    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    unsigned char getAlpha() const { return m_alpha; }
    void setAlpha(unsigned char alpha) { m_alpha = alpha; }
    // The GL texture name, -1 when none.
    int getTexture();
    float getS0() const { return m_s0; }
    float getT0() const { return m_t0; }
    float getS1() const { return m_s1; }
    float getT1() const { return m_t1; }

    // Off unless a caller sets them: textures stored compressed (when
    // GL_ARB_texture_compression is present); padded to powers of two as on
    // a driver that takes no other sizes.
    static inline bool st_enableTexCompression = false;
    static inline bool st_padToPowerOfTwo = false;

    // The most that the images made from files take together: their
    // textures (4 bytes a texel) and the PNGs kept until decoded. The shipped
    // game holds at most 22 MiB at once (the level pages with their forty
    // pictures; all its 156 images together decode to 37 MiB); an image that
    // would take the sum past this is refused. Room for fifteen images of
    // MAX_FILE_PIXELS.
    static constexpr long long MAX_IMAGE_BYTES = 256LL << 20;
    // What the images made from files take now.
    static long long getImageBytes() { return st_imageBytes; }

private:
    COGLImage(const COGLImage&) = delete;
    COGLImage& operator=(const COGLImage&) = delete;

    struct SSurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SSurfaceDeleter>;
    // Bytes R, G, B, A in memory, as textures are uploaded.
    static const Uint32 RED_MASK = 0x000000FF;
    static const Uint32 GREEN_MASK = 0x0000FF00;
    static const Uint32 BLUE_MASK = 0x00FF0000;
    static const Uint32 ALPHA_MASK = 0xFF000000;
    // SDL 1.2 keeps a surface's pitch in 16 bits.
    static const int MAX_STAGING_WIDTH = 65535 / 4;
    // The most pixels of an image file: eight times the largest the game
    // ships (960 x 540), a decode of 16 MiB at most.
    static const long long MAX_FILE_PIXELS = 2048 * 2048;

    struct STexCoords {
        float s0, t0, s1, t1;
    };
    STexCoords wholeCoords(bool flipX, bool flipY) const;
    STexCoords rectCoords(const QVX::CRect& r, bool flipX, bool flipY) const;
    void quad(float x0, float y0, float x1, float y1, const STexCoords& c);
    void rotatedQuad(float x, float y, float w, float h, float angle, const STexCoords& c);
    // Corners top-left, top-right, bottom-left, bottom-right; drawn at once
    // or kept for the batch.
    void emitQuad(const float corners[4][2], const STexCoords& c);
    void drawBatch();

    // A new texture, bound, of tw x th holding copy (through a staging surface
    // unless in the texture's byte order) at its top-left, the texels beyond
    // clear. Throws CException -13 when it cannot be made.
    static unsigned upload(SDL_Surface* copy, int tw, int th);
    void keepTransparency(SDL_Surface* copy);
    // The texture's width or height for an image's.
    static int textureSize(int n);
    // Whether a texture of tw x th is more than SDL can stage or, where there
    // is a GL context, than GL_MAX_TEXTURE_SIZE.
    static bool textureTooLarge(int tw, int th);
    // The file checked a whole PNG whose size (w x h) makes a texture within
    // the budget; what the decoder is to read of it. CImageNotLoaded naming
    // the file when it is not.
    static std::string checkedPng(const std::string& file, int& w, int& h);
    static long long textureBytes(int w, int h);
    // Whether bytes more stay within MAX_IMAGE_BYTES.
    static bool withinBudget(long long bytes);
    // Decodes m_png, then lets it go; CException -13 when it does not decode.
    SurfacePtr decode();
    // Lets the kept PNG go, and what it was charged.
    void dropPng();
    // Source itself in alpha mode when it is in the texture's byte order,
    // else source converted to the screen's format, held by copy.
    static SDL_Surface* textureSource(SDL_Surface* source, bool alpha, SurfacePtr& copy);
    static bool inTextureOrder(const SDL_Surface* s);
    // Decodes and uploads a PNG put off; maskOnly (a hit test) keeps which
    // pixels are clear and the decoded pixels, uploaded when drawn.
    void loadPending(bool maskOnly = false);

    bool m_pending = false;
    std::string m_png; // checked, until decoded
    SurfacePtr m_decoded;
    std::string m_file;
    bool m_alphaMode = false;
    bool m_undecodable = false;
    SurfacePtr m_surface; // read back by getSurface
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    // Row by row; empty for an image without per-pixel alpha.
    std::vector<bool> m_clear;
    unsigned char m_alpha = 255;
    float m_s0 = 0, m_t0 = 0, m_s1 = 0, m_t1 = 0;
    int m_texture = -1;
    float m_width = 0;
    float m_height = 0;
    bool m_batching = false;
    std::vector<CFrameCache::SVertex> m_batch;
    // Which upload the texture holds, to tell frames apart.
    uint64_t m_serial = 0;
    bool m_transformed = false;
    float m_affine[6] = {1, 0, 0, 1, 0, 0};

    // What this image is charged against MAX_IMAGE_BYTES, and the sum.
    long long m_chargedBytes = 0;
    static inline long long st_imageBytes = 0;
};
