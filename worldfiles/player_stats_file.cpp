#include "worldfiles/player_stats_file.h"

#include <string>

#include <sys/stat.h>

#include "core/logger.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/score.h"
#include "states/game_state_manager.h"

namespace Zarvoline
{

const char* const PlayerStatsFile::FILE_NAME = "stats.xml";
const char* const PlayerStatsFile::BAD_FILE_NAME = "stats.xml.bad";
const char* const PlayerStatsFile::UNSAVED_KEY = "stats_unsaved";

namespace
{

// A name no file can hold (XML forbids the character): still present after
// reading, it shows that the reader left the score alone.
const char* const UNREAD_MARK = "\x01unread";

// True when text is the text form of a score, read into score.
bool parseScore(const std::string& text, KSStatsClient::CScore& score, const char* caller)
{
    score.clear();
    score.push_back(KSStatsClient::CValue("", 0, 0.0, KSStatsClient::CIndicator(UNREAD_MARK)));
    try {
        score.fromXmlString(text);
    } catch (const KSStatsClient::CException& e) {
        CLogger::log(0, "PlayerStatsFile::%s %s \n", caller, e.what());
        return false;
    }
    return !(score.size() == 1 && score[0].getIndicator().getName() == UNREAD_MARK);
}

// The bad file name that holds bytes already (kept set), else the first
// that no file holds yet.
std::string badFileName(QVX::FsManager& files, const std::string& bytes, bool& kept)
{
    std::string name = PlayerStatsFile::BAD_FILE_NAME;
    std::string held;
    kept = false;
    for (unsigned int n = 1; files.exists(name.c_str()); ++n) {
        if (files.readString(name.c_str(), held) && held == bytes) {
            kept = true;
            return name;
        }
        name = std::string(PlayerStatsFile::BAD_FILE_NAME) + "." + std::to_string(n);
    }
    return name;
}

// The permissions of the file "stats.xml" is (or leads to); -1 when unknown.
int permissions(QVX::FsManager& files)
{
    const std::string real = files.getRealPath(PlayerStatsFile::FILE_NAME);
    struct stat info;
    return !real.empty() && stat(real.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Where the folder of the file a linked "stats.xml" leads to is mounted.
const char* const LINK_MOUNT = "zarvoline-linked-stats";

// The name "stats.xml" is read by: itself, or for a link (which the search
// path does not follow) the file it leads to, mounted apart; "" with the
// file system's error when it leads nowhere.
std::string readableName(QVX::FsManager& files)
{
    if (!files.isLink(PlayerStatsFile::FILE_NAME))
        return PlayerStatsFile::FILE_NAME;
    const std::string real = files.getRealPath(PlayerStatsFile::FILE_NAME);
    return real.empty() ? "" : files.mountRealFile(real.c_str(), LINK_MOUNT);
}

} // namespace

SPlayerStats PlayerStatsFile::fromProfile(const KSStatsClient::CScore& profile)
{
    // Every key present: the defaults' values fill the gaps.
    KSStatsClient::CScore complete = SPlayerStats().toScore();
    unsigned int missing = 0;
    for (KSStatsClient::CValue& value : complete) {
        KSStatsClient::CScore::const_iterator given = profile.findByIndicatorName(value.getIndicator().getName());
        if (given == profile.end())
            ++missing;
        else
            value.setValueInteger(given->getValueInteger());
    }
    if (missing > 0)
        CLogger::log(2, "PlayerStatsFile::fromProfile %u values missing, read as 0 \n", missing);
    try {
        return SPlayerStats(complete);
    } catch (const CException& e) {
        CLogger::log(0, "PlayerStatsFile::fromProfile %s \n", e.reason().c_str());
        return SPlayerStats();
    }
}

bool PlayerStatsFile::fromText(const std::string& text, SPlayerStats& stats)
{
    KSStatsClient::CScore score;
    if (!parseScore(text, score, "read")) {
        CLogger::log(0, "PlayerStatsFile::fromText %s is not a statistics file, starting anew \n", FILE_NAME);
        stats = SPlayerStats();
        return false;
    }
    stats = fromProfile(score);
    return true;
}

SPlayerStats PlayerStatsFile::read()
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    if (!files->isLink(FILE_NAME) && !files->exists(FILE_NAME)) {
        CLogger::log(1, "PlayerStatsFile::read No %s, a new player \n", FILE_NAME);
        return SPlayerStats();
    }
    std::string text;
    const std::string name = readableName(*files);
    if (name.empty() || !files->readString(name.c_str(), text)) {
        CLogger::log(0, "PlayerStatsFile::read Could not read %s: %s \n", FILE_NAME, files->getError());
        return SPlayerStats();
    }
    SPlayerStats stats;
    fromText(text, stats);
    return stats;
}

bool PlayerStatsFile::write(const SPlayerStats& stats)
{
    const std::string text = stats.toScore().toXmlString();
    if (text.empty()) {
        CLogger::log(0, "PlayerStatsFile::write Could not make the text of the statistics \n");
        return false;
    }
    QVX::FsManager* files = QVX::FsManager::getInstance();
    const bool linked = files->isLink(FILE_NAME);
    if (linked || files->exists(FILE_NAME)) {
        std::string previous;
        KSStatsClient::CScore scratch;
        const std::string name = readableName(*files);
        const bool readable = !name.empty() && files->readString(name.c_str(), previous);
        // Taken now: looking for a free bad name sets the error again.
        const std::string unreadable = readable ? "" : files->getError();
        if (!readable || !parseScore(previous, scratch, "write")) {
            // A link leads to a file of the player's, maybe of another
            // program or of the game itself: one that is no statistics is
            // never replaced.
            if (readable && linked) {
                CLogger::log(
                    0, "PlayerStatsFile::write %s leads to %s, which is not a statistics file: not replacing it \n",
                    FILE_NAME, files->getRealPath(FILE_NAME).c_str());
                return false;
            }
            bool kept = false;
            const std::string bad = badFileName(*files, previous, kept);
            if (!readable || (!kept && !files->writeString(bad.c_str(), previous, permissions(*files)))) {
                CLogger::log(0, "PlayerStatsFile::write Could not keep %s as %s, not replacing it: %s \n", FILE_NAME,
                             bad.c_str(), readable ? files->getError() : unreadable.c_str());
                return false;
            }
            if (!kept)
                CLogger::log(1, "PlayerStatsFile::write Kept the unreadable %s as %s \n", FILE_NAME, bad.c_str());
        }
    }
    // A link stays: the file it leads to is replaced.
    const bool written = linked ? files->writeRealFile(files->getRealPath(FILE_NAME).c_str(), text)
                                : files->writeString(FILE_NAME, text);
    if (!written) {
        CLogger::log(0, "PlayerStatsFile::write Could not write %s: %s \n", FILE_NAME, files->getError());
        return false;
    }
    return true;
}

bool PlayerStatsFile::save(const SPlayerStats& stats)
{
    const bool saved = write(stats);
    CGameStateManager::getInstance()->m_dataStore.set<bool>(UNSAVED_KEY, !saved);
    return saved;
}

bool PlayerStatsFile::isUnsaved()
{
    bool unsaved = false;
    CGameStateManager::getInstance()->m_dataStore.get<bool>(UNSAVED_KEY, unsaved);
    return unsaved;
}

} // namespace Zarvoline
