// Any text, read with each encoding TinyXML knows: the nesting guard lets
// nothing through that TinyXML parses deeper than the limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/xml_nesting_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY})
        zvfuzz::checkNestingGuard(text, encoding);
    return 0;
}
