/*
 * Runs one level on the play screen, from loading its world to the final dialog. loadResources and
 * bindHandlers prepare the widget tree and its handlers, start loads the world and fills the
 * dialogs, and run then advances animations, tutorial and world before it passes on the SDL
 * events. The overlay "overlay_ingame" ties the dialogs to the game: while it is visible the world
 * is paused and the toolbar keys are dead. m_world owns the world and the view only borrows it, so
 * the view must let go before the world is replaced or destroyed.
 */
#include "play/in_game_screen.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/logger.h"
#include "gui/alpha_anim.h"
#include "gui/anim_manager.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/lang_manager.h"
#include "gui/pos_anim.h"
#include "gui/progress_bar.h"
#include "gui/scroll_widget.h"
#include "gui/sequence_anim.h"
#include "gui/text.h"
#include "gui/volume_slider.h"
#include "media/fs_manager.h"
#include "media/no_silence.h"
#include "platform/kscommon/exception.h"
#include "play/game_toolbar.h"
#include "play/tutorial_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "world/passenger.h"
#include "world/track.h"
#include "world/world.h"
#include "worldfiles/game_stats.h"
#include "worldfiles/player_stats.h"
#include "worldfiles/player_stats_file.h"
#include "worldfiles/resource_loader.h"
#include "worldfiles/stats_requests.h"

using Zarvoline::CWorld;

// Each name is used twice: for a slot directly under the root and for a row inside the final
// dialog.
const char* const CInGameScreen::passenger_names[PASSENGER_SLOTS] = {"pasajero1", "pasajero2", "pasajero3",
                                                                     "pasajero4"};

namespace
{

unsigned levelIndex()
{
    unsigned level = 0;
    CGameStateManager::getInstance()->m_dataStore.get<unsigned>("num_level", level);
    return level;
}

// A direct child; CException -13 when missing.
CWidget* child(CWidget* parent, const std::string& name)
{
    // Looking at direct children alone matters for names such as "pasajero1", which exist under
    // the root and again in the final dialog.
    CWidget* w = parent->getWidget(name);
    if (w == nullptr)
        throw CException(-13, "CWidget::tryGetWidget Could not find widget %s \n", name.c_str());
    return w;
}

// The first world's levels, which carry tutorial texts in the final dialog.
const unsigned TUTORIAL_LEVELS = 8;

// Per known cause of a loss: the loss dialog's text, and the name that
// marks a tutorial level's hint about that cause alone.
struct SLossCause {
    Zarvoline::ELossReason reason;
    const char* textKey;
    const char* hintSuffix;
};
const SLossCause LOSS_CAUSES[] = {
    {Zarvoline::LR_UNSATISFIED, "juego_fail_pasajeros", "_UNSATISFIED"},
    {Zarvoline::LR_OUT_OF_WORLD, "juego_fail_fuera", "_OUT_OF_WORLD"},
    {Zarvoline::LR_SHOCKED, "juego_fail_descarga", "_SHOCKED"},
};

// Returns null for a reason that is not in the table; both callers then fall back to a general
// text.
const SLossCause* lossCause(Zarvoline::ELossReason reason)
{
    for (const SLossCause& cause : LOSS_CAUSES)
        if (cause.reason == reason)
            return &cause;
    return nullptr;
}

// The loss dialog's text for why the run was lost; the general one when the
// world does not know.
const char* lossTextKey(Zarvoline::ELossReason reason)
{
    const SLossCause* cause = lossCause(reason);
    return cause != nullptr ? cause->textKey : "juego_fail_texto";
}

// A tutorial level's hint under the loss text: the language's hint for
// that cause ("LBL_TUTORIAL_FAIL_<n>_SHOCKED" and so on) where it has one,
// else the level's hint for any loss ("LBL_TUTORIAL_FAIL_<n>").
std::string lossHint(unsigned level, Zarvoline::ELossReason reason)
{
    CLangManager* lang = CLangManager::getInstance();
    // Levels count from 0 but the language keys from 1, so level 2 lost to LR_SHOCKED asks for
    // "LBL_TUTORIAL_FAIL_3_SHOCKED" first and "LBL_TUTORIAL_FAIL_3" second.
    const std::string key = "LBL_TUTORIAL_FAIL_" + std::to_string(level + 1);
    if (const SLossCause* cause = lossCause(reason)) {
        const std::string causeKey = key + cause->hintSuffix;
        const std::string text = lang->getText(causeKey);
        // A key the language lacks comes back as it was asked.
        if (text != causeKey)
            return text;
    }
    return lang->getText(key);
}

// A position animation that tells nobody when it ends.
CPosAnim silentMove(CWidget* w, float x1, float x2, float y1, float y2, unsigned ms)
{
    CPosAnim anim(w, x1, x2, y1, y2, ms, false);
    // The dialogs have handlers on EV_ANIM_END that play a sound, so a move that should stay quiet
    // must have no receiver.
    anim.setEndNotify(nullptr);
    return anim;
}

// The widget's own animation prototype of that name; null when it has none.
IAnimation* ownAnim(CWidget* w, const std::string& name)
{
    IAnimation* anim = nullptr;
    w->getDataStore().get<IAnimation*>(name, anim);
    return anim;
}

// A prototype the GUI file must provide; CException -13 when it does not.
IAnimation* requiredAnim(CWidget* w, const std::string& name)
{
    // The prototype returned here is the one held in the widget's data store, so a target or
    // receiver set on it stays set.
    IAnimation* anim = ownAnim(w, name);
    if (anim == nullptr)
        throw CException(-13, "CInGameScreen::requiredAnim Widget %s has no animation %s \n", w->getName().c_str(),
                         name.c_str());
    return anim;
}

// What a passenger of that kind likes, in the player's language.
std::string passengerTaste(Zarvoline::EPassType type)
{
    std::string key = "LBL_PASSENGER_" + Zarvoline::ResourceLoader::getPassengerTypeName(type);
    // The lambda takes an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    return CLangManager::getInstance()->getText(key);
}

// Accelerating tracks have a type of their own, so testing for ET_TRACK alone would miss them.
bool isTrackEntity(const Zarvoline::CEntity& e)
{
    return e.getType() == Zarvoline::ET_TRACK || e.getType() == Zarvoline::ET_ACCEL_TRACK;
}

} // namespace

