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

// Queues "ksstats.getMinigameProfile"; false when nothing was queued.
bool requestProfile(KSStatsClient::CMGServerIface& link);
// Queues "ksstats.addMinigameScore" with game, then
// "ksstats.setMinigameProfile" with profile: both, or neither (false).
bool sendGame(KSStatsClient::CMGServerIface& link, const KSStatsClient::CScore& game,
              const KSStatsClient::CScore& profile);

} // namespace StatsRequests

} // namespace Zarvoline
