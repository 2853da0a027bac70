/*
 * Holds the one image a sprite draws and replaces it on request with one from the image cache, one
 * made from a surface, or a render target. Each loader releases the old image, records how the new
 * one is held, obtains it and stores its size in the sprite's rectangle. Drawing and batching do
 * nothing while there is no image.
 */
#include "media/sprite.h"

#include <utility>

#include "core/logger.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "platform/kscommon/exception.h"

CSprite::~CSprite()
{
    // A destructor must not throw: an image the cache no longer holds (it was
    // cleared under the sprite) is reported and forgotten.
    try {
        releaseImage();
    } catch (const CException& e) {
        CLogger::log(0, "CSprite::~CSprite %s \n", e.reason().c_str());
    }
}

void CSprite::releaseImage()
{
    // The pointer is cleared before dispose(), which can throw, so a later release cannot give the
    // same image back twice.
    COGLImage* image = std::exchange(m_image, nullptr);
    if (image != nullptr && m_cached)
        CImageCache::getInstance()->dispose(m_file, m_alphaMode);
    else
        delete image;
}

void CSprite::draw()
{
    if (m_image == nullptr)
        return;
    m_image->setAlpha(m_alpha);
    m_image->drawRotated(m_rect.x, m_rect.y, m_rotation, m_flipX, m_flipY);
}

void CSprite::beginBatch()
{
    if (m_image != nullptr)
        m_image->beginBatch();
}

void CSprite::endBatch()
{
    if (m_image != nullptr)
        m_image->endBatch();
}

void CSprite::cargar(std::string file, bool cached, bool alpha)
{
    // Must precede the assignments below: a cached image is given back under the old m_file and
    // m_alphaMode.
    releaseImage();
    m_cached = cached;
    m_alphaMode = alpha;
    m_file = file;
    m_image = CImageCache::getInstance()->get(file, alpha, cached);
    m_rect.w = m_image->getWidth();
    m_rect.h = m_image->getHeight();
}

void CSprite::creaAPartirDe(SDL_Surface* s)
{
    releaseImage();
    m_cached = false;
    m_image = new COGLImage(s, m_alphaMode);
    m_rect.w = m_image->getWidth();
    m_rect.h = m_image->getHeight();
}

void CSprite::crearRender2Texture(unsigned w, unsigned h)
{
    releaseImage();
    m_cached = false;
    m_image = new COGLImage(w, h, true);
    m_rect.w = static_cast<float>(w);
    m_rect.h = static_cast<float>(h);
}