CInGameScreen::CInGameScreen()
    : CGuiScreen("/gui/in_game.xml", "CInGameScreen::loadResources Could not load main widget !\n", EEK_NONE)
{
    const CDataStore& data = CGameStateManager::getInstance()->m_dataStore;
    data.get<CNoSilence*>("sound_pointer", m_sound);
    data.get<float>("volume_fx", m_volumeFx);
    data.get<float>("volume_music", m_volumeMusic);
}

CInGameScreen::~CInGameScreen() = default;

CWidget* CInGameScreen::widget(const std::string& name)
{
    return m_root->tryGetWidget<CWidget>(name);
}

void CInGameScreen::playSound(const char* name)
{
    // m_sound is tested before each use in this class, so the screen also works without a sound
    // manager.
    if (m_sound != nullptr)
        m_sound->reproducirFX(name);
}

// Life cycle

void CInGameScreen::loadResources()
{
    // The base class goes first because the lookups below need the widget tree under m_root.
    CGuiScreen::loadResources();
    if (!m_tutorial)
        m_tutorial.reset(new CTutorialScreen(widget("tutoWidget")));
    const CDataStore& data = CGameStateManager::getInstance()->m_dataStore;
    // The volumes were read in the constructor too; reading them again picks up what was stored
    // since, so that the knobs stand where the volume is.
    data.get<float>("volume_fx", m_volumeFx);
    data.get<float>("volume_music", m_volumeMusic);
    placeKnob("volume_fx", m_volumeFx);
    placeKnob("volume_music", m_volumeMusic);

    CWidget* intro = widget("overlay_intro");
    CSequenceAnim introFade(intro, false);
    // The steps must not report their ends: evHideWidget is bound to EV_ANIM_END of this overlay
    // and would hide it after the idle step, before the fade.
    for (const char* name : {"alphaIdle", "alphaOut"}) {
        IAnimation* step = requiredAnim(intro, name);
        step->setTarget(intro);
        step->setEndNotify(nullptr);
        introFade.addAnimation(*step);
    }
    m_animManager->addAnimation(introFade);
    CWidget* blank = widget("overlay_blank");
    IAnimation* blankFade = requiredAnim(blank, "alphaOut");
    blankFade->setTarget(blank);
    // This fade is a single step, so it reports to the overlay itself, and evHideWidget then hides
    // it.
    blankFade->setEndNotify(blank);
    m_animManager->addAnimation(*blankFade);

    m_worldView = m_root->tryGetWidget<Zarvoline::CWorldView>("worldView");
}

