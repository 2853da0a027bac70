// Any bytes as a solution file: tracks, false or a CException, never a
// crash; a file that does not load adds nothing, and one that loads is
// written and loaded again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "tests/fuzz/fuzz_home.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

namespace
{

const char* const SOLUTION_PATH = "savefiles/level0.save";
const char* const SAVED_PATH = "saved.save";
const char* const SAVED_AGAIN_PATH = "saved_again.save";

std::unique_ptr<Zarvoline::CWorld> newWorld()
{
    Zarvoline::SWorldParams params;
    params.worldBox.upperBound.Set(2000.0f, 2000.0f);
    return std::make_unique<Zarvoline::CWorld>(params);
}

std::string read(const char* path)
{
    std::string text;
    if (!QVX::FsManager::getInstance()->readString(path, text))
        std::abort();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    zvfuzz::writeHomeFile(zvfuzz::fuzzHome("solution-fuzz"), SOLUTION_PATH, text);
    std::unique_ptr<Zarvoline::CWorld> world = newWorld();
    bool loaded = false;
    try {
        loaded = Zarvoline::ResourceLoader::loadWorldTracks(SOLUTION_PATH, world.get());
    } catch (const CException&) {
    }
    if (!loaded) {
        if (!world->getEntities().empty())
            std::abort();
        return 0;
    }

    Zarvoline::ResourceLoader::saveWorldTracks(SAVED_PATH, world.get());
    std::unique_ptr<Zarvoline::CWorld> again = newWorld();
    if (!Zarvoline::ResourceLoader::loadWorldTracks(SAVED_PATH, again.get()) ||
        again->getEntities().size() != world->getEntities().size())
        std::abort();
    Zarvoline::ResourceLoader::saveWorldTracks(SAVED_AGAIN_PATH, again.get());
    if (read(SAVED_PATH) != read(SAVED_AGAIN_PATH))
        std::abort();
    return 0;
}
