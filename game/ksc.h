#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data_store.h"
#include "platform/minigamelib/minigame_base.h"

class CGameStateManager;
class CNoSilence;
class CScreen;
namespace KSStatsClient
{
class CServerResponse;
}

// The game's minigame object: wires the program together at start-up, runs
// and paints the game-state manager each frame and shuts it all down.
class CKSC : public MiniGameLib::CMiniGameBase
{
public:
    // Fields stay unset until init.
    CKSC();
    ~CKSC() override;

    // Start-up: file system, sound, languages, data-store keys, cursor,
    // music, effects, fonts, the screens and the first state "SPLASH". All or
    // nothing for the caller: a failure propagates once what init had set up
    // is undone, as finalize undoes it (nothing is saved), so that another
    // session may follow.
    void init(MiniGameLib::CInstalledMinigame* installed, KSStatsClient::CMGServerIface* server) override;
    // The current state, the cursor and, while waiting, the waiting state on
    // top; the states receive a null surface. Nothing while the open screen
    // is not invalid (nothing shown has changed).
    void paint(SDL_Surface* surface) override;
    // One frame: first every response the host queued, in order, then the
    // game-state manager; false once the game has ended.
    bool run(unsigned int ms) override;
    // Tries once more to write a record whose save failed (without a host;
    // standard error names the file when that fails too), writes the two
    // volumes back into the options, shows the system cursor, finalises the
    // states, clears the caches and deletes the sound manager (the sound
    // library then calls nothing of it). Then undoes what init set up
    // outside the object, so that another session, in another home, may
    // follow and find nothing of this one: the program-wide data store and
    // the file system's search path and write directory are given back as
    // init found them, and the element kinds and fonts init registered are
    // dropped. Until the next init, run, paint and finalize do nothing.
    void finalize() override;
    KSCommon::CMinigameID* getMinigameID() override;

    // Hands a profile to the player screen and a ranking to the statistics
    // screen, then turns waiting off; a failed call or a malformed answer is
    // logged and also turns waiting off. The answers to saves go to
    // StatsRequests, which keeps what failed for the next save; other
    // answers are only logged.
    void processResponse(KSStatsClient::CServerResponse& response);

private:
    // The steps of init, in order.
    void rememberProgramState();
    // Mounts the home, makes it the write folder, creates "savefiles".
    void openHome(const std::string& homeDir);
    // The sound manager and the two volumes from the options.
    void startSound();
    // GUI element kinds, languages and the program-wide data-store keys.
    void setProgramWideState(const std::string& homeDir);
    // Cursor, music, effects and fonts.
    void loadMedia(const std::string& homeDir);
    // The screens, the waiting screen and the first state, then running.
    void addScreens(CScreen* screen);

    // What finalize keeps of the session, before it is closed.
    void saveUnsavedStats();
    void keepVolumes();
    // Undoes init, also one that stopped part way, in the reverse order;
    // throws nothing of its own.
    void closeSession();
    void stopScreens();
    void releaseMedia();
    // The data store, element kinds, search path and write folder as init
    // found them.
    void giveBackProgramState();

    // Not owned: the caller's.
    MiniGameLib::CInstalledMinigame* m_installed;
    // Not owned: the host's; null when the game runs alone.
    KSStatsClient::CMGServerIface* m_server;
    // The singleton.
    CGameStateManager* m_stateManager;
    // Deleted by finalize.
    std::unique_ptr<CNoSilence> m_sound;
    float m_volumeFx;
    float m_volumeMusic;
    // The program-wide data store, search path and write directory as init
    // found them; finalize puts them back.
    CDataStore m_storeBefore;
    std::vector<std::string> m_searchPathBefore;
    std::string m_writePathBefore;
    // The fonts init registered; finalize deletes them.
    std::vector<std::string> m_fonts;
};
