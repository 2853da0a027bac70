// The installed file list ("files.txt"): any bytes give one name per line,
// and the names joined by line feeds are the bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/minigamelib/installed_minigame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::ostringstream echo;
    const std::vector<std::string> names = MiniGameLib::CInstalledMinigame::readFileList(in, echo);
    if (names.empty())
        std::abort();
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].find('\n') != std::string::npos)
            std::abort();
        joined += (i == 0 ? "" : "\n") + names[i];
    }
    if (joined != text || echo.str() != joined + "\n")
        std::abort();
    return 0;
}
