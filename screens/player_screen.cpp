/*
 * Fills world pages with mission buttons and opens, marks and announces levels by comparing two
 * progress records. bindHandlers lists the level files, builds a button for each grid cell and
 * binds the clicks; start then obtains the record, writes it into the widgets and brings up the
 * current page. The program-wide data store links the visits: goPlay keeps the record as it was
 * before the game under "old_player_stats", and unlockLevels on the next visit treats whatever
 * exceeds it as news. A host's profile arrives separately through setMinigameProfile, which may
 * run while no tree is loaded. m_pages points into the current tree, while m_currentPage outlives
 * it.
 */
#include "screens/player_screen.h"

#include <algorithm>
#include <string>

#include "core/logger.h"
#include "gui/anim_manager.h"
#include "gui/grid_widget.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/pos_anim.h"
#include "gui/resource_loader.h"
#include "gui/sequence_anim.h"
#include "media/frame_sprite.h"
#include "media/fs_manager.h"
#include "media/no_silence.h"
#include "platform/kscommon/exception.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/player_info.h"
#include "screens/level_progress.h"
#include "states/game_state_manager.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/resource_loader.h"
#include "worldfiles/stats_requests.h"

namespace
{

std::string text(const std::string& key)
{
    return CLangManager::getInstance()->getText(key);
}

// A missing widget makes tryGetWidget throw, so its result is used without a test here and in the
// rest of the screen.
void setLabel(CWidget* root, const std::string& name, const std::string& value)
{
    root->tryGetWidget<CLabel>(name)->setText(value);
}

// Puts the thumbnail into the sprite of shot; without one (missing or not
// an image) the sprite keeps the placeholder the button file gave it.
void loadThumbnail(CWidget* shot, const std::string& path)
{
    // Without a sprite there is nothing to load into; the button stays usable and only a log line
    // tells of it.
    CFrameSprite* sprite = shot->getSprite();
    if (sprite == nullptr) {
        CLogger::log(0, "CPlayerScreen::createNewMissionBtn mission_shot has no sprite for %s \n", path.c_str());
        return;
    }
    if (!QVX::FsManager::getInstance()->exists(path.c_str())) {
        CLogger::log(2, "CPlayerScreen::createNewMissionBtn No thumbnail %s \n", path.c_str());
        return;
    }
    // Read before the load, because the path is needed afterwards to bring the placeholder back if
    // cargar throws. An empty name means there was no picture to return to.
    const std::string placeholder = sprite->getFile();
    try {
        sprite->cargar(path, true, true);
    } catch (const CException& e) {
        CLogger::log(0, "CPlayerScreen::createNewMissionBtn Thumbnail %s not loaded: %s \n", path.c_str(),
                     e.reason().c_str());
        if (!placeholder.empty())
            sprite->cargar(placeholder, true, true);
    }
}

// Starts the animation prototype stored under name in w's data, if any.
void startPrototype(CAnimManagerNG* manager, CWidget* w, const char* name, CWidget* target)
{
    // A name that is absent or holds null is passed over silently, so a button file may leave out
    // an effect.
    IAnimation* prototype = nullptr;
    if (!w->getDataStore().get<IAnimation*>(name, prototype) || prototype == nullptr)
        return;
    // A null target leaves the prototype with the target it already has.
    if (target != nullptr)
        prototype->setTarget(target);
    manager->addAnimation(*prototype);
}

} // namespace

CPlayerScreen::CPlayerScreen()
    : CMenuScreen("gui/player.xml", "CPlayerScreen::loadResources Could not load main widget !\n", EEK_LEAVE_TO,
                  "MAIN_MENU")
{
    CGameStateManager::getInstance()->m_dataStore.get<CNoSilence*>("sound_pointer", m_sound);
}

