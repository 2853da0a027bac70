/*
 * Lays out marked-up text as labels and images that are kept in two lists and drawn directly.
 * parseText drops the old layout, parses the text as XML and walks the top-level nodes with one
 * cursor (x, y), which parseElement and parseTextNode move on as they place things. The
 * constructor and setText both go through it, so the lists match the current text. draw and
 * setAlpha then work on these lists without parsing again.
 */
#include "gui/text.h"

#include <cctype>
#include <vector>

#include <memory>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/label.h"
#include "gui/resource_loader.h"
#include "media/frame_sprite.h"
#include "media/text_renderer.h"

namespace
{

// Measured for the height of a line.
const char* const TEST_SENTENCE = "testSentence";

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // The cast is needed because isspace is undefined for negative values, which bytes of
        // multi-byte UTF-8 characters can be in a signed char. Runs of white space give no empty
        // words: " a  b " becomes "a" and "b".
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The size of text in font; 0 x 0 when the font cannot measure it.
void measure(const std::string& font, const std::string& text, int& w, int& h)
{
    w = 0;
    h = 0;
    CTextRenderer::getInstance()->queryTextSize(font.c_str(), text.c_str(), w, h);
}

} // namespace

CText::CText(const QVX::CRect& geom, CFrameSprite* sprite, int z, std::string font, std::string text, SDL_Color color)
    : CWidget(geom, sprite, z), m_color(color), m_text(text), m_font(font)
{
    try {
        parseText();
    } catch (...) {
        // The destructor does not run for a failed construction.
        clearImages();
        clearText();
        throw;
    }
}

CText::~CText()
{
    clearImages();
    clearText();
}

void CText::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = text;
    parseText();
}

void CText::clearText()
{
    for (CLabel* line : m_lines)
        delete line;
    m_lines.clear();
}

void CText::clearImages()
{
    for (CFrameSprite* image : m_images)
        delete image;
    m_images.clear();
}

void CText::parseText()
{
    // Comes before the early returns, because a text that turns empty or fails to parse changes
    // the picture too.
    markChanged();
    clearImages();
    clearText();
    if (m_text.empty())
        return;

    // Texts are UTF-8: numeric character references decode to UTF-8 too.
    CResourceLoader::SParseFailure failure;
    // The added element gives a loose mix of words and tags the single root that an XML document
    // needs.
    std::unique_ptr<TiXmlDocument> document =
        CResourceLoader::parseDocument("<text>" + m_text + "</text>", TIXML_ENCODING_UTF8, failure);
    if (!document) {
        CLogger::log(0, "CText::parseText Error parsing text in (%d,%d) : %s\n", failure.row, failure.column,
                     failure.description.c_str());
        return;
    }
    TiXmlElement* root = document->RootElement();
    if (root == nullptr)
        return;

    int x = 0;
    int y = 0;
    for (TiXmlNode* node = root->FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (TiXmlElement* element = node->ToElement())
            parseElement(element, x, y);
        else if (TiXmlText* text = node->ToText())
            parseTextNode(text->ValueStr(), x, y);
    }

    int w = 0;
    int h = 0;
    measure(m_font, TEST_SENTENCE, w, h);
    // The cursor's y is the top of the last line, so one line height is added: y 40 with lines of
    // 20 gives 60. The returns above skip this and keep the former height.
    m_geom.h = static_cast<float>(y + h);
}

void CText::parseElement(TiXmlElement* element, int& x, int& y)
{
    if (element->ValueStr() == "img") {
        const std::string src = CResourceLoader::queryStringAttribute<std::string>(element, "src", "", false);
        const int spacing = CResourceLoader::queryIntAttribute<int>(element, "spacing", 2, true);
        const int paddingY = CResourceLoader::queryIntAttribute<int>(element, "paddingY", 0, true);
        CFrameSprite* image = new CFrameSprite(src);
        // Stored at once, so that clearImages can delete it even if a later element throws.
        m_images.push_back(image);
        const QVX::CRect frame = image->getFrame(0);
        const int fw = static_cast<int>(frame.w);
        const int fh = static_cast<int>(frame.h);
        // At x 0 an image is placed even when too wide, since a new line would give it no more
        // room. With width 100, x 60, spacing 2 and a frame of 30, it fits (92), stands at 62 and
        // leaves x at 94.
        if (x + spacing + fw <= m_geom.w || x == 0) {
            image->setPosicion(static_cast<float>(x + spacing), static_cast<float>(y + paddingY));
            x += 2 * spacing + fw;
        } else {
            // The image starts the next line, which it makes as high as itself.
            y += fh;
            // The image stands at 0 without spacing on its left, so only the spacing on its right
            // is added.
            x = spacing + fw;
            image->setPosicion(0.0f, static_cast<float>(y + paddingY));
        }
    } else if (element->ValueStr() == "br") {
        int w = 0;
        int h = 0;
        measure(m_font, TEST_SENTENCE, w, h);
        x = 0;
        y += h;
    }
}

void CText::parseTextNode(const std::string& text, int& x, int& y)
{
    std::string line;
    for (const std::string& word : splitWords(text)) {
        const bool lineBreak = word == "\\";
        const std::string candidate = line.empty() ? word : line + " " + word;
        int cw = 0;
        int ch = 0;
        measure(m_font, candidate, cw, ch);
        // The whole candidate is measured, so the spaces count as well. If "aa bb" is 60 wide and
        // "aa bb cc" 110 in a width of 100, "aa bb" becomes a label and "cc" starts the next line.
        // A word is not split, so one wider than the widget runs past its edge.
        if (!lineBreak && x + cw <= m_geom.w) {
            line = candidate;
            continue;
        }
        int lw = 0;
        int lh = 0;
        measure(m_font, line, lw, lh);
        addLabel(line, lw, lh, x, y);
        // A backslash is not shown: the new line starts empty.
        line = lineBreak ? "" : word;
        x = 0;
        y += lh;
    }
    // The rest leaves y alone, and addLabel moves x past it, so the next node goes on in the same
    // line.
    if (!line.empty()) {
        int lw = 0;
        int lh = 0;
        measure(m_font, line, lw, lh);
        addLabel(line, lw, lh, x, y);
    }
}

void CText::addLabel(const std::string& t, int w, int h, int& x, int& y)
{
    if (t.empty())
        return;
    m_lines.push_back(new CLabel(
        QVX::CRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)), t,
        m_font, m_color, 0, CLabel::ELA_LEFT, CLabel::ELV_TOP));
    x += w;
}

void CText::draw()
{
    // Leaves before preDraw, so that preDraw and postDraw stay paired.
    if (!m_visible)
        return;
    preDraw();
    drawBackground();
    for (CFrameSprite* image : m_images)
        image->draw();
    for (CLabel* line : m_lines)
        line->draw();
    drawSubWidgets();
    postDraw();
}

void CText::setAlpha(unsigned char a)
{
    // Reaches the current layout only; a later parseText builds new parts that have not been given
    // this value.
    for (CFrameSprite* image : m_images)
        image->setAlpha(a);
    for (CLabel* line : m_lines)
        line->setAlpha(a);
}
