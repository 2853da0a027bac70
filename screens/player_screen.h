#pragma once

#include <string>
#include <vector>

#include "screens/menu_screen.h"

class CGridWidget;

namespace KSStatsClient
{
class CScore;
}

namespace Zarvoline
{
struct SPlayerStats;
}

// The state "PLAYER": the player's name and score, and the levels as mission
// buttons on four world pages ("pag0" to "pag3" of "gui/player.xml", 2 x 4
// grids) that slide left and right. A button leads to "IN_GAME" with the
// level's index under "num_level"; "boton_stats" leads to "STATS",
// "boton_volver" and escape to "MAIN_MENU".
//
// The levels are the files "fase*.xml" of "xml/fases/" in byte order; the
// level of index i sits on page i / 8, row (i / 4) mod 2, column i mod 4, so
// the first 32 levels get buttons. Progress comes from "player_stats", else
// from the host (asked at each visit until its profile arrives) or
// "stats.xml"; what improved since "old_player_stats" (stored when a level is
// chosen) is announced.
class CPlayerScreen : public CMenuScreen
{
public:
    static constexpr const char* MISSION_FILE = "imagenes/btnMission.xml";
    // A level's thumbnail: SHOT_PREFIX, the three characters after "fase" in
    // its file name, SHOT_SUFFIX.
    static constexpr const char* SHOT_PREFIX = "/imagenes/misshots/shot";
    static constexpr const char* SHOT_SUFFIX = ".png";
    static constexpr unsigned NUM_PAGES = 4;
    // Duration of a page slide.
    static constexpr unsigned PAGE_SLIDE_MS = 200;

    // Reads "homedir", "sound_pointer" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CPlayerScreen();

    // Also forgets the pages; the level list and the page shown stay.
    void unloadResources() override;
    // Shows the statistics and the page of the last visit (the first page
    // holding levels when that one holds none any more); a level the play
    // screen refused (the data-store key "refused_level") is told once in
    // the information dialog.
    void start() override;

    // The mission button of a level file: its name label, its thumbnail (the
    // placeholder of the button file, with a log line, when the level has
    // none or it does not load) and the blinking of its "new" marker. The
    // caller owns the tree.
    CWidget* createNewMissionBtn(std::string file);

    // The record under "player_stats", else the one obtained now: with a host
    // the profile is requested, waiting turned on and stats left as given;
    // without one "stats.xml" is read (missing or unreadable: stats as
    // given). Stores "player_stats", and "player_info" (the current link's
    // player, or null) on every call. CException -1 when "mg_server_iface"
    // is missing and no record is stored. With a host whose profile has not
    // arrived yet, the profile is requested again and the record kept.
    void getPlayerStats(Zarvoline::SPlayerStats& stats);
    // The player's name ("Anonymous" without a host) and total score.
    void showPlayerStats(const Zarvoline::SPlayerStats& stats);
    // Opens and closes the buttons, shows best scores and medals, and
    // announces what is new since "old_player_stats": improved medals are
    // animated, newly opened levels marked, a new group or world told in the
    // information dialog (only one holding a level on the pages), and one
    // sound plays for the most important news.
    void unlockLevels(const Zarvoline::SPlayerStats& stats);
    // Tells in the information dialog that the level under "refused_level"
    // could not be played, in place of any news, and drops the key.
    void tellRefusedLevel();
    // The host's answer to the profile request: the record read from it
    // (missing values as 0) replaces "player_stats", and "old_player_stats"
    // is dropped so that nothing counts as news; a loaded screen shows it.
    // The first profile of a run takes in the games played before it
    // arrived (SPlayerStats::mergeMeanwhile), and the merged record is sent
    // back to the host. The caller turns waiting off.
    void setMinigameProfile(const KSStatsClient::CScore& profile);

    // Handlers; each returns true unless said otherwise.
    bool goPlay(const SEvent& e);
    bool goStats(const SEvent& e);
    bool goMenu(const SEvent& e);
    // Slides to the page left ("boton_izq") or right of the current one;
    // false, with the sound "2beep", when there is no page there or it holds
    // no level.
    bool setPage(const SEvent& e);
    bool pageEndAnim(const SEvent& e);
    bool hideInfoDialog(const SEvent& e);
    bool doNothing(const SEvent& e);

    unsigned getCurrentPage() const { return m_currentPage; }
    const std::vector<std::string>& getLevelFiles() const { return m_levelFiles; }
    // The page grids of the loaded tree; empty while unloaded.
    const std::vector<CGridWidget*>& getPages() const { return m_pages; }

protected:
    // Lists the levels, fills the pages with their buttons (anew when the
    // tree already stood) and binds the handlers.
    void bindHandlers() override;

private:
    // Whether page holds a level in its first cell.
    bool pageHasLevels(unsigned page);
    // Title and world image of the current page.
    void showPageTitle(const std::string& key);
    // Each page arrow is shown only while there is a page with levels its
    // way: none left of the first page, none right of the last.
    void showPageArrows();
    void playEffect(const char* name);

    unsigned m_currentPage = 0;
    // Grids of the current tree, owned by it.
    std::vector<CGridWidget*> m_pages;
    std::vector<std::string> m_levelFiles;
};
