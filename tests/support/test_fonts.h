#pragma once

#include <string>

namespace zvtest
{

class TempDir;

// The system's DejaVu Sans.
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans copied into home (which must be mounted, as TempHome is) as
// "fuentes/DejaVuSans.ttf" and registered with CTextRenderer under a name at
// a point size for the object's life.
class TestFont
{
public:
    TestFont(const TempDir& home, const std::string& name, int size);
    ~TestFont();
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;

    const std::string& name() const { return m_name; }
    // Whether the font was registered.
    bool ok() const { return m_ok; }
    // The pixel size of text in this font (0 x 0 when it cannot be measured).
    int width(const std::string& text) const;
    int height(const std::string& text) const;

private:
    std::string m_name;
    bool m_ok;
};

} // namespace zvtest