void CPlayerScreen::bindHandlers()
{
    // The base class binds its own handlers first; the level list is then read anew at each load,
    // so indexes always refer to the list just read.
    CMenuScreen::bindHandlers();
    m_levelFiles = Zarvoline::ResourceLoader::levelFiles();
    m_pages.clear();
    for (unsigned p = 0; p < NUM_PAGES; ++p) {
        CGridWidget* grid = m_root->tryGetWidget<CGridWidget>("pag" + std::to_string(p));
        m_pages.push_back(grid);
        bind(grid, EV_ANIM_END, &CPlayerScreen::pageEndAnim);
    }

    // k is the level's index and runs on across pages, row by row. With 2 x 4 grids, k = 13 lands
    // on page 1, row 1, column 1, after 8 levels on page 0 and 5 on page 1. unlockLevels computes
    // the same place from the index, so the filling order and its arithmetic must change together.
    unsigned k = 0;
    for (CGridWidget* grid : m_pages) {
        for (unsigned r = 0; r < grid->getRows(); ++r) {
            // c and k advance together, and the loop stops when the files run out; the cells left
            // over get no button, which is what pageHasLevels looks for.
            for (unsigned c = 0; c < grid->getCols() && k < m_levelFiles.size(); ++c, ++k) {
                const std::string& file = m_levelFiles[k];
                // A tree loaded again keeps the buttons of the first load.
                if (grid->getCellWidget(r, c) != nullptr)
                    grid->destroyCellWidget(r, c);
                // The smart pointer owns the tree until the grid has accepted it; release then
                // hands it over. If addCellWidget returns false, the tree is destroyed at the end
                // of this pass, while k still advances, so the following levels keep their own
                // indexes.
                WidgetTreePtr button(createNewMissionBtn(file));
                // Replaces the displayed name that createNewMissionBtn gave the tree with the file
                // name.
                button->setName(file);
                CWidget* play = button->tryGetWidget<CWidget>("mission_button");
                play->setName(file);
                bind(play, EV_CLICK, &CPlayerScreen::goPlay);
                // Stored on the clicked widget itself and as unsigned, since goPlay reads it from
                // e.widget with that type.
                play->getDataStore().set<unsigned>("num_level", k);
                if (grid->addCellWidget(button.get(), r, c))
                    button.release();
                else
                    CLogger::log(0, "CPlayerScreen::bindHandlers No cell for the level %s \n", file.c_str());
            }
        }
        grid->updateElements();
    }

    CWidget* back = m_root->tryGetWidget<CWidget>("boton_volver");
    bind(back, EV_CLICK, &CPlayerScreen::goMenu);
    bind(back, EV_MOUSE_ENTER, &CMenuScreen::playHoverSound);
    // Both arrows share one handler; setPage tells them apart by the widget's name.
    for (const char* name : {"boton_izq", "boton_der"}) {
        CWidget* arrow = m_root->tryGetWidget<CWidget>(name);
        bind(arrow, EV_CLICK, &CPlayerScreen::setPage);
        bind(arrow, EV_MOUSE_ENTER, &CMenuScreen::playHoverSound);
    }
    CWidget* stats = m_root->tryGetWidget<CWidget>("boton_stats");
    bind(stats, EV_CLICK, &CPlayerScreen::goStats);
    bind(stats, EV_MOUSE_ENTER, &CMenuScreen::playHoverSound);
    bind(m_root->tryGetWidget<CWidget>("boton_aceptar"), EV_CLICK, &CPlayerScreen::hideInfoDialog);
    bind(m_root->tryGetWidget<CWidget>("overlay_info"), EV_MOUSE_DOWN, &CPlayerScreen::doNothing);
}

void CPlayerScreen::unloadResources()
{
    CMenuScreen::unloadResources();
    // The grids belong to the tree, so these pointers must not outlive it. With the list empty,
    // pageHasLevels answers false for each index.
    m_pages.clear();
}

CWidget* CPlayerScreen::createNewMissionBtn(std::string file)
{
    // Held by a smart pointer so that an exception from a missing widget below frees the tree;
    // release at the end passes it to the caller.
    WidgetTreePtr button(CResourceLoader::createGUIFromXML(m_homeDir, MISSION_FILE));
    if (button == nullptr)
        throw CException(-13, "CPlayerScreen::createNewMissionBtn Could not load %s \n", MISSION_FILE);
    // Characters 4 to 6: "fase012.xml" is the level 0.12.
    const std::string code = file.substr(4, 3);
    // The first character is the world and the rest the level. Code "012" gives the label text
    // followed by " 0.12", and the thumbnail "/imagenes/misshots/shot012.png".
    std::string name = text("LBL_START_LEVEL") + " " + code.substr(0, 1);
    if (code.size() > 1)
        name += "." + code.substr(1);
    setLabel(button.get(), "mission_name", name);
    button->setName(name);

    loadThumbnail(button->tryGetWidget<CWidget>("mission_shot"), SHOT_PREFIX + code + SHOT_SUFFIX);

    // The "new" marker blinks for as long as the button lives; unlockLevels
    // decides whether it shows.
    CSequenceAnim blink(button.get(), true);
    // Counts the prototypes found. They join the sequence in the listed order, a missing one is
    // left out, and with none at all no empty sequence reaches the animation manager.
    unsigned steps = 0;
    if (CWidget* marker = button->getWidgetRecursive("newmission")) {
        for (const char* step : {"alphaIn", "alphaOut", "alphaIdle"}) {
            IAnimation* prototype = nullptr;
            if (marker->getDataStore().get<IAnimation*>(step, prototype) && prototype != nullptr) {
                blink.addAnimation(*prototype);
                ++steps;
            }
        }
    }
    if (steps > 0)
        m_animManager->addAnimation(blink);
    return button.release();
}

