/*
 * Cuts one image into rectangles and draws the current one. Loading reads a file's text through
 * FsManager, parses it and walks the tree: a "framesprite" element loads the image and "frame"
 * elements append rectangles to m_frames. The image has to come first, because addFrame clips
 * against its pixel size and adds nothing without it. Drawing and the transparency test then look
 * rectangles up through getFrame.
 */
#include "media/frame_sprite.h"

#include <strings.h>

#include <tinyxml.h>

#include "media/fs_manager.h"
#include "media/ogl_image.h"
#include "platform/kscommon/exception.h"
#include "platform/kscommon/xml_text.h"

CFrameSprite::CFrameSprite(std::string image)
{
    cargar(image, true, true);
}

CFrameSprite::CFrameSprite(std::string dir, std::string file)
{
    cargaXML(dir, file);
}

bool CFrameSprite::cargaXML(std::string dir, std::string file)
{
    std::string text;
    if (!QVX::FsManager::getInstance()->readString(file.c_str(), text))
        return false;
    TiXmlDocument document;
    KSCommon::SXmlFailure failure;
    if (!KSCommon::parseXml(text, document, TIXML_DEFAULT_ENCODING, &failure))
        throw CException(-1, "CFrameSprite::cargaXML Error cargando XML(%d,%d) %s \n", failure.row, failure.column,
                         failure.description.c_str());
    XML2FrameSprite(dir, &document);
    return true;
}

void CFrameSprite::XML2FrameSprite(std::string dir, TiXmlNode* node)
{
    if (node == nullptr)
        return;
    // The document node, comments and text give null here and are only passed through to their
    // children.
    if (TiXmlElement* element = node->ToElement()) {
        if (element->ValueStr() == "framesprite")
            XMLAttribFrameSprite(dir, element);
        else if (element->ValueStr() == "frame")
            XMLAttribFrame(element);
    }
    // Handling a node before its children and later siblings gets the image loaded ahead of the
    // frames that follow it.
    for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
        XML2FrameSprite(dir, child);
}

void CFrameSprite::XMLAttribFrameSprite(std::string, TiXmlElement* element)
{
    const char* img = element->Attribute("img");
    if (img == nullptr)
        throw CException(-13, "CFrameSprite::XMLAttribFrameSprite Could not find 'img' property\n");
    const char* noppalpha = element->Attribute("noppalpha");
    const char* cache = element->Attribute("cache");
    // Both flags default to true and only one word, in any letter case, turns each off:
    // noppalpha="1" still leaves alpha on.
    bool alpha = !(noppalpha != nullptr && strcasecmp(noppalpha, "true") == 0);
    bool cached = !(cache != nullptr && strcasecmp(cache, "false") == 0);
    cargar(img, cached, alpha);
}

void CFrameSprite::XMLAttribFrame(TiXmlElement* element)
{
    int values[4] = {0, 0, 0, 0};
    const char* names[4] = {"x", "y", "w", "h"};
    // QueryIntAttribute leaves its target untouched on failure, so the zeros above survive.
    for (int i = 0; i < 4; ++i)
        element->QueryIntAttribute(names[i], &values[i]);
    addFrame(QVX::CRect(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                        static_cast<float>(values[3])));
}

int CFrameSprite::addFrame(const QVX::CRect& r)
{
    if (m_image == nullptr || !m_image->hasPixels())
        return -1;
    // On a 100x50 image, (90, 0, 20, 20) is stored as (90, 0, 10, 20).
    m_frames.push_back(r.clip(
        QVX::CRect(0, 0, static_cast<float>(m_image->getPixelWidth()), static_cast<float>(m_image->getPixelHeight()))));
    return static_cast<int>(m_frames.size()) - 1;
}

QVX::CRect CFrameSprite::getFrame(unsigned i) const
{
    if (i < m_frames.size())
        return m_frames[i];
    if (m_image == nullptr)
        return QVX::CRect();
    return QVX::CRect(0, 0, m_image->getWidth(), m_image->getHeight());
}

bool CFrameSprite::setCurrentFrame(unsigned frame)
{
    if (frame >= m_frames.size())
        return false;
    m_currentFrame = frame;
    return true;
}

void CFrameSprite::clearAllFrames()
{
    m_frames.clear();
    // The old index could lie beyond the frames added next.
    m_currentFrame = 0;
}

void CFrameSprite::draw()
{
    if (m_frames.empty()) {
        CSprite::draw();
        return;
    }
    if (m_image == nullptr)
        return;
    // The image may be shared through the cache, so the sprite sets its own alpha just before
    // drawing.
    m_image->setAlpha(m_alpha);
    m_image->drawRectRotated(m_rect.x, m_rect.y, getFrame(m_currentFrame), m_rotation, m_flipX, m_flipY);
}

void CFrameSprite::drawClipped(const QVX::CRect& clip)
{
    if (m_image == nullptr)
        return;
    const QVX::CRect frame = m_frames.empty() ? QVX::CRect(0, 0, m_rect.w, m_rect.h) : getFrame(m_currentFrame);
    QVX::CRect destination(m_rect.x, m_rect.y, frame.w, frame.h);
    QVX::CRect c = destination.clip(clip);
    if (c.w <= 0 || c.h <= 0)
        return;
    // The source moves by as much as clipping moved the destination. A sprite at (10, 10) with
    // frame (64, 0, 32, 32) and clip (20, 10, 100, 100) gives c = (20, 10, 22, 32) and part = (74,
    // 0, 22, 32).
    const QVX::CRect part(frame.x + (c.x - destination.x), frame.y + (c.y - destination.y), c.w, c.h);
    m_image->setAlpha(m_alpha);
    m_image->drawRectRotated(c.x, c.y, part, m_rotation, m_flipX, m_flipY);
}

Uint32 CFrameSprite::getPixel(int x, int y)
{
    return m_image != nullptr ? m_image->getPixel(x, y) : 0;
}

bool CFrameSprite::isTransparent(int x, int y, int frame)
{
    if (m_image == nullptr || !m_image->hasPixels())
        return false;
    QVX::CRect f = getFrame(frame >= 0 ? static_cast<unsigned>(frame) : getCurrentFrame());
    // The far edges are exclusive: in a frame 32 wide, x = 31 is the last column inside.
    if (x < 0 || y < 0 || x >= f.w || y >= f.h)
        return true;
    return m_image->isClear(static_cast<int>(f.x + x), static_cast<int>(f.y + y));
}
