#pragma once

#include <string>

#include <SDL/SDL_video.h>

#include "gui/widget.h"

class CTextRenderer;

// A one-line text widget: its UTF-8 text rendered with a named font of
// CTextRenderer and a colour into a sprite of its own, aligned inside its
// rectangle. Text is rendered only when text, font, colour or typed input
// change; drawing draws the sprite.
//
// An editable label takes the typed characters from key presses (its own
// EV_KEY_DOWN handler) and shows a trailing "_" as its cursor. A label that
// is not editable is never hit by the mouse.
class CLabel : public CWidget
{
public:
    enum ELabelAlign { ELA_LEFT = 0, ELA_RIGHT = 1, ELA_CENTER = 2 };
    enum ELabelVAlign { ELV_TOP = 0, ELV_BOTTOM = 1, ELV_CENTER = 2 };

    // Not editable; renders the text at once.
    CLabel(const QVX::CRect& geom, std::string text, std::string font, SDL_Color color, int z, ELabelAlign align,
           ELabelVAlign valign);
    ~CLabel() override;

    // Re-render only when the value changes.
    void setText(const std::string& text);
    void setFont(const std::string& font);
    // Always re-renders.
    void setColor(const SDL_Color& color);
    std::string getText() const { return m_text; }
    std::string getFont() const { return m_font; }
    SDL_Color getColor() const { return m_color; }
    ELabelAlign getAlign() const { return m_align; }
    ELabelVAlign getVAlign() const { return m_valign; }

    // Takes effect (the "_" cursor) at the next rendering.
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    // Only an editable label is hit by the mouse, anywhere in its rectangle.
    bool isActive(int x, int y) override;

    // Replaces the sprite with the rendered text placed for the alignment.
    // A font that is not registered, or nothing to render, leaves no sprite.
    virtual void updateLabel();

    // Editing: backspace and delete remove the last UTF-8 character, a
    // character code 1 to 127 is appended; both handled. A key without a
    // character is handled and changes nothing; a code above 127 is not
    // handled. A label that is not editable handles nothing.
    bool keyDown(const SEvent& e);

protected:
    bool m_editable;
    std::string m_text;
    std::string m_font;
    CTextRenderer* m_renderer;
    SDL_Color m_color;
    ELabelAlign m_align;
    ELabelVAlign m_valign;
};
