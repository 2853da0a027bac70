/*
 * Builds, drives and tears down one session of the game around the singleton state manager. init
 * records the program-wide state, then sets up files, sound, the shared data store, media and
 * screens, in that order because later steps use what earlier ones made. Each frame, run hands the
 * queued server answers on and then advances the states, and paint draws the result. finalize and
 * a failed init both end in closeSession, which undoes the set-up. m_stateManager doubles as the
 * session flag: while it is null, run, paint and finalize do nothing.
 */
#include "game/ksc.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/logger.h"
#include "gui/lang_manager.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "media/no_silence.h"
#include "media/screen.h"
#include "media/text_renderer.h"
#include "platform/kscommon/exception.h"
#include "platform/kscommon/minigame_id.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/mg_server_iface.h"
#include "platform/ksstatsclient/ranking.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/minigamelib/installed_minigame.h"
#include "play/in_game_screen.h"
#include "screens/credits_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_menu_screen.h"
#include "screens/options_screen.h"
#include "screens/player_screen.h"
#include "screens/splash_screen.h"
#include "screens/stats_screen.h"
#include "states/game_state_manager.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/resource_loader.h"
#include "worldfiles/stats_requests.h"

namespace
{

struct SMusicTrack {
    const char* name;
    const char* file;
    // Passed on unchanged as the last argument of cargarAmbiente; true only for the three
    // "editing" tracks.
    bool flag;
};

const SMusicTrack MUSIC_TRACKS[] = {
    {"menu", "musica/menu.mp3", false},        {"editing1", "musica/editing1.mp3", true},
    {"editing2", "musica/editing2.mp3", true}, {"editing3", "musica/editing3.mp3", true},
    {"play1", "musica/play1.mp3", false},      {"credits", "musica/credits.mp3", false},
};

// Each row is {name, file}: loadMedia passes element 0 as the name and element 1 as the path, and
// gives every effect the same volume.
const char* const SOUND_EFFECTS[][2] = {
    {"splash", "sonido/splash.ogg"}, {"appear", "sonido/appear.ogg"},     {"accel", "sonido/accel.ogg"},
    {"happy", "sonido/happy.ogg"},   {"zap", "sonido/zap.ogg"},           {"fail", "sonido/negbeep.wav"},
    {"crash", "sonido/crash.ogg"},   {"decel", "sonido/decel.ogg"},       {"click", "sonido/click.ogg"},
    {"exit", "sonido/exit.ogg"},     {"newlevel", "sonido/newlevel.ogg"}, {"newworld", "sonido/newworld.ogg"},
    {"beep", "sonido/beep.ogg"},     {"2beep", "sonido/2beep.ogg"},       {"bling", "sonido/bling.ogg"},
    {"woosh", "sonido/woosh.ogg"},
};

struct SFont {
    const char* name;
    const char* file;
    int size;
};

// A name stands for one file at one size, so each further size needs a row of its own, such as
// "et-10" and "et-12" from the same file.
const SFont FONTS[] = {
    {"dejavusans-12", "fuentes/DejaVuSans.ttf", 12}, {"dejavusans-14", "fuentes/DejaVuSans.ttf", 14},
    {"dejavusans-16", "fuentes/DejaVuSans.ttf", 16}, {"dejavusans-18", "fuentes/DejaVuSans.ttf", 18},
    {"dejavusans-20", "fuentes/DejaVuSans.ttf", 20}, {"dejavusans-23", "fuentes/DejaVuSans.ttf", 23},
    {"dejavusans-26", "fuentes/DejaVuSans.ttf", 26}, {"dejavusans-30", "fuentes/DejaVuSans.ttf", 30},
    {"dejavusans-36", "fuentes/DejaVuSans.ttf", 36}, {"dejavusans-40", "fuentes/DejaVuSans.ttf", 40},
    {"dejavusans-48", "fuentes/DejaVuSans.ttf", 48}, {"et-10", "fuentes/ETHNOCEN.TTF", 10},
    {"et-12", "fuentes/ETHNOCEN.TTF", 12},           {"et-14", "fuentes/ETHNOCEN.TTF", 14},
    {"et-16", "fuentes/ETHNOCEN.TTF", 16},           {"et-18", "fuentes/ETHNOCEN.TTF", 18},
    {"et-20", "fuentes/ETHNOCEN.TTF", 20},           {"et-32", "fuentes/ETHNOCEN.TTF", 32},
    {"et-36", "fuentes/ETHNOCEN.TTF", 36},           {"et-48", "fuentes/ETHNOCEN.TTF", 48},
};

// The option as a float, or def when it is absent or empty.
float floatOption(const MiniGameLib::CInstalledMinigame& installed, const char* key, float def)
{
    // Preset, so that def stands when getFloatOption writes nothing.
    float value = def;
    installed.getFloatOption(key, value);
    return value;
}

} // namespace

