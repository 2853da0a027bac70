/*
 * Copies a font into the mounted home, registers it with the shared text renderer and measures
 * text through it; the destructor removes the registration only if it was made.
 */
#include "tests/support/test_fonts.h"

#include <fstream>
#include <sstream>

#include "media/text_renderer.h"
#include "tests/support/temp_dir.h"

namespace zvtest
{

TestFont::TestFont(const TempDir& home, const std::string& name, int size) : m_name(name), m_ok(false)
{
    // This comes first because addFont is given the path inside the home. If the system font
    // cannot be read, an empty file is written.
    home.write("fuentes/DejaVuSans.ttf", readFile(DEJAVU_SANS));
    m_ok = CTextRenderer::getInstance()->addFont(name.c_str(), "fuentes/DejaVuSans.ttf", size);
}

TestFont::~TestFont()
{
    if (m_ok)
        CTextRenderer::getInstance()->deleteFont(m_name);
}

int TestFont::width(const std::string& text) const
{
    int w = 0, h = 0;
    CTextRenderer::getInstance()->queryTextSize(m_name.c_str(), text.c_str(), w, h);
    return w;
}

int TestFont::height(const std::string& text) const
{
    int w = 0, h = 0;
    CTextRenderer::getInstance()->queryTextSize(m_name.c_str(), text.c_str(), w, h);
    return h;
}

} // namespace zvtest