// The record is obtained and stored even when no tree is loaded; only the display is skipped then.
// unlockLevels must come before tellRefusedLevel: it hides the refusal text and may show news in
// the same dialog, which the refusal then replaces.
void CPlayerScreen::start()
{
    CMenuScreen::start();
    Zarvoline::SPlayerStats stats;
    getPlayerStats(stats);
    if (m_root == nullptr)
        return;
    showPlayerStats(stats);
    unlockLevels(stats);
    tellRefusedLevel();

    if (!m_pages.empty()) {
        // The level list may have become shorter since the last visit, so the kept page is checked
        // again before it is used as an index.
        if (m_currentPage >= m_pages.size() || !pageHasLevels(m_currentPage))
            m_currentPage = 0;
        // The page of the last visit, locked or not.
        showPageTitle("LBL_MUNDO" + std::to_string(m_currentPage + 1));
        // Titles and images count from 1, the grids from 0: page 0 goes with "LBL_MUNDO1" and
        // "mundoIMG1".
        m_root->tryGetWidget<CWidget>("mundoIMG" + std::to_string(m_currentPage + 1))->setVisible(true);
        m_pages[m_currentPage]->setVisible(true);
    }
    showPageArrows();
}

// Works through the combinations of stored record and link. A stored record is enough without a
// link or once the profile has arrived; otherwise a link is asked for the profile, and without one
// the file is read.
void CPlayerScreen::getPlayerStats(Zarvoline::SPlayerStats& stats)
{
    CLogger::log(1, "CPlayerScreen::getPlayerStats unlocked_levels = %d    \n", stats.unlocked_levels);
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    KSStatsClient::CMGServerIface* link = nullptr;
    // linked tells only that the key exists. Its pointer may still be null, which means playing
    // without a host and leads to the file, whereas a missing key together with a missing record
    // is an error.
    const bool linked = store.get<KSStatsClient::CMGServerIface*>("mg_server_iface", link);
    const bool known = store.get<Zarvoline::SPlayerStats>("player_stats", stats);
    if (!known && !linked)
        throw CException(-1, "CInGameScreen::sendStats Could not get server interface\n");
    // The player of the current link on every visit: one kept from an
    // earlier link may be gone.
    store.set<const KSStatsClient::CPlayerInfo*>("player_info", link != nullptr ? link->getPlayerInfo() : nullptr);
    // Until the host's profile has arrived, every visit asks again; the
    // record meanwhile keeps what is played.
    if (known && (link == nullptr || Zarvoline::StatsRequests::profileArrived()))
        return;
    if (link != nullptr) {
        // A request that cannot be queued would never be answered: no wait.
        if (Zarvoline::StatsRequests::requestProfile(*link))
            CGameStateManager::getInstance()->setWaiting(true);
    } else {
        stats = Zarvoline::PlayerStatsFile::read();
    }
    // With a link this stores the record as it stands before the answer, so that games can be
    // added to it and setMinigameProfile can find them later.
    store.set<Zarvoline::SPlayerStats>("player_stats", stats);
}

void CPlayerScreen::showPlayerStats(const Zarvoline::SPlayerStats& stats)
{
    const KSStatsClient::CPlayerInfo* player = nullptr;
    CGameStateManager::getInstance()->m_dataStore.get<const KSStatsClient::CPlayerInfo*>("player_info", player);
    setLabel(m_root.get(), "playerValue", player != nullptr ? player->getName() : "Anonymous");
    setLabel(m_root.get(), "puntuacionValue", std::to_string(stats.current_score));
}

