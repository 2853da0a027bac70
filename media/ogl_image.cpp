/*
 * Turns surfaces into padded OpenGL textures and draws them as quads of two triangles.
 * createTexture takes the source or a converted copy, picks a texture size, uploads, and keeps in
 * m_s1 and m_t1 the fraction of the texture that the image covers. The draw methods work out
 * corners and texture coordinates and meet in emitQuad, which appends vertices to m_batch;
 * drawBatch hands them to CFrameCache with the texture and its serial, at once or at endBatch. A
 * PNG may still be waiting to be decoded, so whatever needs the texture calls loadPending first.
 */
#include "media/ogl_image.h"

#include <algorithm>
#include <cmath>

#include <GL/glew.h>

#include "media/screen.h"
#include "platform/kscommon/exception.h"

namespace
{

// The smallest power of two not below n: 960 gives 1024, 512 stays 512, and 0 or 1 gives 1.
int powerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

GLint internalFormat()
{
    if (COGLImage::st_enableTexCompression && GLEW_ARB_texture_compression)
        return GL_COMPRESSED_RGBA_ARB;
    return GL_RGBA8;
}

// The new texture is left bound, which the callers rely on for their next calls. GL's default
// minifying filter wants mipmaps; as none are made, the texture would be incomplete without
// GL_LINEAR.
GLuint newLinearTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// Makes the bound texture tw x th from s (in texture order) at its top-left,
// the texels beyond s clear, as a staging surface leaves them.
void uploadPadded(SDL_Surface* s, int tw, int th)
{
    // Null pixels only reserve the storage and leave its content undefined, hence the clear strips
    // further down.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(), tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0)
        return;
    // GL counts the row length in pixels, SDL the pitch in bytes; inTextureOrder has made sure
    // that the division is exact.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s->w, s->h, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels);
    // Back to tightly packed rows, as the clear strips and later uploads expect.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    const int right = tw - s->w;
    const int below = th - s->h;
    // One buffer, large enough for either strip. For 100 x 60 in 128 x 64 the right strip has 28 *
    // 64 = 1792 texels and the lower one 128 * 4 = 512, so 1792 are allocated.
    std::vector<Uint32> clear(static_cast<size_t>(std::max(right * th, tw * below)), 0);
    if (right > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, s->w, 0, right, th, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    if (below > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, s->h, tw, below, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
}

} // namespace

// Where the driver takes any size, one clear texel beyond a size that is not
// a power of two filters the edge as power-of-two padding does: stretched or
// turned, the image draws the same.
int COGLImage::textureSize(int n)
{
    const bool anySize = GLEW_ARB_texture_non_power_of_two || GLEW_VERSION_2_0;
    const int padded = powerOfTwo(n);
    // A width of 960 becomes 961 where any size is taken and 1024 otherwise; 1024 stays 1024 in
    // both cases.
    if (!anySize || st_padToPowerOfTwo || padded == n)
        return padded;
    return n + 1;
}

COGLImage::COGLImage(SDL_Surface* s, bool alpha)
{
    if (s == nullptr)
        throw CException(-1, "COGLImage::ctor Creating texture from null surface ! \n");
    createTexture(s, alpha);
}

COGLImage::COGLImage(unsigned w, unsigned h, bool)
{
    createRender2Texture(w, h);
}

COGLImage::~COGLImage()
{
    deleteTexture();
    // Takes what is still charged to this image off the shared sum, or later images would be
    // refused too early.
    st_imageBytes -= m_chargedBytes;
}

void COGLImage::createTexture(SDL_Surface* source, bool alpha)
{
    // Comes first because it also zeroes the size and coordinates set below; if a later step
    // throws, the image is left without a texture.
    deleteTexture();
    // Owns the converted surface, if one is made; pixels may point into it, so it has to live
    // until the end of the function.
    SurfacePtr copy;
    SDL_Surface* pixels = textureSource(source, alpha, copy);
    const int w = pixels->w, h = pixels->h;
    const int tw = textureSize(w), th = textureSize(h);
    if (textureTooLarge(tw, th))
        throw CException(-13, "COGLImage::createTexture Could not make a texture of %dx%d from %s: too large \n", w, h,
                         m_file.empty() ? "a surface" : m_file.c_str());
    m_texture = static_cast<int>(upload(pixels, tw, th));
    // GL may hand out a deleted texture's name again, so the name alone would not tell the new
    // content from the old.
    m_serial = CFrameCache::newSerial();
    keepTransparency(pixels);
    m_alphaMode = alpha;
    setDimensions(source->w, source->h);
    // An image 960 wide in a texture 1024 wide ends at 0.9375.
    m_s1 = static_cast<float>(w) / static_cast<float>(tw);
    m_t1 = static_cast<float>(h) / static_cast<float>(th);
}

SDL_Surface* COGLImage::textureSource(SDL_Surface* source, bool alpha, SurfacePtr& copy)
{
    if (alpha && inTextureOrder(source))
        return source;
    copy.reset(alpha ? SDL_DisplayFormatAlpha(source) : SDL_DisplayFormat(source));
    if (!copy)
        throw CException(-13, "COGLImage::createTexture Could not set to format %s \n", SDL_GetError());
    return copy.get();
}

bool COGLImage::inTextureOrder(const SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    // The pitch must be whole pixels for uploadPadded's row length. With compression on the answer
    // is no, so that upload fills a staging surface and sends the texture in one glTexImage2D
    // instead of in parts.
    return f->BytesPerPixel == 4 && f->Rmask == RED_MASK && f->Gmask == GREEN_MASK && f->Bmask == BLUE_MASK &&
           f->Amask == ALPHA_MASK && s->pitch % 4 == 0 && !st_enableTexCompression;
}

bool COGLImage::textureTooLarge(int tw, int th)
{
    // Stays 0 without an OpenGL video surface, which skips the GL limit; the staging width of
    // 65535 / 4 = 16383 is checked regardless.
    GLint maxSize = 0;
    const SDL_Surface* video = SDL_GetVideoSurface();
    if (video != nullptr && (video->flags & SDL_OPENGL) != 0)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return tw > MAX_STAGING_WIDTH || (maxSize > 0 && (tw > maxSize || th > maxSize));
}

GLuint COGLImage::upload(SDL_Surface* copy, int tw, int th)
{
    SurfacePtr staging;
    // Made before the texture, so that a failure here leaves no texture name behind. SDL hands the
    // surface out zeroed, which makes the texels around the image clear.
    if (!inTextureOrder(copy)) {
        staging.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, tw, th, 32, RED_MASK, GREEN_MASK, BLUE_MASK, ALPHA_MASK));
        if (!staging)
            throw CException(-13, "COGLImage::upload Could not create staging surface %dx%d: %s \n", tw, th,
                             SDL_GetError());
    }
    const GLuint texture = newLinearTexture();
    // GL repeats textures by default, and linear filtering would then blend the opposite edge into
    // the border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!staging) {
        uploadPadded(copy, tw, th);
        return texture;
    }
    // Copy the alpha channel instead of blending it into the empty staging surface.
    if ((copy->flags & SDL_SRCALPHA) != 0)
        SDL_SetAlpha(copy, 0, 0);
    SDL_Rect area = {0, 0, static_cast<Uint16>(copy->w), static_cast<Uint16>(copy->h)};
    SDL_BlitSurface(copy, &area, staging.get(), &area);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(), tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, staging->pixels);
    return texture;
}

