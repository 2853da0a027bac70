// Any bytes as a world file and as an entity file: a world, null or a
// CException, never a crash; a world that loads has its spawners' files
// checked, is played for a moment, and what the writer makes of it parses and
// loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "platform/kscommon/xml_text.h"
#include "tests/fuzz/fuzz_home.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

namespace
{

const char* const WORLD_PATH = "xml/fases/fase_fuzz.xml";
const char* const SAVED_PATH = "saved.xml";

std::unique_ptr<Zarvoline::CWorld> load(const char* path)
{
    try {
        return Zarvoline::ResourceLoader::loadWorld("", path, true);
    } catch (const CException&) {
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    zvfuzz::writeHomeFile(zvfuzz::fuzzHome("world-fuzz"), WORLD_PATH, text);
    try {
        Zarvoline::ResourceLoader::loadEntityParms(std::string(WORLD_PATH));
    } catch (const CException&) {
    }
    std::unique_ptr<Zarvoline::CWorld> world = load(WORLD_PATH);
    if (!world)
        return 0;
    // The level check reads the spawners' files (this very file among them
    // when a spawner names it) and builds what they spawn.
    try {
        Zarvoline::ResourceLoader::checkSpawnerFiles(world.get());
    } catch (const CException&) {
    }

    Zarvoline::ResourceLoader::saveWorld(world.get(), "", SAVED_PATH);
    std::string saved;
    TiXmlDocument document;
    if (!QVX::FsManager::getInstance()->readString(SAVED_PATH, saved) || !KSCommon::parseXml(saved, document))
        std::abort();
    // The written numbers have six digits: the world may refuse what they
    // round to, but the file always reads.
    try {
        if (!Zarvoline::ResourceLoader::loadWorld("", SAVED_PATH, true))
            std::abort();
    } catch (const CException&) {
    }

    try {
        if (world->isValidWorld() && world->play())
            for (int i = 0; i < 20; ++i)
                world->run(10);
    } catch (const CException&) {
        // A spawner's entity file may be malformed.
    }
    return 0;
}