void CInGameScreen::bindHandlers()
{
    bind(m_root.get(), EV_KEY_DOWN, &CInGameScreen::mainKey);
    // These are plain pointers into the widget tree, kept for the handlers below; unloadResources
    // sets them back to null.
    m_finalDialog = widget("dialogo_final");
    m_exitDialog = widget("dialogo_salir");
    m_eraseAllDialog = widget("dialogo_eraseall");
    // slideIn sends this event when it is called with notifyEnd, so the sound comes as the dialog
    // arrives.
    bind(m_exitDialog, EV_ANIM_END, &CInGameScreen::beep2);
    bind(m_root->tryGetWidget<CButton>("boton_start_continuar"), EV_CLICK, &CInGameScreen::dismissStart);
    bind(widget("dialogo_inicio"), EV_ANIM_END, &CInGameScreen::beep2);
    const struct {
        const char* button;
        bool (CInGameScreen::*handler)(const SEvent&);
    } exitButtons[] = {
        {"boton_confirmar_salir", &CInGameScreen::goPlayer},
        {"boton_confirmar_volver", &CInGameScreen::toggleDialogExit},
        {"boton_guardar", &CInGameScreen::showSaveConfirmDialog},
        {"boton_cargar", &CInGameScreen::showLoadConfirmDialog},
        {"boton_confirmar_cargar", &CInGameScreen::loadSolution},
        {"boton_cancelar_cargar", &CInGameScreen::hideLoadConfirmDialog},
        {"boton_confirmar_guardar", &CInGameScreen::saveSolution},
        {"boton_cancelar_guardar", &CInGameScreen::hideSaveConfirmDialog},
        {"boton_exito_guardar", &CInGameScreen::hideSaveSuccessDialog},
    };
    // The buttons are searched below the exit dialog, not the root, so one that is moved out of it
    // in the GUI file is no longer found.
    for (const auto& b : exitButtons)
        bind(m_exitDialog->tryGetWidget<CButton>(b.button), EV_CLICK, b.handler);
    bind(m_finalDialog->tryGetWidget<CButton>("boton_siguiente"), EV_CLICK, &CInGameScreen::goPlayer);
    bind(m_finalDialog->tryGetWidget<CButton>("boton_repetir"), EV_CLICK, &CInGameScreen::repeatBtn);
    bind(m_root->tryGetWidget<CButton>("btnmenu"), EV_CLICK, &CInGameScreen::toggleDialogExit);
    bind(child(m_eraseAllDialog, "boton_volver"), EV_CLICK, &CInGameScreen::toggleEraseAllDialog);
    bind(child(m_eraseAllDialog, "boton_eraseall"), EV_CLICK, &CInGameScreen::eraseAllButton);
    bind(m_finalDialog->tryGetWidget<CButton>("boton_fail_repetir"), EV_CLICK, &CInGameScreen::repeatBtn);
    bind(m_finalDialog->tryGetWidget<CButton>("boton_fail_salir"), EV_CLICK, &CInGameScreen::goPlayer);
    for (const char* name : passenger_names)
        bind(child(m_root.get(), name), EV_MOUSE_DOWN, &CInGameScreen::showAdvice);
    bind(widget("widget_cont"), EV_LIST_UPDATED, &CInGameScreen::updateScroll);
    // Start and move of a drag share one handler, which tells the two knobs apart by widget name.
    for (const char* knob : {"volume_fx", "volume_music"}) {
        bind(widget(knob), EV_DRAG_START, &CInGameScreen::slideDragMove);
        bind(widget(knob), EV_DRAG_MOVE, &CInGameScreen::slideDragMove);
    }
    // Hiding intro also matters to the keyboard: runKeyHandlers of the toolbar does nothing while
    // this overlay is visible.
    bind(widget("overlay_intro"), EV_ANIM_END, &CInGameScreen::evHideWidget);
    bind(widget("overlay_blank"), EV_ANIM_END, &CInGameScreen::evHideWidget);
    // The overlay takes mouse presses with a handler that does nothing, which keeps them from the
    // widgets beneath an open dialog.
    bind(widget("overlay_ingame"), EV_MOUSE_DOWN, &CInGameScreen::doNothing);
}

void CInGameScreen::placeKnob(const char* knob, float volume)
{
    // slideDragMove uses the same KNOB_TRAVEL to read the volume back, so the two must keep the
    // same range.
    VolumeSlider::place(widget(knob), volume, KNOB_TRAVEL);
}

void CInGameScreen::unloadResources()
{
    CGuiScreen::unloadResources();
    m_tutorial.reset();
    // These pointed into the tree that is now gone. run and stop test the view for null, and run
    // tests the toolbar as well.
    m_worldView = nullptr;
    m_toolbar = nullptr;
    m_finalDialog = m_exitDialog = m_eraseAllDialog = nullptr;
    m_passengerSlots.clear();
}

