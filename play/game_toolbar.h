#pragma once

#include <map>
#include <string>

#include <SDL/SDL_events.h>

#include "gui/widget.h"

class CNoSilence;

namespace Zarvoline
{

class CWorldView;

// The editing toolbar of the play screen. Its child buttons choose the world
// view's tool, open the erase-all dialog, undo, start and stop the run, switch
// the follow camera, zoom and bring the camera home; keys do the same. Which
// entries a level offers follows its index ("num_level"); the others are
// hidden and their keys do nothing.
//
// While the world runs the tool panel "herramientas" is covered by its own
// child "bg" (moved in front of the tools) and the play music is on; while
// editing "bg" is the panel's half transparent background and the editing
// music plays.
class CGameToolbar : public CWidget
{
public:
    static const unsigned TOOL_COUNT = 12;
    // The entries a level may offer, in the order of the level table.
    static const char* const tool_names[TOOL_COUNT];

    // The cover "bg" of the tool panel while the world runs: in front of the
    // tools, opaque; and while editing: behind them, half transparent.
    static const int COVER_RUNNING_Z = -20;
    static const unsigned char COVER_RUNNING_ALPHA = 255;
    static const int COVER_EDITING_Z = 90;
    static const unsigned char COVER_EDITING_ALPHA = 125;

    // Every entry off; no view, root or sound manager.
    CGameToolbar(const QVX::CRect& geom, CFrameSprite* sprite, int z);
    // Deletes nothing it points to.
    ~CGameToolbar() override;

    // Binds the click of every toolbar button (CException -13 when one is
    // missing below the toolbar), then enables the entries of the level under
    // "num_level" (0 when missing; another type throws the data store's -1)
    // and hides the others.
    void setupHandlers();
    // At every level start: remembers the screen's root, the sound manager and
    // the two music tracks, and finds the world view "worldView" in the root
    // (CException -13 when missing). Without the pen the view's tool is
    // TOOL_NONE.
    void setup(CWidget* root, CNoSilence* sound, std::string editMusic, std::string playMusic);
    // The play screen's every SDL event: a key down does what its button does,
    // when its entry is enabled (q, play or stop, always), and nothing while
    // "overlay_ingame" or "overlay_intro" of the root is shown (both must
    // exist: CException -13).
    void runKeyHandlers(SDL_Event event);

    // Button handlers (click); see the .cpp for which beep.
    bool drawButton(const SEvent& e);
    bool accelButton(const SEvent& e);
    bool decButton(const SEvent& e);
    bool eraseButton(const SEvent& e);
    bool panButton(const SEvent& e);
    bool undoButton(const SEvent& e);
    bool toggleEraseAllDialog(const SEvent& e);
    bool camButton(const SEvent& e);
    bool zoomInButton(const SEvent& e);
    bool zoomOutButton(const SEvent& e);
    bool homeButton(const SEvent& e);
    bool playButton(const SEvent& e);
    bool stopButton(const SEvent& e);

    // Shows or hides the erase-all dialog "dialogo_eraseall" of root together
    // with the dialog layer "overlay_ingame", which holds the input while the
    // dialog is up, as it does for every dialog of the play screen
    // (CException -13 when either is missing).
    static void showEraseAllDialog(CWidget* root, bool shown);

    // Whether the level offers the entry; false for a name not in tool_names.
    bool isEnabled(const std::string& name) const;
    CWorldView* getView() const { return m_view; }

private:
    // The tool of a tool button: only while the world is being edited.
    void chooseTool(int tool);
    // The run buttons, the tool panel's cover and the music of the running
    // world (running true) or of editing.
    void showRunForm(bool running);
    bool viewIsEditing() const;
    void beep();

    // Owned by the play screen's tree.
    CWorldView* m_view = nullptr;
    CWidget* m_root = nullptr;
    // Owned by the minigame object.
    CNoSilence* m_sound = nullptr;
    std::string m_playMusic;
    std::string m_editMusic;
    std::map<std::string, bool> m_enabled;
};

} // namespace Zarvoline