void COGLImage::createRender2Texture(unsigned w, unsigned h)
{
    deleteTexture();
    m_width = static_cast<float>(w);
    m_height = static_cast<float>(h);

    m_texture = static_cast<int>(newLinearTexture());
    m_serial = CFrameCache::newSerial();
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Measured against the power-of-two size the texture is later filled at, not the w x h
    // reserved above: 800 x 600 gives 800 / 1024 = 0.78125 and 600 / 1024 = 0.5859.
    m_s1 = static_cast<float>(w) / static_cast<float>(powerOfTwo(static_cast<int>(w)));
    m_t1 = static_cast<float>(h) / static_cast<float>(powerOfTwo(static_cast<int>(h)));
}

void COGLImage::bind()
{
    loadPending();
    if (m_texture < 0)
        throw CException(-13, "COGLImage::bind Texture not loaded !\n");
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
}

void COGLImage::quad(float x0, float y0, float x1, float y1, const STexCoords& c)
{
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    emitQuad(corners, c);
}

void COGLImage::rotatedQuad(float x, float y, float w, float h, float angle, const STexCoords& c)
{
    // As glRotatef(angle, 0, 0, -1) about the centre.
    const float hw = w / 2, hh = h / 2;
    const float radians = angle * static_cast<float>(M_PI / 180.0);
    const float cosA = std::cos(radians), sinA = std::sin(radians);
    const float cx = x + hw, cy = y + hh;
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    float corners[4][2];
    // With y pointing down, 90 degrees takes the top-left corner of a 4 x 2 quad from (-2, -1) to
    // (-1, 2) about the centre: it becomes the bottom-left one, a counter-clockwise turn.
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = cx + cosA * local[i][0] + sinA * local[i][1];
        corners[i][1] = cy - sinA * local[i][0] + cosA * local[i][1];
    }
    emitQuad(corners, c);
}

// Two triangles (a strip's), which a software renderer fills as one
// rectangle when they are axis-aligned.
void COGLImage::emitQuad(const float corners[4][2], const STexCoords& c)
{
    // Nothing to draw: blending keeps every pixel under alpha 0.
    if (m_alpha == 0 && CScreen::getInstance()->isAlphaZeroInvisible())
        return;
    // Before the test of m_undecodable, as decoding may fail only now; that test in turn comes
    // before bind, which throws when there is no texture.
    loadPending();
    if (m_undecodable)
        return;
    if (!m_batching)
        bind();
    // Top-left, top-right, bottom-left, then bottom-left, top-right, bottom-right: both triangles
    // share the diagonal.
    static const int ORDER[6] = {0, 1, 2, 2, 1, 3};
    const float tex[4][2] = {{c.s0, c.t0}, {c.s1, c.t0}, {c.s0, c.t1}, {c.s1, c.t1}};
    const float* m = m_affine;
    for (int i : ORDER) {
        const float x = corners[i][0], y = corners[i][1];
        // The matrix is stored by columns: {2, 0, 0, 2, 10, 0} takes (3, 4) to (16, 8).
        m_batch.push_back({m_transformed ? m[0] * x + m[2] * y + m[4] : x,
                           m_transformed ? m[1] * x + m[3] * y + m[5] : y, tex[i][0], tex[i][1], 255, 255, 255,
                           m_alpha});
    }
    if (!m_batching)
        drawBatch();
}