// The null state manager is what keeps run, paint and finalize idle before the first init.
CKSC::CKSC() : m_installed(nullptr), m_server(nullptr), m_stateManager(nullptr), m_volumeFx(0.0f), m_volumeMusic(0.0f)
{
}

// Defined here because destroying m_sound needs the complete CNoSilence, which the header only
// declares.
CKSC::~CKSC() {}

// installed must not be null and has to outlive the session; server may be null, which means the
// game runs without a host. Both pointers are dropped again by closeSession.
void CKSC::init(MiniGameLib::CInstalledMinigame* installed, KSStatsClient::CMGServerIface* server)
{
    m_installed = installed;
    m_server = server;
    // Stands outside the try: closeSession restores from these copies, so they have to be complete
    // before a failure may lead there.
    rememberProgramState();
    try {
        CScreen* screen = CScreen::getInstance();
        // The scale is static, shared by all widgets, and is set before the cursor and the screens
        // are created.
        CWidget::st_xScale = screen->getScaleX();
        CWidget::st_yScale = screen->getScaleY();
        CLogger::log(3, "CKSC::init Screen scale %f %f \n", CWidget::st_xScale, CWidget::st_yScale);
        const std::string homeDir = installed->getHomeDir();
        openHome(homeDir);
        CLogger::currentLogLevel = 3;
        startSound();
        // Fetched only now, so a failure in openHome or startSound leaves it null and stopScreens
        // has nothing to stop.
        m_stateManager = CGameStateManager::getInstance();
        setProgramWideState(homeDir);
        // Set before addScreens picks the first state, so that this state too is loaded on entry.
        m_stateManager->setOnDemandResource(true);
        loadMedia(homeDir);
        addScreens(screen);
    } catch (...) {
        // Nothing of a start-up that failed stays: a host may go on and
        // start another session, maybe in another home.
        closeSession();
        // Passes on the original exception with its type and code, which main turns into the exit
        // status.
        throw;
    }
}

void CKSC::rememberProgramState()
{
    // The assignment clones every value, so what the session sets later does not reach this copy.
    // Stored pointers are copied as pointers, not their targets.
    m_storeBefore = CGameStateManager::getInstance()->m_dataStore;
    QVX::FsManager* files = QVX::FsManager::getInstance();
    m_searchPathBefore = files->getSearchPath();
    m_writePathBefore = files->getWritePath();
}

void CKSC::openHome(const std::string& homeDir)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    files->addPath(homeDir.c_str(), 0);
    // The write folder comes before the mkdir below, which creates "savefiles" in it.
    files->setWritePath(homeDir.c_str());
    // An existing folder skips mkdir, so only a failed creation ends the start-up.
    if (!files->exists("savefiles") && !files->mkdir("savefiles"))
        throw CException(-1, "CKSC::init Could not create savefiles dir: %s \n", files->getError());
}

void CKSC::startSound()
{
    m_sound.reset(new CNoSilence());
    // The volumes are read before loadMedia, which passes them to every track and effect, and
    // before they are published in the data store.
    m_volumeFx = floatOption(*m_installed, "sound::fx_volume", 0.8f);
    m_volumeMusic = floatOption(*m_installed, "sound::music_volume", 0.5f);
}