void CInGameScreen::start()
{
    CGuiScreen::start();
    if (m_sound != nullptr)
        m_sound->apagarAmbienteActual();
    // Picks one of "editing1" to "editing3". The name is kept because the toolbar and repeatBtn
    // return to the same track after a run.
    m_editingMusic = "editing" + std::to_string(std::rand() % 3 + 1);
    if (m_sound != nullptr)
        m_sound->reproducirAmbiente(m_editingMusic);
    m_playMusic = "play1";
    m_firstWin = true;
    m_elapsed = 0;
    // run compares this with WS_RUNNING to notice the end of a run, so it must not carry over from
    // the last level.
    m_prevState = 0;

    const unsigned level = levelIndex();
    const std::vector<std::string> files = Zarvoline::ResourceLoader::levelFiles();
    // This check stands outside the try block, so an index beyond the list reaches the caller as
    // an exception and is not treated as a refused level.
    if (level >= files.size())
        throw CException(-13, "CInGameScreen::start No level %u in %s \n", level, Zarvoline::ResourceLoader::LEVEL_DIR);
    // The view lets go first, since the assignment to m_world below destroys the world it may
    // still point to.
    m_worldView->setWorld(nullptr);
    m_levelFile = files[level];
    // A level that does not load, or that a run would stop on, is refused:
    // the player is back on the player screen and the game goes on.
    try {
        m_world =
            Zarvoline::ResourceLoader::loadWorld(m_homeDir, Zarvoline::ResourceLoader::LEVEL_DIR + m_levelFile, true);
        // A null result is turned into an exception so that both ways of failing end in
        // refuseLevel.
        if (!m_world)
            throw CException(-13, "CInGameScreen::start Could not load the level %s \n", m_levelFile.c_str());
        Zarvoline::ResourceLoader::checkSpawnerFiles(m_world.get());
    } catch (const CException& e) {
        // The world may have loaded and then failed the spawner check, so it is dropped. The view
        // still has no world, and run therefore skips its world part.
        m_world.reset();
        refuseLevel("start", e.obtenerDescripcion());
        return;
    }

    Zarvoline::SPlayerStats stats;
    if (!CGameStateManager::getInstance()->m_dataStore.get<Zarvoline::SPlayerStats>("player_stats", stats))
        throw CException(-1, "CInGameScreen::start Could not get player stats !\n");
    // A level beyond the saved list counts as not solved, which happens when the list is shorter
    // than the level files.
    const unsigned solved = level < stats.levels.size() ? stats.levels[level].num_success : 0;
    // A level not yet solved keeps its passengers as loaded. With 2 successes, a score of 100 and
    // level 3 the argument is 600; for level 0 it is 0.
    if (solved != 0)
        m_world->randomizePassengers(solved * stats.current_score * level);

    // These limits match levelEntries in the toolbar, where the eraser comes with level 2 and the
    // hand and zoom with level 4. Change both together.
    m_worldView->setRightEraseAllowed(level > 1);
    m_worldView->setPanAllowed(level > 3);
    m_worldView->setZoomAllowed(level > 3);
    m_worldView->setCountAttempts(true);
    // The view gets a plain pointer; m_world remains the owner, and stop clears the view before it
    // destroys the world.
    m_worldView->setWorld(m_world.get());

    startBackgroundLayers();
    setupPassengerPanel();
    m_tutorial->start();
    m_tutorial->showSlide();
    m_toolbar = m_root->tryGetWidget<Zarvoline::CGameToolbar>("tool_container");
    // The toolbar is given the chosen editing track, so its stop button and repeatBtn play the
    // same one.
    m_toolbar->setup(m_root.get(), m_sound, m_editingMusic, m_playMusic);
    showStartDialog();
    showLevelTexts(level, stats);
}

void CInGameScreen::refuseLevel(const char* where, const std::string& reason)
{
    CLogger::log(0, "CInGameScreen::%s The level %s is refused: %s \n", where, m_levelFile.c_str(),
                 CException::withoutLineEnd(reason).c_str());
    // The file name is left in the shared data store, where it outlives this screen and its world.
    CGameStateManager::getInstance()->m_dataStore.set<std::string>("refused_level", m_levelFile);
    leaveFor("PLAYER");
}

