/*
 * Shows text as a stack of child labels, one per backslash-separated piece. updateLabel discards
 * the old children and builds new ones from m_text, m_font and m_color. The setters inherited from
 * CLabel reach it through the virtual call, so a change of text, font or colour rebuilds the
 * lines.
 */
#include "gui/multi_line_label.h"

#include <vector>

#include "media/frame_sprite.h"
#include "media/ogl_image.h"
#include "media/text_renderer.h"

namespace
{

// Pieces between backslashes; a trailing backslash adds no empty last line.
std::vector<std::string> splitLines(const std::string& text)
{
    // Two backslashes between a and b give three pieces, the middle one empty; an empty text gives
    // none.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\\', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

CMultiLineLabel::CMultiLineLabel(const QVX::CRect& geom, std::string text, std::string font, SDL_Color color, int z,
                                 CLabel::ELabelAlign align)
    : CLabel(geom, text, font, color, z, align, ELV_TOP), m_lineSpacing(5)
{
    // The base constructor ran CLabel's updateLabel, which renders the text as one sprite; this
    // call replaces that with the line labels.
    updateLabel();
}

CMultiLineLabel::~CMultiLineLabel() {}

bool CMultiLineLabel::isActive(int, int)
{
    return m_alwaysActive;
}

void CMultiLineLabel::updateLabel()
{
    delete m_sprite;
    m_sprite = nullptr;

    const std::vector<std::string> lines = splitLines(m_text);
    destroyAllWidgets();
    float y = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i) {
        CLabel* line = new CLabel(QVX::CRect(0, y, m_geom.w, 100), lines[i], m_font, m_color, 0, m_align, ELV_TOP);
        unsigned h = 0;
        if (line->getSprite() != nullptr && line->getSprite()->getImage() != nullptr) {
            h = static_cast<unsigned>(line->getSprite()->getImage()->getHeight());
        } else {
            // A line that renders nothing (an empty one) is as high as the font's line.
            int fontW = 0;
            int fontH = 0;
            if (m_renderer->queryTextSize(m_font.c_str(), "", fontW, fontH) && fontH > 0)
                h = static_cast<unsigned>(fontH);
        }
        line->setSize(m_geom.w, static_cast<float>(h));
        const std::string name = m_name + "_line_" + std::to_string(i);
        line->setName(name);
        line->updateLabel();
        // A refused label still belongs to this method, so it is deleted here; its height moves
        // the next line down all the same.
        if (!addWidget(line, name))
            delete line;
        y += static_cast<float>(h) + static_cast<float>(m_lineSpacing);
    }
}
