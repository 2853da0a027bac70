#pragma once

#include <list>
#include <string>

#include <SDL/SDL_video.h>

#include "gui/widget.h"

class CFrameSprite;
class CLabel;
class TiXmlElement;

// A block of text wrapped to the widget's width, in one font and colour, with
// inline images and forced line breaks. The text is XML element content:
// character data (entities and CDATA decoded, comments ignored) split into
// words at white space, "img" elements (attributes "src" required, "spacing"
// default 2, "paddingY" default 0) and "br" elements; other elements are
// ignored with their content. A word that is a single backslash also ends the
// line.
//
// The text is laid out once per change into line labels and image sprites
// (owned, not children: neither hit nor found by name), and the widget's
// height becomes the height of the laid-out text; its width never changes.
class CText : public CWidget
{
public:
    // Note the order: font before text.
    CText(const QVX::CRect& geom, CFrameSprite* sprite, int z, std::string font, std::string text, SDL_Color color);
    ~CText() override;

    // Lays the text out again when it changed.
    void setText(std::string text);
    std::string getText() const { return m_text; }
    std::string getFont() const { return m_font; }
    SDL_Color getColor() const { return m_color; }

    // The layout. A text that is not well-formed is logged and shows nothing;
    // an "img" without "src" throws CException -13 and an image that does not
    // load throws as the image cache does (what was laid out before stays).
    void parseText();
    void clearText();
    void clearImages();

    // The own sprite, the images, the lines, then the children.
    void draw() override;
    // Sets the alpha of the images and lines; the widget's own is unchanged.
    void setAlpha(unsigned char a) override;

    const std::list<CFrameSprite*>& getImages() const { return m_images; }
    const std::list<CLabel*>& getLines() const { return m_lines; }

protected:
    // Layout steps; (x, y) is the cursor in logical units.
    void parseElement(TiXmlElement* element, int& x, int& y);
    void parseTextNode(const std::string& text, int& x, int& y);
    // A line label for t of size w x h at the cursor; x advances by w.
    void addLabel(const std::string& t, int w, int h, int& x, int& y);

    SDL_Color m_color;
    std::string m_text;
    std::string m_font;
    std::list<CFrameSprite*> m_images;
    std::list<CLabel*> m_lines;
};