void CInGameScreen::startBackgroundLayers()
{
    CWidget* background = m_worldView->getBackground();
    if (background == nullptr)
        return;
    // Looks for "overlayer0" to "overlayer9" and "layer0" to "layer9"; gaps in the numbering are
    // allowed.
    for (const char* prefix : {"overlayer", "layer"}) {
        for (int i = 0; i < 10; ++i) {
            CWidget* layer = background->getWidgetRecursive(prefix + std::to_string(i));
            if (layer == nullptr)
                continue;
            // Fades and movement go into separate sequences, so a layer can fade and move at the
            // same time.
            CSequenceAnim fades(layer, true);
            CSequenceAnim moves(layer, true);
            bool anyFade = false;
            // The order of the names is the order of the steps: in, out, then idle. A layer may
            // have just some of them.
            for (const char* name : {"alphaIn", "alphaOut", "alphaIdle"}) {
                if (IAnimation* anim = ownAnim(layer, name)) {
                    fades.addAnimation(*anim);
                    anyFade = true;
                }
            }
            IAnimation* move = ownAnim(layer, "move");
            if (move != nullptr)
                moves.addAnimation(*move);
            // A sequence without steps is not handed to the manager.
            if (anyFade)
                m_animManager->addAnimation(fades);
            if (move != nullptr)
                m_animManager->addAnimation(moves);
        }
    }
}

void CInGameScreen::setupPassengerPanel()
{
    // The list is rebuilt for each level, and dismissStart walks it to start the animations.
    m_passengerSlots.clear();
    const auto& passengers = m_world->getPassengers();
    for (unsigned i = 0; i < passengers.size() && i < PASSENGER_SLOTS; ++i) {
        Zarvoline::CPassenger* passenger = passengers[i].get();
        const unsigned type = static_cast<unsigned>(passenger->getInfo().type);
        CWidget* slot = child(m_root.get(), passenger_names[i]);
        slot->setVisible(false);
        m_passengerSlots.push_back(slot);
        // The slot holds a plain pointer to a passenger owned by the world, so it is valid only as
        // long as m_world lives.
        slot->getDataStore().set<Zarvoline::CPassenger*>("passenger", passenger);
        // The slot's face is one frame further than the dialog's: a passenger of type 2 shows
        // frame 3 here and frame 2 in the final dialog.
        slot->tryGetWidget<CWidget>("cara")->setCurrentFrame(type + 1);
        CWidget* row = m_finalDialog->tryGetWidget<CWidget>(passenger_names[i]);
        row->setVisible(true);
        row->tryGetWidget<CWidget>("cara")->setCurrentFrame(type);
        bind(slot, EV_ANIM_END, &CInGameScreen::animPassenger);
    }
}

void CInGameScreen::showStartDialog()
{
    CWidget* dialog = widget("dialogo_inicio");
    // The position in the tree is taken as the resting place, so it must be read before the
    // animation moves the dialog.
    const QVX::CRect geom = dialog->getGeom();
    const float bottom = m_root->getGeom().h;
    CSequenceAnim entrance(dialog, false);
    // Both y values are the same, so this step is a pause below the screen's edge before the slide
    // begins.
    entrance.addAnimation(silentMove(dialog, geom.x, geom.x, bottom, bottom, START_DIALOG_HOLD_MS));
    entrance.addAnimation(silentMove(dialog, geom.x, geom.x, bottom, geom.y, SLIDE_MS));
    m_animManager->addAnimation(entrance);
    dialog->setVisible(true);
    widget("overlay_ingame")->setVisible(true);
    const auto& passengers = m_world->getPassengers();
    for (unsigned i = 0; i < PASSENGER_SLOTS; ++i) {
        CWidget* face = widget("inicio_pasajero" + std::to_string(i + 1));
        // Faces without a passenger are hidden, so a level with 2 passengers shows the first two
        // of the four.
        face->setVisible(i < passengers.size());
        if (i >= passengers.size())
            continue;
        const Zarvoline::EPassType type = passengers[i]->getInfo().type;
        face->setCurrentFrame(static_cast<unsigned>(type));
        face->tryGetWidget<CText>("gusto")->setText(passengerTaste(type));
    }
}