void COGLImage::drawBatch()
{
    if (!m_batch.empty())
        CFrameCache::getInstance()->draw(GL_TRIANGLES, m_batch.data(), m_batch.size(), static_cast<unsigned>(m_texture),
                                         m_serial);
    m_batch.clear();
}

void COGLImage::beginBatch()
{
    loadPending();
    // A second beginBatch changes nothing, and one endBatch closes both. For an undecodable image
    // m_batching stays false, so endBatch does nothing either.
    if (m_batching || m_undecodable)
        return;
    bind();
    m_batching = true;
}

void COGLImage::setTransform(const float* affine)
{
    m_transformed = affine != nullptr;
    // The six values are copied, so the caller's array need not outlive the call.
    if (m_transformed)
        std::copy(affine, affine + 6, m_affine);
}

void COGLImage::endBatch()
{
    if (!m_batching)
        return;
    m_batching = false;
    drawBatch();
}

COGLImage::STexCoords COGLImage::wholeCoords(bool flipX, bool flipY) const
{
    return {flipX ? m_s1 : m_s0, flipY ? m_t1 : m_t0, flipX ? m_s0 : m_s1, flipY ? m_t0 : m_t1};
}

// A display size of 0 (an image zoomed to nothing) maps every rectangle to
// the texture's origin instead of dividing by zero.
COGLImage::STexCoords COGLImage::rectCoords(const QVX::CRect& r, bool flipX, bool flipY) const
{
    float sx = m_width != 0 ? m_s1 / m_width : 0;
    float ty = m_height != 0 ? m_t1 / m_height : 0;
    // For an image 100 wide in 128 texels, m_s1 is 0.78125 and a rectangle at x 10, 20 wide, spans
    // 0.078125 to 0.234375; flipped, it runs from 0.703125 to 0.546875.
    const float s0 = r.x * sx, s1 = (r.x + r.w) * sx;
    const float t0 = r.y * ty, t1 = (r.y + r.h) * ty;
    // A flip mirrors across the whole image.
    return {flipX ? m_s1 - s0 : s0, flipY ? m_t1 - t0 : t0, flipX ? m_s1 - s1 : s1, flipY ? m_t1 - t1 : t1};
}

void COGLImage::draw(float x, float y, bool flipX, bool flipY)
{
    quad(x, y, x + m_width, y + m_height, wholeCoords(flipX, flipY));
}

void COGLImage::drawRotated(float x, float y, float angle, bool flipX, bool flipY)
{
    rotatedQuad(x, y, m_width, m_height, angle, wholeCoords(flipX, flipY));
}

bool COGLImage::drawRect(float x, float y, const QVX::CRect& r, bool flipX, bool flipY)
{
    quad(x, y, x + r.w, y + r.h, rectCoords(r, flipX, flipY));
    return true;
}

bool COGLImage::drawRectRotated(float x, float y, const QVX::CRect& r, float angle, bool flipX, bool flipY)
{
    rotatedQuad(x, y, r.w, r.h, angle, rectCoords(r, flipX, flipY));
    return true;
}

void COGLImage::setDimensions(int w, int h)
{
    m_width = static_cast<float>(w);
    m_height = static_cast<float>(h);
}

void COGLImage::setScaleFactor(float sx, float sy)
{
    // Multiplies the present size, so calls add up: 2 and then 0.5 is back at the start.
    // rectCoords divides by the same size, so its rectangles are in scaled units.
    m_width *= sx;
    m_height *= sy;
}

void COGLImage::restoreDimensions()
{
    if (hasPixels())
        m_width = static_cast<float>(m_pixelWidth);
    m_height = hasPixels() ? static_cast<float>(m_pixelHeight) : 0;
}

int COGLImage::getTexture()
{
    loadPending();
    return m_texture;
}

void COGLImage::deleteTexture()
{
    // Otherwise the next draw would decode the waiting PNG and bring the image back.
    m_pending = false;
    dropPng();
    m_decoded.reset();
    m_undecodable = false;
    if (m_texture >= 0) {
        // Told while the texture still exists and m_serial still stands for its content.
        CFrameCache::getInstance()->textureChanging(m_serial);
        GLuint name = static_cast<GLuint>(m_texture);
        if (glIsTexture(name))
            glDeleteTextures(1, &name);
    }
    m_s0 = m_t0 = m_s1 = m_t1 = 0;
    m_width = m_height = 0;
    m_texture = -1;
    deleteImageOnly();
}
