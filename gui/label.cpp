/*
 * Renders a line of text into a sprite, places it by alignment, and lets key presses edit the
 * text. The setters store a value and call updateLabel, which replaces m_sprite; keyDown edits
 * through setText, so typed input takes the same path. m_sprite can be null after a rendering, so
 * code using it has to test for that.
 */
#include "gui/label.h"

#include "gui/event_wrapper.h"
#include "media/frame_sprite.h"
#include "media/text_renderer.h"

namespace
{

// The length of text without its last UTF-8 character: continuation bytes
// (10xxxxxx) belong to the lead byte before them.
size_t withoutLastCharacter(const std::string& text)
{
    // For the bytes 61 C3 A9, A9 is skipped as a continuation byte, end stops at 2 and the result
    // is 1, leaving only 61.
    size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80)
        --end;
    return end > 0 ? end - 1 : 0;
}

} // namespace

CLabel::CLabel(const QVX::CRect& geom, std::string text, std::string font, SDL_Color color, int z, ELabelAlign align,
               ELabelVAlign valign)
    : CWidget(geom, nullptr, z), m_editable(false), m_text(text), m_font(font),
      m_renderer(CTextRenderer::getInstance()), m_color(color), m_align(align), m_valign(valign)
{
    m_spriteOwner = true;
    // During construction this runs CLabel's own updateLabel, even for a derived class, which has
    // to render again itself.
    updateLabel();
    subscribeEvent(EV_KEY_DOWN, MakeEventWrapper(&CLabel::keyDown, this, nullptr));
}

CLabel::~CLabel() {}

void CLabel::setText(const std::string& text)
{
    // Animations set the text on every step, often to the same value, which must not cost a new
    // rendering.
    if (text == m_text)
        return;
    m_text = text;
    updateLabel();
}

void CLabel::setFont(const std::string& font)
{
    if (font == m_font)
        return;
    m_font = font;
    updateLabel();
}

void CLabel::setColor(const SDL_Color& color)
{
    m_color = color;
    updateLabel();
}

bool CLabel::isActive(int, int)
{
    return m_editable;
}

void CLabel::updateLabel()
{
    // The new rendering keeps what was set on the old one: the widget's alpha
    // and the text's rotation.
    const float rotation = m_sprite != nullptr ? m_sprite->getRotation() : 0.0f;
    markChanged();
    delete m_sprite;
    m_sprite = nullptr;

    const std::string shown = m_editable ? m_text + "_" : m_text;
    m_sprite = m_renderer->createSprite(m_font.c_str(), shown.c_str(), m_color);
    if (m_sprite == nullptr)
        return;
    m_sprite->setAlpha(m_alpha);
    m_sprite->setRotation(rotation);

    const QVX::CRect& own = m_geom;
    const QVX::CRect rendered = m_sprite->getFrame(0);
    float x = 0.0f;
    float y = 0.0f;
    if (m_align == ELA_RIGHT)
        x = own.w - rendered.w;
    else if (m_align == ELA_CENTER)
        x = 0.5f * own.w - 0.5f * rendered.w;
    if (m_valign == ELV_BOTTOM)
        y = own.h - rendered.h;
    else if (m_valign == ELV_CENTER)
        y = 0.5f * own.h - 0.5f * rendered.h;
    // x and y are offsets inside the label, cut to whole pixels: a text 51 wide centred in 200
    // gives 74.5 and is placed at 74.
    m_sprite->setPosicion(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)));
}

bool CLabel::keyDown(const SEvent& e)
{
    if (!m_editable)
        return false;
    const SDL_keysym& key = e.event.key.keysym;
    // Tested before the character code, because backspace carries code 8, which would otherwise be
    // appended as text.
    if (key.sym == SDLK_BACKSPACE || key.sym == SDLK_DELETE) {
        if (!m_text.empty())
            setText(m_text.substr(0, withoutLastCharacter(m_text)));
        return true;
    }
    if ((key.unicode & 0xFF80) != 0)
        return false;
    if (key.unicode == 0)
        return true;
    setText(m_text + static_cast<char>(key.unicode));
    return true;
}
