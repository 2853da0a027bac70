#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "states/gui_screen.h"

class CNoSilence;
class CTutorialScreen;
struct SWorldScore;

namespace Zarvoline
{
class CGameToolbar;
class CWorld;
class CWorldView;
struct SGameStats;
struct SPlayerStats;
} // namespace Zarvoline

// The state "IN_GAME": one level played. Its widget tree comes from
// "/gui/in_game.xml"; start loads the level "num_level" of the sorted
// "fase*.xml" files of "xml/fases/" into the world view "worldView", and the
// screen then follows the world: the start dialog, editing with the toolbar,
// runs, the win and fail dialogs, the passenger panel, the exit dialog with
// the volume knobs and the solution file of the level. It leaves only to
// "PLAYER". Escape opens the exit dialog unless a dialog is up.
class CInGameScreen : public CGuiScreen
{
public:
    static constexpr unsigned PASSENGER_SLOTS = 4;
    // The passenger-panel slots, direct children of the root.
    static const char* const passenger_names[PASSENGER_SLOTS];
    // A volume knob runs from x = 0 to x = KNOB_TRAVEL of its bar.
    static constexpr float KNOB_TRAVEL = 540.0f;
    // Where the final dialog slides in from.
    static constexpr float FINAL_DIALOG_FROM_Y = 769.0f;
    static constexpr unsigned SLIDE_MS = 200;
    static constexpr unsigned START_DIALOG_HOLD_MS = 1500;
    // A slot's "masuno" popup shows at most once per this many milliseconds.
    static constexpr unsigned POPUP_MS = 200;

    // Reads "homedir", "sound_pointer", "volume_fx", "volume_music" from the program-wide data store; a key of
    // another type throws the data store's CException -1. Loads nothing.
    CInGameScreen();
    ~CInGameScreen() override;

    // The tree (CException -14 when it does not load), the tutorial panel,
    // the bindings, the volume knobs, the intro overlays.
    void loadResources() override;
    // The tree and the tutorial panel go.
    void unloadResources() override;
    // Music, the level's world and its passengers, the view's features by
    // level, the panels and the start dialog. CException -1 without
    // "player_stats". A level whose world or spawners' entity files do not
    // load is refused: logged, no world, and the visit ends for "PLAYER".
    void start() override;
    // Animations, tutorial, the world and its dialogs, then the frame's
    // input. A run the world cannot go on with (a CException) is logged and
    // ends as a failure. A run that shows the level cannot be won (its
    // spawns went past the world's limits) refuses the level as start does,
    // counting the game as abandoned.
    bool run(unsigned int ms) override;
    // Menu music, no animations, no world.
    void stop() override;

    // Results (the game of the level as it ended).
    void sendWinningStats(Zarvoline::CWorld* world);
    void sendAbandonStats(Zarvoline::CWorld* world);
    // The medal of a level's first counted win of a visit by its counted
    // wins; "none" for counts without a medal. The log line of a medal.
    static const char* medalFor(unsigned numSuccess);

    // Passenger panel and win panel.
    void updatePassengers(unsigned ms);
    void showLevelStats();
    // What the drawing's costs took off a score, line by line: the special
    // tracks' cost first, then the untouched tracks', together what the total
    // lost (never more than the passengers' surplus). The win panel shows
    // these, so that its passengers' rows less its charge lines are the total.
    struct SCharges {
        uint32_t special = 0;
        uint32_t untouched = 0;
    };
    static SCharges chargesOf(const SWorldScore& score);

    // Solutions: "savefiles/level<n>.save".
    std::string getSaveFileName() const;