// Compares stats with the older record twice: once by the highest group reached, for the dialog,
// and once level by level, for buttons, medals and markers. It sets the widgets both ways, so it
// can run again on the same tree.
void CPlayerScreen::unlockLevels(const Zarvoline::SPlayerStats& stats)
{
    // Preset to the current record: when "old_player_stats" is absent, both sides are equal and
    // nothing counts as new.
    Zarvoline::SPlayerStats old = stats;
    CGameStateManager::getInstance()->m_dataStore.get<Zarvoline::SPlayerStats>("old_player_stats", old);

    // A group past the last level on the pages opens nothing to announce.
    const unsigned perPage = Zarvoline::SPlayerStats::LEVELS_PER_GROUP * 2;
    // Only levels that have a place on the pages count. With 4 pages of 8, a list of 40 files
    // gives 32, one of 20 files gives 20.
    const unsigned levelCount =
        std::min(static_cast<unsigned>(m_levelFiles.size()), static_cast<unsigned>(m_pages.size()) * perPage);
    const unsigned reachedBefore = LevelProgress::reachedGroup(old, levelCount);
    const unsigned reached = LevelProgress::reachedGroup(stats, levelCount);
    // The dialog's texts are put back to their state for good news first, because an earlier call
    // or tellRefusedLevel may have changed them.
    m_root->tryGetWidget<CLabel>("new_world_lbl")->setVisible(false);
    m_root->tryGetWidget<CLabel>("new_level_lbl")->setVisible(false);
    m_root->tryGetWidget<CWidget>("nivel_rechazado")->setVisible(false);
    m_root->tryGetWidget<CLabel>("enhorabuena")->setVisible(true);
    bool newWorld = false;
    bool newLevel = false;
    bool improved = false;
    if (reachedBefore < reached) {
        // Two groups to a world page.
        newLevel = reachedBefore / 2 >= reached / 2;
        newWorld = !newLevel;
        m_root->tryGetWidget<CLabel>(newWorld ? "new_world_lbl" : "new_level_lbl")->setVisible(true);
        m_root->tryGetWidget<CWidget>("overlay_info")->setVisible(true);
        m_root->tryGetWidget<CWidget>("dialogo_info")->setVisible(true);
    }

    const unsigned groups = Zarvoline::SPlayerStats::NUM_LEVELS / Zarvoline::SPlayerStats::LEVELS_PER_GROUP;
    // Levels beyond the last page or beyond the record's groups are passed over before a page or a
    // level record is indexed with them.
    for (unsigned i = 0; i < m_levelFiles.size(); ++i) {
        const unsigned group = i / Zarvoline::SPlayerStats::LEVELS_PER_GROUP;
        if (i / perPage >= m_pages.size() || group >= groups)
            continue;
        // A group fills one row. With 4 levels to a group, level 13 is in group 3, so page 13 / 8
        // = 1, row 3 % 2 = 1, column 13 % 4 = 1.
        CWidget* cell = m_pages[i / perPage]->getCellWidget(group % 2, i % Zarvoline::SPlayerStats::LEVELS_PER_GROUP);
        if (cell == nullptr)
            continue;
        const bool open = LevelProgress::isGroupOpen(stats, group);
        const bool openBefore = LevelProgress::isGroupOpen(old, group);
        CWidget* medal = cell->tryGetWidget<CWidget>("medalla");
        // The visibility of "mission_button" also serves as the lock state: setPage reads it from
        // a page's first cell to choose the title.
        cell->tryGetWidget<CWidget>("mission_button")->setVisible(open);
        cell->tryGetWidget<CWidget>("mission_shot")->setVisible(open);
        medal->setVisible(false);
        if (!open)
            continue;

        const Zarvoline::SLevelStats& level = stats.levels[i];
        // A best score of 0 is shown as an empty text rather than as a zero.
        setLabel(cell, "puntuacionVar", level.best == 0 ? "" : std::to_string(level.best));
        if (i < LevelProgress::SCORELESS_LEVELS) {
            cell->tryGetWidget<CLabel>("puntuacionLabel")->setVisible(false);
            cell->tryGetWidget<CLabel>("puntuacionVar")->setVisible(false);
        }
        if (level.num_success != 0) {
            const int frame = LevelProgress::medalFrame(i, level.num_success);
            // A level that the older record does not reach counts as never won.
            const unsigned wonBefore = i < old.levels.size() ? old.levels[i].num_success : 0;
            medal->setVisible(true);
            medal->setCurrentFrame(static_cast<unsigned>(frame));
            // Only a higher medal frame sets off the animations; further wins that leave the frame
            // unchanged show the medal without them.
            if (LevelProgress::medalFrame(i, wonBefore) < frame) {
                startPrototype(m_animManager, medal, "anim1", medal);
                startPrototype(m_animManager, medal, "anim2", medal);
                CWidget* flash = cell->tryGetWidget<CWidget>("destello");
                flash->setVisible(true);
                // The null target keeps the one stored in each prototype, unlike the medal's
                // animations above, which are aimed at the medal.
                startPrototype(m_animManager, flash, "anim3", nullptr);
                startPrototype(m_animManager, flash, "anim4", nullptr);
                improved = true;
            }
        }
        // Marks levels that are open now and were closed in the older record; an open level
        // without this difference loses its marker.
        cell->tryGetWidget<CWidget>("newmission")->setVisible(!openBefore);
    }

    if (newWorld)
        playEffect("newworld");
    else if (newLevel)
        playEffect("newlevel");
    else if (improved)
        playEffect("bling");
}

