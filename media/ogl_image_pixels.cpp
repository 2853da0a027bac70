// COGLImage's decoding (a PNG checked whole when made, decoded when first
// used) and what it keeps of the pixels.

#include "media/ogl_image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <GL/glew.h>
#include <SDL/SDL_image.h>

#include "core/logger.h"
#include "media/fs_manager.h"
#include "media/png_check.h"
#include "platform/kscommon/exception.h"

namespace
{

[[noreturn]] void refuse(const CException& why)
{
    throw CImageNotLoaded(why);
}

// The raw pixel (x, y) of a locked or unlocked surface, inside it.
Uint32 rawPixel(const SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
        return p[0] | p[1] << 8 | p[2] << 16;
    case 4:
        return *reinterpret_cast<const Uint32*>(p);
    default:
        return 0;
    }
}

} // namespace

COGLImage::COGLImage(std::string file, bool alpha)
{
    int w = 0, h = 0;
    std::string png = checkedPng(file, w, h);
    m_chargedBytes = textureBytes(w, h) + static_cast<long long>(png.size());
    st_imageBytes += m_chargedBytes;
    // Put off: decoded and uploaded when first used, where in the texture it will be.
    m_png = std::move(png);
    m_pending = true;
    m_file = file;
    m_alphaMode = alpha;
    m_pixelWidth = w;
    m_pixelHeight = h;
    setDimensions(w, h);
    m_s1 = static_cast<float>(w) / static_cast<float>(textureSize(w));
    m_t1 = static_cast<float>(h) / static_cast<float>(textureSize(h));
}

long long COGLImage::textureBytes(int w, int h)
{
    return 4LL * textureSize(w) * textureSize(h);
}

bool COGLImage::withinBudget(long long bytes)
{
    return bytes <= MAX_IMAGE_BYTES - st_imageBytes;
}

// Every refusal comes before the work it would cost: the size, and the
// budget, before the image data is inflated.
std::string COGLImage::checkedPng(const std::string& file, int& w, int& h)
{
    const char* name = file.c_str();
    QVX::FsManager* fs = QVX::FsManager::getInstance();
    SDL_RWops* ops = fs->open(name, 0);
    if (ops == nullptr)
        refuse(CException(-13, "COGLImage:: Could not load image %s reason %s \n", name, fs->getError()));
    std::unique_ptr<SDL_RWops, int (*)(SDL_RWops*)> closer(ops, [](SDL_RWops* o) { return SDL_RWclose(o); });
    CPngCheck png(ops);
    const CPngCheck::EResult header = png.readHeader();
    if (header == CPngCheck::PNG_OTHER)
        refuse(CException(-13, "COGLImage:: Could not load image %s: not a PNG \n", name));
    if (header != CPngCheck::PNG_WHOLE)
        refuse(CException(-13, "COGLImage:: Could not load image %s \n", name));
    w = png.getWidth();
    h = png.getHeight();
    if (static_cast<long long>(w) * h > MAX_FILE_PIXELS || textureTooLarge(textureSize(w), textureSize(h)))
        refuse(CException(-13, "COGLImage:: Could not load image %s: %dx%d is too large \n", name, w, h));
    const CException pastBudget(-13,
                                "COGLImage:: Could not load image %s: %dx%d would take the images past %lld MiB \n",
                                name, w, h, MAX_IMAGE_BYTES >> 20);
    if (!withinBudget(textureBytes(w, h)))
        refuse(pastBudget);
    if (png.readImage() != CPngCheck::PNG_WHOLE)
        refuse(CException(-13, "COGLImage:: Could not load image %s \n", name));
    if (!withinBudget(textureBytes(w, h) + static_cast<long long>(png.decodable().size())))
        refuse(pastBudget);
    return std::move(png.decodable());
}