void CInGameScreen::showLevelTexts(unsigned level, const Zarvoline::SPlayerStats& stats)
{
    char label[32];
    // Eight levels make a world and both numbers start at 1: level 0 reads "1.01" and level 9
    // reads "2.02".
    std::snprintf(label, sizeof label, "%u.%02u", level / 8 + 1, level % 8 + 1);
    m_root->tryGetWidget<CLabel>("label_level_value")->setText(label);
    const bool solved = level < stats.levels.size() && stats.levels[level].num_success != 0;
    // The generic hint replaces the level's own description once it is solved, when start has also
    // randomized its passengers. The tutorial levels keep their description.
    m_root->tryGetWidget<CText>("label_hint_value")
        ->setText(solved && level >= TUTORIAL_LEVELS ? CLangManager::getInstance()->getText("GENERIC_HINT")
                                                     : m_world->getParams().desc);
    if (level >= TUTORIAL_LEVELS)
        return;
    const struct {
        const char* panel;
        const char* key;
    } texts[] = {{"dialogo_ganar", "LBL_TUTORIAL_WIN_"}, {"dialogo_fail", "LBL_TUTORIAL_FAIL_"}};
    // The text put in the fail panel here is the general one; run replaces it with lossHint once
    // the cause of a loss is known.
    for (const auto& t : texts) {
        CText* text = child(m_finalDialog, t.panel)->tryGetWidget<CText>("tutorial_text");
        text->setVisible(true);
        text->setText(CLangManager::getInstance()->getText(t.key + std::to_string(level + 1)));
    }
    if (level == 0)
        m_finalDialog->tryGetWidget<CWidget>("score_stats")->setVisible(false);
}

bool CInGameScreen::run(unsigned int ms)
{
    // Once the screen is done nothing more is advanced, and false tells the caller so.
    if (m_done)
        return false;
    m_elapsed += ms;
    m_animManager->run(static_cast<int>(ms));
    if (m_tutorial)
        m_tutorial->run(ms);
    CWorld* world = m_worldView != nullptr ? m_worldView->getWorld() : nullptr;
    if (world != nullptr) {
        bool stepped = false;
        try {
            stepped = world->run(ms);
        } catch (const CException& e) {
            // The run ends as a failure; the level and the game go on.
            CLogger::log(0, "CInGameScreen::run The run stopped: %s \n", e.reason().c_str());
            // stepped is still false here, so a world that is now in WS_FAILED gets its loss
            // dialog further down in this same call.
            world->fail();
        }
        // No tracks can win this level: not a loss, a level that is refused.
        if (!world->getBrokenLevelReason().empty()) {
            // The abandon stats still need the world after refuseLevel, so leaving must not
            // destroy it. The return skips the rest of the frame, since the level is over.
            refuseLevel("run", world->getBrokenLevelReason());
            sendAbandonStats(world);
            return false;
        }
        m_worldView->animCamera(ms);
        // The state is read before the pause below, so the checks that follow see what the step
        // left behind.
        const int state = world->getState();
        CWidget* overlay = widget("overlay_ingame");
        // Dialogs pause the world simply by showing this overlay, and the world goes on in the
        // first call after it is hidden.
        if (overlay->isVisible())
            m_worldView->pause();
        else
            m_worldView->unPause();
        updatePassengers(ms);
        // This block can run again on each call while the final dialog stays up, so what is in it
        // must bear repeating, apart from the part guarded by m_prevState.
        if (!stepped && (state == Zarvoline::WS_SUCCESS || state == Zarvoline::WS_FAILED)) {
            const bool won = state == Zarvoline::WS_SUCCESS;
            m_finalDialog->setVisible(true);
            CWidget* panel = child(m_finalDialog, won ? "dialogo_ganar" : "dialogo_fail");
            panel->setVisible(true);
            if (!won) {
                const Zarvoline::ELossReason reason = world->getLossReason();
                panel->tryGetWidget<CText>("texto")->setText(CLangManager::getInstance()->getText(lossTextKey(reason)));
                const unsigned level = levelIndex();
                if (level < TUTORIAL_LEVELS)
                    panel->tryGetWidget<CText>("tutorial_text")->setText(lossHint(level, reason));
            }
            overlay->setVisible(true);
            if (won)
                showLevelStats();
            // True only if the call before ended with the world running. The stats, the sound and
            // the slide therefore do not repeat: on the next call m_prevState already holds the
            // final state.
            if (m_prevState == Zarvoline::WS_RUNNING) {
                if (won) {
                    sendWinningStats(world);
                    playSound("newworld");
                } else {
                    CLogger::log(3, "CInGameScreen::run Lose !\n");
                    playSound("fail");
                }
                slideIn(m_finalDialog, FINAL_DIALOG_FROM_Y, false);
            }
        }
        // Stored last, after the comparison above has used the old value.
        m_prevState = state;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The toolbar sees the event first but does not consume it, so the same key press also
        // reaches the widget tree. The toolbar is null if start refused the level before setting
        // it.
        if (m_toolbar != nullptr)
            m_toolbar->runKeyHandlers(event);
        if (m_root != nullptr)
            m_root->handleEvent(event, 0, 0);
    }
    return true;
}