    // Handlers; true unless said otherwise.
    // False for a key other than escape.
    bool mainKey(const SEvent& e);
    bool beep2(const SEvent& e);
    bool dismissStart(const SEvent& e);
    bool goPlayer(const SEvent& e);
    bool toggleDialogExit(const SEvent& e);
    bool showSaveConfirmDialog(const SEvent& e);
    bool showLoadConfirmDialog(const SEvent& e);
    // False when the solution could not be loaded: the drawing is then kept.
    bool loadSolution(const SEvent& e);
    bool hideLoadConfirmDialog(const SEvent& e);
    // False when the solution could not be written.
    bool saveSolution(const SEvent& e);
    bool hideSaveConfirmDialog(const SEvent& e);
    bool hideSaveSuccessDialog(const SEvent& e);
    bool repeatBtn(const SEvent& e);
    bool toggleEraseAllDialog(const SEvent& e);
    bool eraseAllButton(const SEvent& e);
    bool showAdvice(const SEvent& e);
    bool updateScroll(const SEvent& e);
    bool slideDragMove(const SEvent& e);
    bool evHideWidget(const SEvent& e);
    bool doNothing(const SEvent& e);
    bool animPassenger(const SEvent& e);
    bool woosh(const SEvent& e);

    // For tests and the toolbar's neighbours.
    Zarvoline::CWorld* getWorld() const { return m_world.get(); }
    Zarvoline::CWorldView* getWorldView() const { return m_worldView; }
    CTutorialScreen* getTutorial() const { return m_tutorial.get(); }
    const std::vector<CWidget*>& getPassengerSlots() const { return m_passengerSlots; }
    unsigned getElapsed() const { return m_elapsed; }
    bool isFirstWin() const { return m_firstWin; }
    float getVolumeFx() const { return m_volumeFx; }
    float getVolumeMusic() const { return m_volumeMusic; }
    const std::string& getEditingMusic() const { return m_editingMusic; }

protected:
    void bindHandlers() override;

private:
    // The widget of the root's tree; CException -13 when missing.
    CWidget* widget(const std::string& name);
    // Plays an effect once; nothing without a sound manager.
    void playSound(const char* name);
    // Shows the dialog sliding up from fromY to its own place, with the
    // dialog layer fading in; with notifyEnd the slide's end reaches the
    // dialog (whose handler sounds "2beep").
    void slideIn(CWidget* dialog, float fromY, bool notifyEnd);
    // A panel of the exit dialog shown, "void_salir" the other way.
    void showExitPanel(const char* panel, bool shown);
    void placeKnob(const char* knob, float volume);
    void startBackgroundLayers();
    void setupPassengerPanel();
    void showStartDialog();
    void showLevelTexts(unsigned level, const Zarvoline::SPlayerStats& stats);
    // Logs the refusal of the level with the reason (where: the operation)
    // and ends the visit for "PLAYER", leaving the level's file under the
    // data-store key "refused_level" for the player screen to tell.
    void refuseLevel(const char* where, const std::string& reason);
    // The game of the level so far, for the results.
    void fillGame(Zarvoline::SGameStats& game, Zarvoline::CWorld* world, unsigned level, bool won) const;

    CNoSilence* m_sound = nullptr;
    float m_volumeFx = 0;
    float m_volumeMusic = 0;
    std::vector<CWidget*> m_passengerSlots;
    std::unique_ptr<CTutorialScreen> m_tutorial;
    std::string m_editingMusic;
    std::string m_playMusic;
    CWidget* m_finalDialog = nullptr;
    CWidget* m_exitDialog = nullptr;
    CWidget* m_eraseAllDialog = nullptr;
    Zarvoline::CGameToolbar* m_toolbar = nullptr;
    Zarvoline::CWorldView* m_worldView = nullptr;
    // The level's world, from start to stop; the view shows it.
    std::unique_ptr<Zarvoline::CWorld> m_world;
    // Its file's name in the level folder.
    std::string m_levelFile;
    unsigned m_elapsed = 0;
    int m_prevState = 0;
    bool m_firstWin = true;
    // Per slot, for the whole program: milliseconds since the last popup,
    // and the score seen in the previous frame.
    unsigned m_popupTimers[PASSENGER_SLOTS] = {0, 0, 0, 0};
    float m_lastScores[PASSENGER_SLOTS] = {0, 0, 0, 0};
};
