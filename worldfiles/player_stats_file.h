#pragma once

#include <string>

#include "worldfiles/player_stats.h"

namespace KSStatsClient
{
class CScore;
}

namespace Zarvoline
{

// The one tolerant reader of the player's record, for the local file
// "stats.xml" and for a profile from the host, and the writer of that file.
// Nothing here throws for what a file or the host holds: a record that cannot
// be read is the default record, with a log line.
namespace PlayerStatsFile
{

extern const char* const FILE_NAME;
// Where an unreadable "stats.xml" is kept, with its permissions, before a
// new one replaces it: the first of "stats.xml.bad", "stats.xml.bad.1",
// "stats.xml.bad.2", ... that does not exist yet, so that no kept file is
// ever replaced; bytes one of them holds already are not kept again.
extern const char* const BAD_FILE_NAME;
// The program-wide data-store key (bool) that marks a record whose last
// save failed: to "stats.xml", or, with a host, to the server (some of it
// is kept for the next save, StatsRequests).
extern const char* const UNSAVED_KEY;

// The record of a profile; a value that is missing reads as 0 (logged).
SPlayerStats fromProfile(const KSStatsClient::CScore& profile);
// The record of a "stats.xml" text: false, with the default record and a
// log line, when the text is not a score.
bool fromText(const std::string& text, SPlayerStats& stats);
// The record of "stats.xml" through the file system; the default record
// when the file is missing, unreadable or not a score. A "stats.xml" that is
// a symbolic link is read as the file it leads to.
SPlayerStats read();
// Replaces "stats.xml" with the complete score of stats (for a link, the
// file it leads to; the link stays). An existing file that does not read as
// a score is first kept under a bad file name; a link to one is never
// replaced. False, with a log line and "stats.xml" untouched, when the text
// cannot be made, the link does not lead to statistics, the bad file cannot
// be kept (a link that leads nowhere cannot), or the write fails.
bool write(const SPlayerStats& stats);
// write, remembering the outcome under UNSAVED_KEY: a failure marks the
// record unsaved until a later save succeeds.
bool save(const SPlayerStats& stats);
// Whether the last save failed, to the file or to the server.
bool isUnsaved();

} // namespace PlayerStatsFile

} // namespace Zarvoline
