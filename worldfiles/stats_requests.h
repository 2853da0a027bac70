#pragma once

namespace KSStatsClient
{
class CMGServerIface;
class CScore;
class CServerResponse;
} // namespace KSStatsClient

namespace Zarvoline
{

// The minigame's requests to the statistics server, queued on the host link
// and keyed by the library hash of the host's web minigame record. Without
// that record a request cannot be keyed: it is not queued, with a log line.
//
// The saves ("ksstats.addMinigameScore" and "ksstats.setMinigameProfile")
// are followed to their answers, which the host gives in the order the
// requests were queued. What a failed save carried is kept for the session
// and goes with the next save: the game scores again, before the new one,
// and the profile's values, appended to the next profile where it lacks
// them, until an answer says the server has them. Nothing is sent on its
// own: a server that keeps failing sees each failed save once per save of
// the player. While anything is kept, PlayerStatsFile::isUnsaved is true.
namespace StatsRequests
{

// The program-wide data-store key (bool) set once the host's profile has
// arrived in this run. Until then the game sends no profile of its own:
// its record holds only what was played meanwhile, and would overwrite
// the player's progress on the host.
extern const char* const PROFILE_ARRIVED_KEY;
bool profileArrived();

// Queues "ksstats.getMinigameProfile"; false when nothing was queued.
bool requestProfile(KSStatsClient::CMGServerIface& link);
// Queues the kept game scores, "ksstats.addMinigameScore" with game, then,
// once the profile has arrived, "ksstats.setMinigameProfile" with profile
// and the kept values: all of that, or nothing (false).
bool sendGame(KSStatsClient::CMGServerIface& link, const KSStatsClient::CScore& game,
              const KSStatsClient::CScore& profile);
// Queues the kept game scores and "ksstats.setMinigameProfile" with profile
// and the kept values; false when nothing was queued.
bool sendProfile(KSStatsClient::CMGServerIface& link, const KSStatsClient::CScore& profile);

// Settles the oldest unanswered save of the answer's method; answers to
// other methods, and to no save of this session, change nothing. The save
// failed unless the call was performed and its value is the method's result:
// a fault, a failure the host reports (transport, no answer text) and a
// malformed answer are failures, logged with their reason.
void saveAnswered(const KSStatsClient::CServerResponse& answer);

} // namespace StatsRequests

} // namespace Zarvoline