// Has to run before addScreens: the constructor of a CGuiScreen reads "homedir", and a GUI file
// that uses the two element kinds needs their handlers when it is built.
void CKSC::setProgramWideState(const std::string& homeDir)
{
    CResourceLoader::registerElementHandler("worldview", &Zarvoline::ResourceLoader::createWorldView);
    CResourceLoader::registerElementHandler("gametoolbar", &Zarvoline::ResourceLoader::createGameToolbar);

    CLangManager::getInstance()->setupLanguage();

    CDataStore& store = m_stateManager->m_dataStore;
    // The type argument is part of the contract: a reader must ask for exactly the same type.
    // Storing the float volumes as double, for example, would make get<float> throw.
    store.set<std::string>("homedir", homeDir);
    // A plain pointer; m_sound stays the owner. The key must not outlive m_sound, which is why
    // closing the session puts the old store back.
    store.set<CNoSilence*>("sound_pointer", m_sound.get());
    store.set<float>("volume_fx", m_volumeFx);
    store.set<float>("volume_music", m_volumeMusic);
    store.set<bool>("bTutorialOn", true);
    store.set<MiniGameLib::CInstalledMinigame*>("installed_mg", m_installed);
    // Stored even when null: without a host, get returns true and yields a null pointer, so
    // readers have to test the pointer and not only the result.
    store.set<KSStatsClient::CMGServerIface*>("mg_server_iface", m_server);
}

void CKSC::loadMedia(const std::string& homeDir)
{
    m_stateManager->loadCursor(homeDir, "cursor.xml");
    // Hides the system cursor, as paint draws the loaded one; stopScreens shows it again.
    m_stateManager->showCursor(false);

    for (const SMusicTrack& track : MUSIC_TRACKS)
        m_sound->cargarAmbiente(track.name, track.file, m_volumeMusic, true, track.flag);
    for (const auto& effect : SOUND_EFFECTS)
        m_sound->cargarSonido(effect[0], effect[1], m_volumeFx, CSonido::ED_ON_FIRST_PLAY);
    CTextRenderer* text = CTextRenderer::getInstance();
    for (const SFont& font : FONTS) {
        // A font that is not accepted does not stop the start-up. Only accepted names are noted,
        // so releaseMedia deletes just what this session added.
        if (text->addFont(font.name, font.file, font.size))
            m_fonts.push_back(font.name);
    }
}

void CKSC::addScreens(CScreen* screen)
{
    // The names are looked up elsewhere: processResponse finds its screens as "PLAYER" and
    // "STATS", and setNext selects a state by such a string. A name changed only here would make
    // handAnswer drop its answers without a message.
    m_stateManager->addState("IN_GAME", new CInGameScreen());
    m_stateManager->addState("MAIN_MENU", new CMainMenuScreen());
    m_stateManager->addState("CREDITS", new CCreditsScreen());
    m_stateManager->addState("OPTIONS", new COptionsScreen());
    m_stateManager->addState("PLAYER", new CPlayerScreen());
    m_stateManager->addState("STATS", new CStatsScreen());
    m_stateManager->addState("SPLASH", new CSplashScreen());

    m_stateManager->setWaitingState(new CLoadingScreen());
    // The first state has to be registered above before it is selected, and initialize comes last,
    // once all states and the waiting screen are known.
    m_stateManager->setCurrentState("SPLASH");
    m_stateManager->initialize(screen);
}

bool CKSC::run(unsigned int ms)
{
    // False outside a session, so a caller's frame loop ends instead of spinning.
    if (m_stateManager == nullptr)
        return false;
    if (m_server != nullptr) {
        // Empties the queue before the states run, so a screen can use an answer in the same
        // frame. Each response is owned here and deleted after processing; a null one is skipped.
        while (m_server->hasNextResponse()) {
            std::unique_ptr<KSStatsClient::CServerResponse> response(m_server->getNextResponse());
            if (response != nullptr)
                processResponse(*response);
        }
    }
    return m_stateManager->run(ms);
}

namespace
{

// Reads the answer with the method's reader, hands it to the screen
// registered under stateName and turns waiting off; nothing without that
// screen. A failed call or a malformed answer is logged instead of handed
// over, and the screen keeps what it has.
template <typename Screen, typename Answer>
void handAnswer(const KSStatsClient::CServerResponse& response, const char* stateName,
                void (KSStatsClient::CServerResponse::*read)(Answer&) const, void (Screen::*hand)(const Answer&))
{
    CGameStateManager* states = CGameStateManager::getInstance();
    // The cast gives null both for an unregistered name and for a screen of another type. Either
    // way the function returns without touching the waiting flag.
    Screen* screen = dynamic_cast<Screen*>(states->getState(stateName));
    if (screen == nullptr)
        return;
    if (!response.isPerformedSuccessfully()) {
        CLogger::log(0, "CKSC::processResponse The server call failed: %s \n",
                     response.getResultState().getMessage().c_str());
    } else {
        // Lives only to the end of this block, so the screen has to copy what it wants to keep.
        Answer answer;
        // Reading and handing over share one try: when read throws, hand is not called. Only the
        // client library's exception is caught; others leave the function before waiting is turned
        // off.
        try {
            (response.*read)(answer);
            (screen->*hand)(answer);
        } catch (const KSStatsClient::CException& e) {
            CLogger::log(0, "CKSC::processResponse %s \n", e.what());
        }
    }
    // Reached after a failed call or a malformed answer too; otherwise the waiting screen would
    // stay on top with no answer left to come.
    states->setWaiting(false);
}

} // namespace

