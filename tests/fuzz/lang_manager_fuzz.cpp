// Language files of any content: loading never crashes and never leaves the
// language lists out of step, and the nesting guard lets no text through that
// TinyXML parses deeper than its limit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/logger.h"
#include "gui/lang_manager.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "tests/fuzz/xml_nesting_check.h"

namespace
{

// mkdtemp replaces the six X in place, so this must be a writable array; its static storage also
// keeps the path valid for the exit handler.
char home[] = "/tmp/zvfuzz-lang-XXXXXX";

void removeHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

bool mountHome()
{
    if (mkdtemp(home) == nullptr)
        return false;
    // Registered only once the folder exists, so a failed mkdtemp leaves nothing to remove.
    std::atexit(removeHome);
    const char* dir = home;
    QVX::FsManager* files = QVX::FsManager::getInstance();
    return files->addPath(dir, 0) && files->setWritePath(dir) && files->mkdir("lang");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set up once per process; later inputs overwrite the same language file in the same home.
    static bool mounted = mountHome();
    if (!mounted)
        std::abort();
    CLogger::currentLogLevel = -1;

    std::string text(reinterpret_cast<const char*>(data), size);
    zvfuzz::checkNestingGuard(text, TIXML_DEFAULT_ENCODING);
    // c_str ends at the first zero byte, so "ab\0c" is written as "ab", while the guard above was
    // given the full text.
    if (!QVX::FsManager::getInstance()->writeString("lang/lang_fuzz.xml", text.c_str()))
        std::abort();

    CLangManager* manager = CLangManager::getInstance();
    try {
        manager->setupLanguage();
    } catch (const CException&) {
        std::abort();
    }
    std::vector<std::string> isos = manager->getLanguagesByIso();
    std::vector<std::string> names = manager->getLanguagesByName();
    if (isos.size() != names.size() || isos.size() > CLangManager::MAX_LANGUAGES)
        std::abort();
    // names is a copy, so switching languages cannot disturb the loop. The text found for "k" is
    // fed back as a key, which exercises lookups with arbitrary strings.
    for (const std::string& name : names) {
        manager->setLanguageByName(name);
        manager->getKey(manager->getText("k"));
    }
    return 0;
}