// The PNG as checked when the image was made: what the file holds now
// plays no part. Its bytes go once decoded, whatever came of it.
COGLImage::SurfacePtr COGLImage::decode()
{
    SDL_RWops* ops = SDL_RWFromConstMem(m_png.data(), static_cast<int>(m_png.size()));
    SurfacePtr loaded(ops != nullptr ? IMG_LoadPNG_RW(ops) : nullptr);
    if (ops != nullptr)
        SDL_RWclose(ops);
    dropPng();
    if (!loaded)
        throw CException(-13, "COGLImage:: Could not load image %s \n", m_file.c_str());
    return loaded;
}

void COGLImage::dropPng()
{
    const long long bytes = static_cast<long long>(m_png.size());
    std::string().swap(m_png);
    m_chargedBytes -= bytes;
    st_imageBytes -= bytes;
}

void COGLImage::loadPending(bool maskOnly)
{
    if (!m_pending || (maskOnly && m_decoded))
        return;
    m_pending = maskOnly;
    // The display size set meanwhile stays.
    const float width = m_width, height = m_height;
    try {
        SurfacePtr loaded = std::move(m_decoded);
        if (!loaded)
            loaded = decode();
        if (maskOnly) {
            SurfacePtr copy;
            keepTransparency(textureSource(loaded.get(), m_alphaMode, copy));
            m_decoded = std::move(loaded);
        } else {
            createTexture(loaded.get(), m_alphaMode);
        }
    } catch (const CException& e) {
        CLogger::log(0, "%s, drawn as nothing \n", e.reason().c_str());
        m_pending = false;
        m_undecodable = true;
    }
    m_width = width;
    m_height = height;
}

void COGLImage::keepTransparency(SDL_Surface* copy)
{
    m_pixelWidth = copy->w;
    m_pixelHeight = copy->h;
    const Uint32 alphaMask = copy->format->Amask;
    // Pixels with alpha come 32-bit (SDL_DisplayFormatAlpha's, the texture's
    // order); any other count as not clear.
    if (alphaMask == 0 || copy->format->BytesPerPixel != 4 || (SDL_MUSTLOCK(copy) && SDL_LockSurface(copy) < 0))
        return;
    m_clear.assign(static_cast<size_t>(m_pixelWidth) * static_cast<size_t>(m_pixelHeight), false);
    for (int y = 0; y < m_pixelHeight; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(copy->pixels) + y * copy->pitch);
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_pixelWidth);
        for (int x = 0; x < m_pixelWidth; ++x, ++i)
            if ((row[x] & alphaMask) == 0)
                m_clear[i] = true;
    }
    if (SDL_MUSTLOCK(copy))
        SDL_UnlockSurface(copy);
}

bool COGLImage::isClear(int x, int y)
{
    loadPending(true);
    if (!hasPixels())
        return false;
    // Outside the image the pixel is 0, whose alpha is 0 only with per-pixel alpha.
    if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight)
        return !m_clear.empty();
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_pixelWidth) + static_cast<size_t>(x);
    return !m_clear.empty() && m_clear[i];
}

SDL_Surface* COGLImage::getSurface()
{
    loadPending();
    if (m_surface || !hasPixels() || m_texture < 0)
        return m_surface.get();
    // The texels hold the copy as uploaded; converted as the source was, they are it.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    std::vector<Uint32> texels(static_cast<size_t>(tw) * static_cast<size_t>(th));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    SurfacePtr rgba(SDL_CreateRGBSurfaceFrom(texels.data(), m_pixelWidth, m_pixelHeight, 32, tw * 4, RED_MASK,
                                             GREEN_MASK, BLUE_MASK, ALPHA_MASK));
    if (rgba)
        m_surface.reset(m_alphaMode ? SDL_DisplayFormatAlpha(rgba.get()) : SDL_DisplayFormat(rgba.get()));
    return m_surface.get();
}

Uint32 COGLImage::getPixel(int x, int y)
{
    SDL_Surface* s = getSurface();
    if (s == nullptr || x < 0 || y < 0 || x >= s->w || y >= s->h)
        return 0;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0)
        return 0;
    const Uint32 pixel = rawPixel(s, x, y);
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return pixel;
}

void COGLImage::deleteImageOnly()
{
    m_surface.reset();
    m_pixelWidth = m_pixelHeight = 0;
    std::vector<bool>().swap(m_clear);
}
