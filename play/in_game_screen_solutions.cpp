// The play screen's solution file: the level's tracks saved and loaded from
// the exit dialog.

#include <set>
#include <string>

#include "core/logger.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "world/entity.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

using Zarvoline::CWorld;

namespace
{

// The world's entities that a cleared drawing loses.
std::set<unsigned> drawnEntities(const CWorld& world)
{
    std::set<unsigned> uids;
    for (const auto& entry : world.getEntities()) {
        const int type = entry.second->getType();
        if (type == Zarvoline::ET_TRACK || type == Zarvoline::ET_ACCEL_TRACK || entry.second->getParms().transient)
            uids.insert(entry.first);
    }
    return uids;
}

} // namespace

std::string CInGameScreen::getSaveFileName() const
{
    unsigned level = 0;
    CGameStateManager::getInstance()->m_dataStore.get<unsigned>("num_level", level);
    return "savefiles/level" + std::to_string(level) + ".save";
}

bool CInGameScreen::showSaveConfirmDialog(const SEvent& e)
{
    beep2(e);
    if (!QVX::FsManager::getInstance()->exists(getSaveFileName().c_str()))
        return saveSolution(e);
    showExitPanel("void_confirm_save", true);
    return true;
}

bool CInGameScreen::saveSolution(const SEvent&)
{
    CWorld* world = m_worldView != nullptr ? m_worldView->getWorld() : nullptr;
    if (world == nullptr || world->getState() != Zarvoline::WS_EDITING)
        return true;
    try {
        Zarvoline::ResourceLoader::saveWorldTracks(getSaveFileName(), world);
    } catch (const CException& e) {
        CLogger::log(3, "CInGameScreen::saveSolution No pude guardar %s \n", e.reason().c_str());
        return false;
    }
    // The attempt flag stays as it was: a first win with the saved tracks
    // still counts, and a win already counted cleared it.
    m_exitDialog->tryGetWidget<CWidget>("void_salir")->setVisible(false);
    m_exitDialog->tryGetWidget<CWidget>("void_confirm_save")->setVisible(false);
    m_exitDialog->tryGetWidget<CWidget>("void_save_success")->setVisible(true);
    return true;
}

bool CInGameScreen::loadSolution(const SEvent& e)
{
    hideLoadConfirmDialog(e);
    CWorld* world = m_worldView != nullptr ? m_worldView->getWorld() : nullptr;
    if (world == nullptr || world->getState() != Zarvoline::WS_EDITING)
        return true;
    // The file's tracks come in beside the drawing, all or none; only then
    // does the drawing go, so a missing or bad file keeps it and its undo.
    // Meanwhile the drawing's bodies are out of the physics: the file is
    // loaded, and refused at the box limit, as it will ride without them.
    const std::set<unsigned> drawn = drawnEntities(*world);
    for (unsigned uid : drawn)
        world->getEntity(uid)->destroyPhysBody();
    const std::string file = getSaveFileName();
    bool loaded = false;
    try {
        loaded = Zarvoline::ResourceLoader::loadWorldTracks(file, world);
        if (!loaded)
            CLogger::log(3, "CInGameScreen::loadSolution No pude cargar %s \n", file.c_str());
    } catch (const CException& failure) {
        CLogger::log(3, "CInGameScreen::loadSolution No pude cargar %s \n", failure.reason().c_str());
    }
    if (!loaded) {
        for (unsigned uid : drawn)
            world->getEntity(uid)->reset();
        return false;
    }
    m_worldView->clearCommands();
    for (unsigned uid : drawn)
        world->destroyEntity(uid);
    m_worldView->setCountAttempts(true);
    return true;
}