void CKSC::processResponse(KSStatsClient::CServerResponse& response)
{
    switch (response.getRemoteMethod()) {
    case KSStatsClient::CProtocol::ERM_GET_PLAYER_INFO:
        CLogger::log(3, "CKSC::processResponse ERM_GET_PLAYER_INFO \n");
        break;
    case KSStatsClient::CProtocol::ERM_ADD_MINIGAME_SCORE:
        CLogger::log(3, "CKSC::processResponse ERM_ADD_MINIGAME_SCORE \n");
        // Failed answers are passed on as well, since StatsRequests needs them to know what to
        // save again. Waiting is left as it is.
        Zarvoline::StatsRequests::saveAnswered(response);
        break;
    case KSStatsClient::CProtocol::ERM_SET_MINIGAME_PROFILE:
        CLogger::log(3, "CKSC::processResponse ERM_SET_MINIGAME_PROFILE \n");
        Zarvoline::StatsRequests::saveAnswered(response);
        break;
    case KSStatsClient::CProtocol::ERM_GET_MINIGAME_PROFILE:
        CLogger::log(3, "CKSC::processResponse ERM_GET_MINIGAME_PROFILE \n");
        // Both template types follow from the two member pointers: the reader's parameter has to
        // match the type the screen's method takes.
        handAnswer(response, "PLAYER", &KSStatsClient::CServerResponse::getData_getMinigameProfile,
                   &CPlayerScreen::setMinigameProfile);
        break;
    case KSStatsClient::CProtocol::ERM_GET_MINIGAME_RANKING:
        CLogger::log(3, "CKSC::processResponse ERM_GET_MINIGAME_RANKING \n");
        handAnswer(response, "STATS", &KSStatsClient::CServerResponse::getData_getMinigameRanking,
                   &CStatsScreen::setRanking);
        break;
    default:
        CLogger::log(3, "CKSC::processResponse Unknow response type !\n");
        break;
    }
}

void CKSC::paint(SDL_Surface*)
{
    if (m_stateManager == nullptr)
        return;
    // Nothing shown changed since the last frame: it stays on screen.
    if (getScreen() != nullptr && !getScreen()->isInvalid())
        return;
    // The order of the calls is the stacking order: the cursor lies over the current state, and
    // the waiting state covers both.
    if (IGameState* current = m_stateManager->getCurrentState())
        current->paint(nullptr);
    if (CWidget* cursor = m_stateManager->getCursor())
        cursor->draw();
    IGameState* waiting = m_stateManager->getWaitingState();
    if (waiting != nullptr && m_stateManager->isWaiting())
        waiting->paint(nullptr);
}

void CKSC::finalize()
{
    // Also makes a second finalize harmless, as closeSession has set the pointer to null.
    if (m_stateManager == nullptr)
        return;
    // Both saving steps read the session's data store and m_installed, so they come before
    // closeSession gives these up.
    saveUnsavedStats();
    keepVolumes();
    closeSession();
}

void CKSC::keepVolumes()
{
    CDataStore& store = m_stateManager->m_dataStore;
    // A missing key leaves the member at its start-up value, which is then written back. Started
    // at 0.8 and set to 0.3 in the store, the option becomes 0.3. Only the options in memory
    // change here; main writes the file afterwards.
    store.get<float>("volume_fx", m_volumeFx);
    m_installed->setFloatOption("sound::fx_volume", m_volumeFx);
    store.get<float>("volume_music", m_volumeMusic);
    m_installed->setFloatOption("sound::music_volume", m_volumeMusic);
}

