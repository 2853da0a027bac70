/*
 * Routes clicks and key presses to one set of handlers that act on the world view, its world and
 * the music. Two tables bind button names and keys to the same member functions, and m_enabled,
 * filled from the level index, decides which keys work and which buttons are hidden. setupHandlers
 * has to run before setup, because setup asks whether the pen is enabled. The view pointer is set
 * after the root, so a handler that has a view also has a root.
 */
#include "play/game_toolbar.h"

#include <vector>

#include "gui/event_wrapper.h"
#include "media/no_silence.h"
#include "platform/kscommon/exception.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "world/world.h"

namespace Zarvoline
{

// simul_play and simul_stop are not in this list, so they get no entry in m_enabled and
// setupHandlers does not hide them.
const char* const CGameToolbar::tool_names[TOOL_COUNT] = {
    "tool_pen",     "tool_acc",         "tool_dec",     "tool_eraser",   "tool_eraseall", "tool_undo",
    "simul_camera", "simul_camera_sel", "simul_zoomin", "simul_zoomout", "simul_hand",    "simul_house"};

namespace
{

typedef bool (CGameToolbar::*Handler)(const SEvent&);

// Both camera buttons share one handler, since they are two faces of a single switch: camButton
// shows one and hides the other.
const struct {
    const char* button;
    Handler handler;
} BUTTON_HANDLERS[] = {
    {"tool_pen", &CGameToolbar::drawButton},
    {"tool_acc", &CGameToolbar::accelButton},
    {"tool_dec", &CGameToolbar::decButton},
    {"tool_eraser", &CGameToolbar::eraseButton},
    {"tool_eraseall", &CGameToolbar::toggleEraseAllDialog},
    {"tool_undo", &CGameToolbar::undoButton},
    {"simul_play", &CGameToolbar::playButton},
    {"simul_stop", &CGameToolbar::stopButton},
    {"simul_camera", &CGameToolbar::camButton},
    {"simul_camera_sel", &CGameToolbar::camButton},
    {"simul_zoomin", &CGameToolbar::zoomInButton},
    {"simul_zoomout", &CGameToolbar::zoomOutButton},
    {"simul_hand", &CGameToolbar::panButton},
    {"simul_house", &CGameToolbar::homeButton},
};

// The key of each entry; q (play or stop) needs none.
const struct {
    SDLKey key;
    // The name is looked up in m_enabled before the handler runs, so it must be spelled as in
    // tool_names; an unknown name reads as disabled.
    const char* entry;
    Handler handler;
} KEY_HANDLERS[] = {
    {SDLK_1, "tool_pen", &CGameToolbar::drawButton},
    {SDLK_2, "tool_acc", &CGameToolbar::accelButton},
    {SDLK_3, "tool_dec", &CGameToolbar::decButton},
    {SDLK_4, "tool_eraser", &CGameToolbar::eraseButton},
    {SDLK_5, "tool_eraseall", &CGameToolbar::toggleEraseAllDialog},
    {SDLK_6, "tool_undo", &CGameToolbar::undoButton},
    {SDLK_e, "simul_zoomin", &CGameToolbar::zoomInButton},
    {SDLK_r, "simul_zoomout", &CGameToolbar::zoomOutButton},
    {SDLK_t, "simul_hand", &CGameToolbar::panButton},
    {SDLK_w, "simul_camera", &CGameToolbar::camButton},
    {SDLK_y, "simul_house", &CGameToolbar::homeButton},
};

// The entries a level offers, by its index.
std::vector<std::string> levelEntries(unsigned level)
{
    // Level 0 has no entries, which also makes setup give the view TOOL_NONE.
    if (level == 0)
        return {};
    if (level == 1)
        return {"tool_pen", "tool_eraseall"};
    // Level 2 gets these five and level 3 adds tool_dec; from level 4 on the list is replaced by
    // the whole of tool_names.
    std::vector<std::string> entries = {"tool_pen", "tool_acc", "tool_eraser", "tool_eraseall", "tool_undo"};
    if (level == 3)
        entries.push_back("tool_dec");
    if (level >= 4)
        entries.assign(CGameToolbar::tool_names, CGameToolbar::tool_names + CGameToolbar::TOOL_COUNT);
    return entries;
}

void setShown(CWidget* parent, const char* name, bool shown)
{
    // A null parent or a missing widget is passed over in silence, unlike tryGetWidget, which
    // throws.
    CWidget* w = parent != nullptr ? parent->getWidgetRecursive(name) : nullptr;
    if (w != nullptr)
        w->setVisible(shown);
}

} // namespace

CGameToolbar::CGameToolbar(const QVX::CRect& geom, CFrameSprite* sprite, int z) : CWidget(geom, sprite, z)
{
    // The names are entered as false, not left out, because setupHandlers walks this map to find
    // the buttons it must hide.
    for (const char* name : tool_names)
        m_enabled[name] = false;
}

CGameToolbar::~CGameToolbar() {}

void CGameToolbar::setupHandlers()
{
    for (const auto& binding : BUTTON_HANDLERS)
        tryGetWidget<CWidget>(binding.button)
            ->subscribeEvent(EV_CLICK, MakeEventWrapper(binding.handler, this, nullptr));

    unsigned level = 0;
    CGameStateManager::getInstance()->m_dataStore.get<unsigned>("num_level", level);
    // Entries are turned on here and not off again, so the result is right for a toolbar whose map
    // is still as the constructor left it.
    for (const std::string& entry : levelEntries(level))
        m_enabled[entry] = true;
    for (const auto& entry : m_enabled) {
        if (!entry.second)
            setShown(this, entry.first.c_str(), false);
    }
}

void CGameToolbar::setup(CWidget* root, CNoSilence* sound, std::string editMusic, std::string playMusic)
{
    m_root = root;
    m_sound = sound;
    m_editMusic = editMusic;
    m_playMusic = playMusic;
    // A null root gives the same error as a missing world view, so callers have one case to
    // handle.
    if (root == nullptr)
        throw CException(-13, "CWidget::tryGetWidget Could not find widget %s \n", "worldView");
    m_view = root->tryGetWidget<CWorldView>("worldView");
    if (!isEnabled("tool_pen"))
        m_view->setTool(CWorldView::TOOL_NONE);
}

void CGameToolbar::runKeyHandlers(SDL_Event event)
{
    // Before setup has stored a root there is nothing to look the overlays up in, so events are
    // dropped.
    if (m_root == nullptr)
        return;
    CWidget* overlay = m_root->tryGetWidget<CWidget>("overlay_ingame");
    CWidget* intro = m_root->tryGetWidget<CWidget>("overlay_intro");
    if (event.type != SDL_KEYDOWN || overlay->isVisible() || intro->isVisible())
        return;

    // The handlers take a GUI event, so one is built around the SDL event; the zoom handlers pass
    // it on to the view.
    SEvent e = {};
    e.type = EV_KEY_DOWN;
    e.event = event;
    e.widget = this;
    const SDLKey key = event.key.keysym.sym;
    if (key == SDLK_q) {
        // A world that is paused, failed or being edited counts as not running, so q plays it.
        const bool running =
            m_view != nullptr && m_view->getWorld() != nullptr && m_view->getWorld()->getState() == WS_RUNNING;
        if (running)
            stopButton(e);
        else
            playButton(e);
        return;
    }
    for (const auto& binding : KEY_HANDLERS) {
        if (binding.key == key) {
            // The search ends at the first entry for the key, whether or not it is enabled, so
            // each key must appear once in the table.
            if (isEnabled(binding.entry))
                (this->*binding.handler)(e);
            return;
        }
    }
}

// Tools

bool CGameToolbar::viewIsEditing() const
{
    // This is the guard for actions that change the tracks: it is false without a view or a world,
    // so callers may use m_view when it is true.
    return m_view != nullptr && m_view->getWorld() != nullptr && m_view->getWorld()->getState() == WS_EDITING;
}

// The tool comes as an int because the header only declares CWorldView and so cannot name its
// nested ETool. The beep sounds even when the world is not being edited and the tool stays as it
// was.
void CGameToolbar::chooseTool(int tool)
{
    if (viewIsEditing())
        m_view->setTool(static_cast<CWorldView::ETool>(tool));
    beep();
}

bool CGameToolbar::drawButton(const SEvent&)
{
    chooseTool(CWorldView::TOOL_PEN);
    return true;
}

bool CGameToolbar::accelButton(const SEvent&)
{
    chooseTool(CWorldView::TOOL_ACCEL);
    return true;
}

bool CGameToolbar::decButton(const SEvent&)
{
    chooseTool(CWorldView::TOOL_DECEL);
    return true;
}

bool CGameToolbar::eraseButton(const SEvent&)
{
    chooseTool(CWorldView::TOOL_ERASER);
    return true;
}

// The hand pans in any state of the world, also while it runs.
bool CGameToolbar::panButton(const SEvent&)
{
    if (m_view != nullptr) {
        m_view->setTool(CWorldView::TOOL_HAND);
        beep();
    }
    return true;
}

// Beeps only when it could not try: an undo that finds nothing is silent.
bool CGameToolbar::undoButton(const SEvent&)
{
    if (viewIsEditing())
        return m_view->undo();
    beep();
    return false;
}

bool CGameToolbar::toggleEraseAllDialog(const SEvent&)
{
    // From the keyboard this can only open the dialog: once the overlay is up, runKeyHandlers
    // returns before it reaches the handler.
    if (viewIsEditing())
        showEraseAllDialog(m_root, !m_root->tryGetWidget<CWidget>("dialogo_eraseall")->isVisible());
    return true;
}

void CGameToolbar::showEraseAllDialog(CWidget* root, bool shown)
{
    // Both widgets are looked up before either is changed, so a missing one throws while the
    // dialog and the overlay still agree.
    CWidget* dialog = root->tryGetWidget<CWidget>("dialogo_eraseall");
    CWidget* overlay = root->tryGetWidget<CWidget>("overlay_ingame");
    dialog->setVisible(shown);
    overlay->setVisible(shown);
}

// Camera

bool CGameToolbar::camButton(const SEvent&)
{
    if (m_view != nullptr) {
        // The new state is the opposite of what the view reports, and the visible button follows
        // it: simul_camera_sel while following, simul_camera otherwise.
        const bool follow = !m_view->getFollowCamera();
        m_view->setFollowCamera(follow);
        setShown(this, "simul_camera", !follow);
        setShown(this, "simul_camera_sel", follow);
    }
    beep();
    return true;
}

bool CGameToolbar::zoomInButton(const SEvent& e)
{
    // With a view, its own zoomIn decides the result and no beep is made here.
    if (m_view != nullptr)
        return m_view->zoomIn(e);
    beep();
    return true;
}

bool CGameToolbar::zoomOutButton(const SEvent& e)
{
    return m_view != nullptr ? m_view->zoomOut(e) : true;
}

bool CGameToolbar::homeButton(const SEvent&)
{
    if (m_view != nullptr)
        m_view->repositionCamera();
    beep();
    return true;
}

// Running

void CGameToolbar::showRunForm(bool running)
{
    setShown(m_root, "simul_play", !running);
    setShown(m_root, "simul_stop", running);
    CWidget* panel = m_root->getWidgetRecursive("herramientas");
    // The cover is sought among the direct children of the panel; without it the buttons and the
    // music still change.
    CWidget* cover = panel != nullptr ? panel->getWidget("bg") : nullptr;
    if (cover != nullptr) {
        cover->setZ(running ? COVER_RUNNING_Z : COVER_EDITING_Z);
        cover->setAlpha(running ? COVER_RUNNING_ALPHA : COVER_EDITING_ALPHA);
    }
    if (m_sound != nullptr) {
        // The current ambience is stopped before the other track starts.
        m_sound->apagarAmbienteActual();
        m_sound->reproducirAmbiente(running ? m_playMusic : m_editMusic);
    }
}

// From a paused or failed world the view does not start a run, yet the
// toolbar takes its running form.
bool CGameToolbar::playButton(const SEvent&)
{
    if (m_view != nullptr && m_view->getWorld() != nullptr) {
        // The view and its world are both checked first, so without a world the button just beeps
        // and the run form is not shown.
        m_view->play();
        // The erase-all question goes with its overlay; another dialog's
        // overlay stays.
        if (m_root->tryGetWidget<CWidget>("dialogo_eraseall")->isVisible())
            showEraseAllDialog(m_root, false);
        showRunForm(true);
    }
    beep();
    return true;
}

bool CGameToolbar::stopButton(const SEvent&)
{
    if (m_view != nullptr && m_view->getWorld() != nullptr) {
        m_view->getWorld()->reset();
        showRunForm(false);
    }
    beep();
    return true;
}

// Helpers

bool CGameToolbar::isEnabled(const std::string& name) const
{
    // find is used because operator[] would insert the unknown name and cannot be called on a
    // const map.
    auto found = m_enabled.find(name);
    return found != m_enabled.end() && found->second;
}

void CGameToolbar::beep()
{
    CSonido* effect = m_sound != nullptr ? m_sound->buscarSonido("beep") : nullptr;
    if (effect != nullptr)
        effect->reproducir(false);
}

} // namespace Zarvoline
