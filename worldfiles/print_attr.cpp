/*
 * Builds the attribute text and character data that the XML writers put together. A value becomes
 * text by its type, through a valueText overload or directly for a bool, and attribute then adds
 * the name and quotes. Strings alone go through escapeXml, since the text of the other types holds
 * no markup.
 */
#include "worldfiles/print_attr.h"

#include <cctype>
#include <cstdio>

namespace Zarvoline
{

namespace
{

std::string attribute(const std::string& name, const std::string& valueText)
{
    return " " + name + "=\"" + valueText + "\" ";
}

std::string valueText(uint32_t value)
{
    return std::to_string(value);
}

std::string valueText(int32_t value)
{
    return std::to_string(value);
}

std::string valueText(float value)
{
    char text[32];
    // Six digits round the value: 1234.567 is written as 1234.57.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string valueText(const std::string& value)
{
    return escapeXml(value, true);
}

// As TinyXML tells white space.
bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r';
}

} // namespace

template <typename T> std::string printAttr(const std::string& name, T value)
{
    return attribute(name, valueText(value));
}

// The template body is visible in this source alone, so a further type needs a line here or its
// callers fail to link.
template std::string printAttr<uint32_t>(const std::string&, uint32_t);
template std::string printAttr<int32_t>(const std::string&, int32_t);
template std::string printAttr<float>(const std::string&, float);
template std::string printAttr<std::string>(const std::string&, std::string);

std::string printAttr(const std::string& name, bool value)
{
    return attribute(name, value ? "true" : "false");
}

std::string escapeXml(const std::string& text, bool attribute)
{
    // TinyXML drops a text node of blanks, also of referenced ones, but keeps
    // a CDATA section as it stands.
    bool blank = !attribute && !text.empty();
    for (char c : text)
        blank = blank && isBlank(c);
    // Blanks cannot contain the closing ]]>, so the section needs no escaping inside.
    if (blank)
        return "<![CDATA[" + text + "]]>";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\'':
            out += "&apos;";
            continue;
        default:
            break;
        }
        // Neighbours are looked up in text, not in out: the space in "a b" stays, while both in "a
        // b" become references because each has a blank beside it.
        const bool keptSpace =
            c == ' ' && (attribute || (i > 0 && i + 1 < text.size() && !isBlank(text[i - 1]) && !isBlank(text[i + 1])));
        // Where char is signed, a UTF-8 byte above 0x7F would be negative and pass for a control
        // character without the cast.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || (!attribute && isBlank(c))) && !keptSpace) {
            char reference[8];
            std::snprintf(reference, sizeof reference, "&#x%02X;", byte);
            out += reference;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace Zarvoline
