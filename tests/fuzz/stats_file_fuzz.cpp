// "stats.xml": any bytes give a record without throwing, whose text reads
// back as the same record; a file that is not a score is kept as
// "stats.xml.bad" by the next write, which always succeeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "media/fs_manager.h"
#include "tests/fuzz/fuzz_home.h"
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

const char* home()
{
    return zvfuzz::fuzzHome("stats-fuzz");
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
