// Option files: any text merges without crashing, the nesting guard lets no
// text through that TinyXML parses deeper than its limit, and options in
// valid UTF-8 come back unchanged after saving and loading again. (The XML
// library reads invalid UTF-8 byte sequences differently once they are
// written back.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <tinyxml.h>

#include "platform/minigamelib/installed_minigame.h"
#include "tests/fuzz/xml_nesting_check.h"

namespace
{

bool isUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    zvfuzz::checkNestingGuard(text, TIXML_DEFAULT_ENCODING);
    MiniGameLib::CInstalledMinigame record;
    if (!record.importOptionsFromString(text))
        return 0;
    for (const auto& option : record.getOptionMap()) {
        if (!isUtf8(option.first) || !isUtf8(option.second))
            return 0;
    }

    TiXmlPrinter printer;
    record._saveOptions()->Accept(&printer);
    MiniGameLib::CInstalledMinigame reloaded;
    if (!reloaded.importOptionsFromString(printer.Str()) || reloaded.getOptionMap() != record.getOptionMap())
        std::abort();
    return 0;
}
