// "stats.xml": any bytes give a record without throwing, whose text reads
// back as the same record; a file that is not a score is kept as
// "stats.xml.bad" by the next write, which always succeeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/logger.h"
#include "media/fs_manager.h"
#include "worldfiles/player_stats_file.h"

namespace
{

bool same(const Zarvoline::SPlayerStats& a, const Zarvoline::SPlayerStats& b)
{
    if (a.current_score != b.current_score || a.total_time != b.total_time || a.num_games != b.num_games ||
        a.unlocked_levels != b.unlocked_levels || a.levels.size() != b.levels.size())
        return false;
    for (size_t i = 0; i < a.levels.size(); ++i) {
        if (a.levels[i].best != b.levels[i].best || a.levels[i].num_success != b.levels[i].num_success)
            return false;
    }
    return true;
}

// A home of its own, mounted as the game mounts its home, on tmpfs when
// there is one, removed at exit. A plain array: it outlives the exit handler.
char st_home[64];

const char* home()
{
    if (st_home[0] != '\0')
        return st_home;
    for (const char* pattern : {"/dev/shm/zv-stats-fuzz-XXXXXX", "/tmp/zv-stats-fuzz-XXXXXX"}) {
        std::snprintf(st_home, sizeof st_home, "%s", pattern);
        if (mkdtemp(st_home) != nullptr)
            break;
        st_home[0] = '\0';
    }
    if (st_home[0] == '\0')
        std::abort();
    QVX::FsManager* files = QVX::FsManager::getInstance();
    files->addPath(st_home, 0);
    files->setWritePath(st_home);
    CLogger::currentLogLevel = -1;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(st_home, ignored);
    });
    return st_home;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    home(); // silences the log before the first read
    Zarvoline::SPlayerStats fromText;
    const bool isScore = Zarvoline::PlayerStatsFile::fromText(text, fromText);
    Zarvoline::SPlayerStats back;
    if (isScore &&
        (!Zarvoline::PlayerStatsFile::fromText(fromText.toScore().toXmlString(), back) || !same(fromText, back)))
        std::abort();
    if (!isScore && !same(fromText, Zarvoline::SPlayerStats()))
        std::abort();

    // The file's way round is slow (every write is synced): one input length in eight takes it.
    if (size % 8 != 0)
        return 0;
    const std::string statsPath = std::string(home()) + "/" + Zarvoline::PlayerStatsFile::FILE_NAME;
    const std::string badPath = std::string(home()) + "/" + Zarvoline::PlayerStatsFile::BAD_FILE_NAME;
    std::remove(badPath.c_str());
    {
        std::ofstream out(statsPath, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const Zarvoline::SPlayerStats read = Zarvoline::PlayerStatsFile::read();
    if (!same(fromText, read) || !Zarvoline::PlayerStatsFile::write(read))
        std::abort();
    std::ifstream bad(badPath, std::ios::binary);
    if (bad.good() == isScore || !same(read, Zarvoline::PlayerStatsFile::read()))
        std::abort();
    return 0;
}
