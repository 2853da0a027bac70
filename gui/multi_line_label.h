#pragma once

#include <string>

#include "gui/label.h"

// A label whose text is divided into lines at backslashes; each line is a
// child CLabel named after this label's name, "_line_" and the 0-based line
// number, stacked from the top with m_lineSpacing between lines. Lines are
// not wrapped; the widget's own geometry does not follow them and it draws
// nothing of its own.
class CMultiLineLabel : public CLabel
{
public:
    CMultiLineLabel(const QVX::CRect& geom, std::string text, std::string font, SDL_Color color, int z,
                    CLabel::ELabelAlign align);
    ~CMultiLineLabel() override;

    // Hit only when always active, then anywhere in the rectangle.
    bool isActive(int x, int y) override;

    // Replaces every child with the line labels of the current text. An
    // empty line is as high as the font's line.
    void updateLabel() override;

    int getLineSpacing() const { return m_lineSpacing; }

protected:
    int m_lineSpacing;
};
