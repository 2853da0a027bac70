#pragma once

namespace KSStatsClient
{
class CMGServerIface;
class CScore;
} // namespace KSStatsClient

namespace Zarvoline
{

// The minigame's requests to the statistics server, queued on the host link
// and keyed by the library hash of the host's web minigame record. Without
// that record a request cannot be keyed: it is not queued, with a log line.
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
// Queues "ksstats.addMinigameScore" with game, then, once the profile
// has arrived, "ksstats.setMinigameProfile" with profile: all of that,
// or nothing (false).
bool sendGame(KSStatsClient::CMGServerIface& link, const KSStatsClient::CScore& game,
              const KSStatsClient::CScore& profile);
// Queues "ksstats.setMinigameProfile" with profile; false when nothing
// was queued.
bool sendProfile(KSStatsClient::CMGServerIface& link, const KSStatsClient::CScore& profile);

} // namespace StatsRequests

} // namespace Zarvoline