void CPlayerScreen::tellRefusedLevel()
{
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    std::string level;
    if (!store.get<std::string>("refused_level", level))
        return;
    // Dropped before the widgets are touched, so the next visit does not tell it again.
    store.erase("refused_level");
    for (const char* news : {"enhorabuena", "new_world_lbl", "new_level_lbl"})
        m_root->tryGetWidget<CLabel>(news)->setVisible(false);
    m_root->tryGetWidget<CWidget>("nivel_rechazado")->setVisible(true);
    m_root->tryGetWidget<CWidget>("overlay_info")->setVisible(true);
    m_root->tryGetWidget<CWidget>("dialogo_info")->setVisible(true);
}

void CPlayerScreen::setMinigameProfile(const KSStatsClient::CScore& profile)
{
    Zarvoline::SPlayerStats stats = Zarvoline::PlayerStatsFile::fromProfile(profile);
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    Zarvoline::SPlayerStats meanwhile;
    // The arrival flag is still unset only for the first profile, so games are merged once; a
    // later profile simply replaces the record. A record without games has nothing to add and is
    // not sent back.
    if (!Zarvoline::StatsRequests::profileArrived() && store.get<Zarvoline::SPlayerStats>("player_stats", meanwhile) &&
        meanwhile.num_games > 0) {
        stats.mergeMeanwhile(meanwhile);
        KSStatsClient::CMGServerIface* link = nullptr;
        store.get<KSStatsClient::CMGServerIface*>("mg_server_iface", link);
        if (link != nullptr)
            Zarvoline::StatsRequests::sendProfile(*link, stats.toScore());
    }
    // Set after the test above, which would otherwise never merge. From here on getPlayerStats is
    // content with the stored record.
    store.set<bool>(Zarvoline::StatsRequests::PROFILE_ARRIVED_KEY, true);
    store.erase("old_player_stats");
    store.set<Zarvoline::SPlayerStats>("player_stats", stats);
    // The answer may come while the screen is not loaded.
    if (m_root == nullptr)
        return;
    showPlayerStats(stats);
    unlockLevels(stats);
}

bool CPlayerScreen::goPlay(const SEvent& e)
{
    unsigned level = 0;
    if (!e.widget->getDataStore().get<unsigned>("num_level", level))
        throw CException(-1, "CPlayerScreen::goPlay Level button has no level number \n");
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.set<unsigned>("num_level", level);
    // The snapshot is taken before the game can change "player_stats"; on return, unlockLevels
    // measures the news against it.
    Zarvoline::SPlayerStats stats;
    store.get<Zarvoline::SPlayerStats>("player_stats", stats);
    store.set<Zarvoline::SPlayerStats>("old_player_stats", stats);
    return leaveFor("IN_GAME");
}

bool CPlayerScreen::goStats(const SEvent&)
{
    leaveFor("STATS");
    // Leaving for anything but a level drops the snapshot, so the news already shown is not
    // announced again on the next visit. goMenu does the same.
    CGameStateManager::getInstance()->m_dataStore.erase("old_player_stats");
    return true;
}

