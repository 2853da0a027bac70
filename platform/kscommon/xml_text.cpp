#include "platform/kscommon/xml_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace KSCommon
{

size_t findElementDeeperThan(const std::string& text, int maxNesting)
{
    const size_t n = text.size();
    auto skipPast = [&](size_t from, const char* end) {
        size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::strlen(end);
    };
    int depth = 0;
    size_t i = 0;
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast(i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast(i + 9, "]]>");
        } else if (i + 1 < n && (text[i + 1] == '!' || text[i + 1] == '?')) {
            i = skipPast(i + 2, ">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            i = skipPast(i + 2, ">");
        } else {
            if (++depth > maxNesting)
                return i;
            size_t j = i + 1;
            while (j < n && text[j] != '>') {
                if (text[j] == '=') {
                    ++j;
                    while (j < n && std::isspace(static_cast<unsigned char>(text[j])))
                        ++j;
                    if (j < n && (text[j] == '"' || text[j] == '\'')) {
                        size_t close = text.find(text[j], j + 1);
                        j = close == std::string::npos ? n : close + 1;
                    }
                    continue;
                }
                ++j;
            }
            if (j < n && text[j - 1] == '/')
                --depth;
            i = j + 1;
        }
    }
    return std::string::npos;
}

bool parseXml(const std::string& text, TiXmlDocument& document, TiXmlEncoding encoding, SXmlFailure* failure,
              int maxNesting)
{
    size_t deep = findElementDeeperThan(text, maxNesting);
    if (deep != std::string::npos) {
        if (failure != nullptr) {
            size_t lineStart = text.rfind('\n', deep);
            failure->row = 1 + static_cast<int>(std::count(text.begin(), text.begin() + deep, '\n'));
            failure->column = static_cast<int>(lineStart == std::string::npos ? deep + 1 : deep - lineStart);
            failure->description = "Elements nested deeper than " + std::to_string(maxNesting) + " levels";
        }
        return false;
    }
    // TinyXML steps over a whole UTF-8 sequence even when the text ends
    // inside one: pad with terminators so it never reads past the buffer.
    std::string padded = text;
    padded.append(4, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
    if (!document.Error())
        return true;
    if (failure != nullptr) {
        failure->row = document.ErrorRow();
        failure->column = document.ErrorCol();
        failure->description = document.ErrorDesc();
    }
    return false;
}

} // namespace KSCommon