void CInGameScreen::slideIn(CWidget* dialog, float fromY, bool notifyEnd)
{
    // The dialog's current position is where the slide ends; fromY is only the starting height.
    // Callers make the dialog and the overlay visible themselves.
    const QVX::CRect geom = dialog->getGeom();
    CPosAnim move = silentMove(dialog, geom.x, geom.x, fromY, geom.y, SLIDE_MS);
    // With a receiver the end of the slide sounds beep2 for the start and exit dialogs. The final
    // dialog goes without, as run has just played its own sound.
    if (notifyEnd)
        move.setEndNotify(dialog);
    m_animManager->addAnimation(move);
    CWidget* overlay = widget("overlay_ingame");
    IAnimation* fade = requiredAnim(overlay, "alphaIn");
    fade->setTarget(overlay);
    fade->setEndNotify(nullptr);
    m_animManager->addAnimation(*fade);
}

void CInGameScreen::stop()
{
    if (m_sound != nullptr) {
        m_sound->apagarAmbienteActual();
        m_sound->reproducirAmbiente("menu");
    }
    CGuiScreen::stop();
    // The view must drop its pointer before the world is destroyed on the next line.
    if (m_worldView != nullptr)
        m_worldView->setWorld(nullptr);
    m_world.reset();
}

// Handlers

bool CInGameScreen::mainKey(const SEvent& e)
{
    if (e.event.type != SDL_KEYDOWN || e.event.key.keysym.sym != SDLK_ESCAPE)
        return false;
    // With a dialog open Escape is taken and ignored, so it neither closes that dialog nor opens
    // the exit dialog over it.
    if (widget("overlay_ingame")->isVisible())
        return true;
    // The view is told before the overlay comes up and covers it.
    m_worldView->dragFail(e);
    return toggleDialogExit(e);
}

bool CInGameScreen::beep2(const SEvent&)
{
    playSound("2beep");
    return true;
}

bool CInGameScreen::dismissStart(const SEvent&)
{
    widget("dialogo_inicio")->setVisible(false);
    widget("overlay_ingame")->setVisible(false);
    // An animation of zero length from the present alpha to itself changes nothing to see; its end
    // is what calls animPassenger, bound to the slot, which can then read "index".
    for (unsigned i = 0; i < m_passengerSlots.size(); ++i) {
        CWidget* slot = m_passengerSlots[i];
        slot->getDataStore().set<unsigned>("index", i);
        m_animManager->addAnimation(CAlphaAnim(slot, slot->getAlpha(), slot->getAlpha(), 0));
    }
    playSound("beep");
    return true;
}

bool CInGameScreen::goPlayer(const SEvent&)
{
    // The world is still needed for the stats on the next line, so leaveFor must not destroy it.
    leaveFor("PLAYER");
    sendAbandonStats(m_world.get());
    playSound("beep");
    return true;
}

bool CInGameScreen::toggleDialogExit(const SEvent&)
{
    CWidget* overlay = widget("overlay_ingame");
    // The dialog and the overlay are flipped separately, so they stay in step only if both were
    // hidden or both shown before. mainKey makes sure of that for Escape.
    m_exitDialog->setVisible(!m_exitDialog->isVisible());
    overlay->setVisible(!overlay->isVisible());
    // When closing, the work below is not needed: it prepares the buttons for a dialog that is
    // about to appear.
    if (!m_exitDialog->isVisible())
        return true;
    m_exitDialog->tryGetWidget<CWidget>("boton_cargar")
        ->setVisible(QVX::FsManager::getInstance()->exists(getSaveFileName().c_str()));
    // Saving is offered only if at least one track has a segment. An empty drawing, or no world at
    // all, hides the button.
    bool anySegment = false;
    if (CWorld* world = m_worldView->getWorld()) {
        for (const auto& entry : world->getEntities()) {
            if (!isTrackEntity(*entry.second))
                continue;
            // The cast gives null if the entity is not a CTrack after all, and that counts as
            // having no segments.
            const auto* track = dynamic_cast<const Zarvoline::CTrack*>(entry.second.get());
            anySegment = anySegment || (track != nullptr && track->getTotalSegments() != 0);
        }
    }
    m_exitDialog->tryGetWidget<CWidget>("boton_guardar")->setVisible(anySegment);
    slideIn(m_exitDialog, m_root->getGeom().h, true);
    return true;
}

bool CInGameScreen::showAdvice(const SEvent&)
{
    // Brings back the dialog from the start of the level, so its button leads through dismissStart
    // again and restarts the slots' animations.
    CWidget* dialog = widget("dialogo_inicio");
    dialog->setVisible(true);
    widget("overlay_ingame")->setVisible(true);
    slideIn(dialog, m_root->getGeom().h, true);
    return true;
}