bool CPlayerScreen::goMenu(const SEvent&)
{
    leaveFor("MAIN_MENU");
    CGameStateManager::getInstance()->m_dataStore.erase("old_player_stats");
    return true;
}

bool CPlayerScreen::setPage(const SEvent& e)
{
    const bool left = e.widget->getName() == "boton_izq";
    // The range test below comes before any indexing and catches both ends: the step left of page
    // 0 and the step right of the last page.
    const unsigned page = left ? m_currentPage - 1 : m_currentPage + 1;
    // Going left from the first page wraps to a huge number.
    if (page >= m_pages.size() || !pageHasLevels(page)) {
        playEffect("2beep");
        return false;
    }
    const unsigned old = m_currentPage;
    CGridWidget* outgoing = m_pages[old];
    const float w = static_cast<float>(static_cast<int>(outgoing->getGeom().w));
    // Both pages travel one width in the same time and so stay side by side. Going left with a
    // width of 800, the old page moves from 0 to 800 and the new one from -800 to 0; going right
    // the signs are swapped.
    CPosAnim slideOut(outgoing, 0, left ? w : -w, 0, 0, PAGE_SLIDE_MS, false);
    // Must change before the slides end, because pageEndAnim hides whichever page is not the
    // current one.
    m_currentPage = page;
    CGridWidget* incoming = m_pages[page];
    incoming->setVisible(true);
    CPosAnim slideIn(incoming, left ? -w : w, 0, 0, 0, PAGE_SLIDE_MS, false);
    m_animManager->addAnimation(slideOut);
    m_animManager->addAnimation(slideIn);
    playEffect("beep");
    showPageArrows();

    m_root->tryGetWidget<CWidget>("mundoIMG" + std::to_string(old + 1))->setVisible(false);
    const std::string number = std::to_string(page + 1);
    // The cell exists, as pageHasLevels has just confirmed. A page whose first level is closed can
    // still be visited, but gets the locked title and no world image.
    CWidget* first = incoming->getCellWidget(0, 0)->getWidget("mission_button");
    if (first != nullptr && first->isVisible()) {
        showPageTitle("LBL_MUNDO" + number);
        m_root->tryGetWidget<CWidget>("mundoIMG" + number)->setVisible(true);
    } else {
        showPageTitle("LBL_MUNDO_LOCKED");
    }
    return true;
}

bool CPlayerScreen::pageEndAnim(const SEvent& e)
{
    // Runs at the end of both slides: the page that left is hidden, the one that came in stays. If
    // the player turns back during a slide, the page that is current again stays visible when its
    // earlier slide ends.
    if (m_currentPage >= m_pages.size() || e.widget != m_pages[m_currentPage])
        e.widget->setVisible(false);
    return true;
}

bool CPlayerScreen::hideInfoDialog(const SEvent&)
{
    m_root->tryGetWidget<CWidget>("dialogo_info")->setVisible(false);
    m_root->tryGetWidget<CWidget>("overlay_info")->setVisible(false);
    return true;
}

bool CPlayerScreen::doNothing(const SEvent&)
{
    return true;
}

bool CPlayerScreen::pageHasLevels(unsigned page)
{
    // Cells are filled from (0, 0) on, so an empty first cell stands for an empty page. The range
    // test comes first because callers pass neighbours that may not exist.
    return page < m_pages.size() && m_pages[page]->getCellWidget(0, 0) != nullptr;
}

void CPlayerScreen::showPageArrows()
{
    // The test for page 0 comes first, so the subtraction is not made there and cannot wrap.
    m_root->tryGetWidget<CWidget>("boton_izq")->setVisible(m_currentPage > 0 && pageHasLevels(m_currentPage - 1));
    m_root->tryGetWidget<CWidget>("boton_der")->setVisible(pageHasLevels(m_currentPage + 1));
}

void CPlayerScreen::showPageTitle(const std::string& key)
{
    const std::string title = text(key);
    // Both labels carry the same title and must be changed together.
    setLabel(m_root.get(), "mundo", title);
    setLabel(m_root.get(), "mundosombra", title);
}

void CPlayerScreen::playEffect(const char* name)
{
    // m_sound is null when no sound manager was stored; the screen then works silently.
    if (m_sound != nullptr)
        m_sound->reproducirFX(name);
}