void CKSC::closeSession()
{
    // The states stop first, while the sound, fonts and files they may use still exist; the mounts
    // go last, after everything read from them is released.
    stopScreens();
    releaseMedia();
    giveBackProgramState();
    // Until the next init, run, paint and finalize touch nothing, least of
    // all the caller's record and link, which may be gone.
    m_stateManager = nullptr;
    // The caller may destroy both objects as soon as finalize returns, or after init has thrown.
    m_installed = nullptr;
    m_server = nullptr;
}

void CKSC::stopScreens()
{
    // Null when init failed before it fetched the manager; the other closing steps still run.
    if (m_stateManager == nullptr)
        return;
    m_stateManager->showCursor(true);
    m_stateManager->finalize();
}

void CKSC::releaseMedia()
{
    CImageCache::getInstance()->clearCache();
    CResourceLoader::clearCache();
    // Empty when init failed before startSound. Everything is switched off before the manager is
    // deleted, so that the sound library no longer calls into it.
    if (m_sound) {
        m_sound->apagarTodo();
        m_sound.reset();
    }
    // The fonts read from this home; then nothing of it is open, and its
    // mounts (the home, a linked "stats.xml"'s folder) can go.
    for (const std::string& font : m_fonts)
        CTextRenderer::getInstance()->deleteFont(font);
    // Emptied so that the next session does not delete these names a second time.
    m_fonts.clear();
}

void CKSC::giveBackProgramState()
{
    // Nothing of the session stays for the next one in this process: its
    // pointers (the sound manager, the host's link, record and player)
    // would dangle, its player's progress is not the next player's, and a
    // registered element kind would make the next init fail.
    CGameStateManager::getInstance()->m_dataStore = m_storeBefore;
    // Frees the cloned values; the next init takes a fresh copy.
    m_storeBefore = CDataStore();
    // These have to be the same names that setProgramWideState registers: a kind added there needs
    // adding here.
    for (const char* kind : {"worldview", "gametoolbar"})
        CResourceLoader::st_elementHandlers.erase(kind);
    QVX::FsManager* files = QVX::FsManager::getInstance();
    for (const std::string& dir : files->getSearchPath()) {
        // Only folders mounted since init are removed. With {A} recorded and {H, A} mounted now, H
        // goes and A stays; a home that was already mounted before init stays too.
        const bool before =
            std::find(m_searchPathBefore.begin(), m_searchPathBefore.end(), dir) != m_searchPathBefore.end();
        // Logged rather than thrown, so the remaining folders and the write folder are still
        // handled.
        if (!before && !files->removePath(dir.c_str()))
            CLogger::log(0, "CKSC::finalize Could not unmount %s: %s \n", dir.c_str(), files->getError());
    }
    // An empty recorded path is given back as null, not as an empty string.
    files->setWritePath(m_writePathBefore.empty() ? nullptr : m_writePathBefore.c_str());
}

void CKSC::saveUnsavedStats()
{
    Zarvoline::SPlayerStats stats;
    // Tested from left to right: the store is read only without a host and with a save
    // outstanding. When the key is missing there is nothing to write.
    if (m_server != nullptr || !Zarvoline::PlayerStatsFile::isUnsaved() ||
        !m_stateManager->m_dataStore.get<Zarvoline::SPlayerStats>("player_stats", stats))
        return;
    // A failure is only reported, so the volumes are still kept and the session still closes.
    if (!Zarvoline::PlayerStatsFile::save(stats))
        std::fprintf(stderr, "The statistics could not be saved to %s%s: this run's progress is lost\n",
                     m_installed->getHomeDir().c_str(), Zarvoline::PlayerStatsFile::FILE_NAME);
}

KSCommon::CMinigameID* CKSC::getMinigameID()
{
    // A new object on each call; nothing here keeps the pointer, so deleting it is up to the
    // caller.
    return new KSCommon::CMinigameID("ZarvoLine", "Minijuego de creatividad.", "zarvoline", 0, 911,
                                     KSCommon::EP_LINUX_I386, "", "zarvoline.xml");
}

// C linkage keeps the symbol name unmangled, so that a host can look it up in a loaded library.
// The caller owns the object and may delete it through the base pointer, whose destructor is
// virtual.
extern "C" MiniGameLib::CMiniGameBase* _createCMiniGame()
{
    return new CKSC();
}