bool CInGameScreen::repeatBtn(const SEvent& e)
{
    // The pressed button sits in the win or the fail panel. Hiding that parent keeps the old panel
    // from showing beside the other one after the next run.
    if (CWidget* panel = e.widget->getParent())
        panel->setVisible(false);
    m_finalDialog->setVisible(false);
    widget("overlay_ingame")->setVisible(false);
    if (CWorld* world = m_worldView->getWorld()) {
        world->reset();
        // This is the same editing form that showRunForm(false) of the toolbar gives, so a change
        // to one belongs in the other as well.
        widget("simul_play")->setVisible(true);
        widget("simul_stop")->setVisible(false);
        CWidget* cover = child(widget("herramientas"), "bg");
        cover->setZ(Zarvoline::CGameToolbar::COVER_EDITING_Z);
        cover->setAlpha(Zarvoline::CGameToolbar::COVER_EDITING_ALPHA);
        if (m_sound != nullptr) {
            m_sound->apagarAmbienteActual();
            m_sound->reproducirAmbiente(m_editingMusic);
        }
    }
    playSound("beep");
    return true;
}

bool CInGameScreen::toggleEraseAllDialog(const SEvent&)
{
    CWorld* world = m_worldView->getWorld();
    // Opening and closing both need a world in WS_EDITING; in other states the press is taken
    // without effect.
    if (world != nullptr && world->getState() == Zarvoline::WS_EDITING)
        Zarvoline::CGameToolbar::showEraseAllDialog(m_root.get(), !m_eraseAllDialog->isVisible());
    return true;
}

bool CInGameScreen::eraseAllButton(const SEvent& e)
{
    CWorld* world = m_worldView->getWorld();
    if (world != nullptr && world->getState() == Zarvoline::WS_EDITING) {
        // The dialog is closed before the world is touched, because the toggle works only while
        // the state is still WS_EDITING.
        toggleEraseAllDialog(e);
        world->reset();
        world->clearTracks();
    }
    playSound("beep");
    return true;
}

bool CInGameScreen::updateScroll(const SEvent&)
{
    // The list's content has changed, so the scroller has to decide again whether its controls are
    // needed.
    m_root->tryGetWidget<CScrollWidget>("scroller")->updateScrollVisibility();
    return true;
}

bool CInGameScreen::slideDragMove(const SEvent& e)
{
    CWidget* knob = e.widget;
    const float f = VolumeSlider::drag(knob, e, KNOB_TRAVEL);
    // Any knob not named "volume_fx" is taken for the music, so a third knob bound to this handler
    // would need its own branch.
    if (knob->getName() == "volume_fx") {
        m_volumeFx = f;
        if (m_sound != nullptr)
            m_sound->setVolumenFX(f);
    } else {
        m_volumeMusic = f;
        if (m_sound != nullptr)
            m_sound->setVolumenMusic(f);
    }
    // The widget's name doubles as the key in the data store. loadResources reads the same two
    // keys, which is how a setting carries over to the next load.
    CGameStateManager::getInstance()->m_dataStore.set<float>(knob->getName(), f);
    return true;
}

bool CInGameScreen::evHideWidget(const SEvent& e)
{
    // The event names the widget whose animation ended, so one handler serves both overlays.
    e.widget->setVisible(false);
    return true;
}

bool CInGameScreen::doNothing(const SEvent&)
{
    return true;
}

// Exit-dialog panels

void CInGameScreen::showExitPanel(const char* panel, bool shown)
{
    // The panel and "void_salir" swap places, so one of them is always visible in the dialog. A
    // caller must hide its panel before showing another, or both stay up.
    m_exitDialog->tryGetWidget<CWidget>(panel)->setVisible(shown);
    m_exitDialog->tryGetWidget<CWidget>("void_salir")->setVisible(!shown);
}

bool CInGameScreen::showLoadConfirmDialog(const SEvent& e)
{
    // This only asks the question; the loading itself is bound to the button
    // "boton_confirmar_cargar".
    showExitPanel("void_confirm_load", true);
    return beep2(e);
}

bool CInGameScreen::hideLoadConfirmDialog(const SEvent& e)
{
    showExitPanel("void_confirm_load", false);
    return beep2(e);
}

bool CInGameScreen::hideSaveConfirmDialog(const SEvent& e)
{
    showExitPanel("void_confirm_save", false);
    return beep2(e);
}

bool CInGameScreen::hideSaveSuccessDialog(const SEvent& e)
{
    // Leads back to the dialog's main panel, so the exit dialog stays open after a save.
    showExitPanel("void_save_success", false);
    return beep2(e);
}
