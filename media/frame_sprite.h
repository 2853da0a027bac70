#pragma once

#include <string>
#include <vector>

#include <SDL/SDL_types.h>

#include "media/drawable.h"
#include "media/rect.h"
#include "media/sprite.h"

class TiXmlNode;
class TiXmlElement;

// A sprite whose image is a sheet of frames (rectangles in image pixels), one
// of which is current and drawn. Without frames it behaves as its whole image.
//
// Frame-sprite file: a "framesprite" element with "img" (required), optional
// "noppalpha" ("true": no per-pixel alpha) and "cache" ("false": owned
// image), followed in document order by "frame" elements with integer "x",
// "y", "w", "h" (missing or unreadable: 0).
class CFrameSprite : public CSprite, public IAnimable
{
public:
    CFrameSprite() = default;
    // The image through the image cache, with per-pixel alpha; no frames.
    explicit CFrameSprite(std::string image);
    // cargaXML(dir, file); a file that cannot be read leaves no image.
    CFrameSprite(std::string dir, std::string file);

    void draw() override;

    unsigned getCurrentFrame() const override { return m_currentFrame; }
    bool setCurrentFrame(unsigned frame) override;
    unsigned getNumFrames() const override { return static_cast<unsigned>(m_frames.size()); }
    // Draws the part of the current frame inside clip (logical units).
    virtual void drawClipped(const QVX::CRect& clip);

    // False when the file cannot be read; CException -1 when it does not
    // parse, -13 when "img" is missing. dir takes no part in any path.
    bool cargaXML(std::string dir, std::string file);
    // Reads the "framesprite" and "frame" elements under node in document order.
    void XML2FrameSprite(std::string dir, TiXmlNode* node);
    void XMLAttribFrameSprite(std::string dir, TiXmlElement* element);
    void XMLAttribFrame(TiXmlElement* element);

    // Appends r clipped to the image's pixels and returns its index; -1
    // (nothing added) without an image or without its pixel size.
    int addFrame(const QVX::CRect& r);
    // Frame i; beyond the frames, the whole image at its display size.
    QVX::CRect getFrame(unsigned i) const;
    void clearAllFrames();

    // The raw pixel (x, y) of the image (COGLImage::getPixel, which reads the
    // texture back the first time); 0 without an image or outside it.
    Uint32 getPixel(int x, int y);
    // Whether (x, y) of the frame (the current one for a negative frame) is
    // outside it or has alpha 0 (COGLImage::isClear); false without pixels.
    bool isTransparent(int x, int y, int frame);

private:
    unsigned m_currentFrame = 0;
    std::vector<QVX::CRect> m_frames;
};
