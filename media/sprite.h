#pragma once

#include <string>

#include <SDL/SDL_video.h>

#include "media/drawable.h"
#include "media/rect.h"

class COGLImage;

// A textured sprite: one image, taken from the image cache or owned, drawn
// at a position with alpha, flips and a rotation in degrees (about the
// negative z axis: positive turns counter-clockwise on screen).
class CSprite : public IDrawable
{
public:
    CSprite() = default;

    void setPosicion(float x, float y) override
    {
        m_rect.x = x;
        m_rect.y = y;
    }
    ~CSprite() override;
    // Nothing without an image.
    void draw() override;
    void setAlpha(unsigned char alpha) override { m_alpha = alpha; }
    bool getFlipX() const override { return m_flipX; }
    bool getFlipY() const override { return m_flipY; }
    void setFlipX(bool flip) override { m_flipX = flip; }
    void setFlipY(bool flip) override { m_flipY = flip; }
    // Releases the current image and takes file's from the image cache, at
    // its display size; exceptions pass through, leaving no image.
    virtual void cargar(std::string file, bool cached, bool alpha);
    // Releases the current image and makes an owned one from s (the caller keeps s).
    virtual void creaAPartirDe(SDL_Surface* s);
    // Releases the current image and makes an owned render target of w x h.
    virtual void crearRender2Texture(unsigned w, unsigned h);
    // The draws in between go into one batch of the image (see
    // COGLImage::beginBatch). Nothing without an image.
    void beginBatch();
    void endBatch();

    float getX() const { return m_rect.x; }
    float getY() const { return m_rect.y; }
    // Position and the size taken from the image when it was set.
    const QVX::CRect& getRect() const { return m_rect; }
    float getRotation() const { return m_rotation; }
    void setRotation(float degrees) { m_rotation = degrees; }
    unsigned char getAlpha() const { return m_alpha; }
    // Null when the sprite has none; owned by the sprite or the image cache.
    COGLImage* getImage() const { return m_image; }
    bool isCached() const { return m_cached; }
    bool getAlphaMode() const { return m_alphaMode; }
    const std::string& getFile() const { return m_file; }

protected:
    // Gives a cached image back to the cache or deletes an owned one.
    void releaseImage();

    std::string m_file;
    bool m_cached = false;
    bool m_alphaMode = true;
    bool m_flipX = false;
    bool m_flipY = false;
    float m_rotation = 0;
    unsigned char m_alpha = 255;
    COGLImage* m_image = nullptr;
    QVX::CRect m_rect;

private:
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;
};
