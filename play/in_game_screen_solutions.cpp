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

// The drawing set aside while a solution file loads beside it: its bodies
// out of the physics, so that the file is loaded, and refused at the box
// limit, as it will ride without them. Then either the file loaded and the
// drawing leaves the world (discard), or the file was refused and the
// drawing comes back as it was (restore).
class CSetAsideDrawing
{
public:
    explicit CSetAsideDrawing(CWorld& world) : m_world(world), m_uids(drawnEntities(world))
    {
        for (unsigned uid : m_uids)
            m_world.getEntity(uid)->destroyPhysBody();
    }
    CSetAsideDrawing(const CSetAsideDrawing&) = delete;
    CSetAsideDrawing& operator=(const CSetAsideDrawing&) = delete;

    void discard()
    {
        for (unsigned uid : m_uids)
            m_world.destroyEntity(uid);
        m_uids.clear();
    }
    // An entity's reset builds its body again as it stood before: tracks
    // with their erased segments still erased.
    void restore()
    {
        for (unsigned uid : m_uids)
            m_world.getEntity(uid)->reset();
        m_uids.clear();
    }

private:
    // The world's entities that a cleared drawing loses.
    static std::set<unsigned> drawnEntities(const CWorld& world)
    {
        std::set<unsigned> uids;
        for (const auto& entry : world.getEntities()) {
            const int type = entry.second->getType();
            if (type == Zarvoline::ET_TRACK || type == Zarvoline::ET_ACCEL_TRACK || entry.second->getParms().transient)
                uids.insert(entry.first);
        }
        return uids;
    }

    CWorld& m_world;
    std::set<unsigned> m_uids;
};

// Adds the file's tracks to the world, all or none; false, logged, when it
// does not load.
bool loadTracks(const std::string& file, CWorld& world)
{
    try {
        if (Zarvoline::ResourceLoader::loadWorldTracks(file, &world))
            return true;
        CLogger::log(3, "CInGameScreen::loadSolution No pude cargar %s \n", file.c_str());
    } catch (const CException& failure) {
        CLogger::log(3, "CInGameScreen::loadSolution No pude cargar %s \n", failure.reason().c_str());
    }
    return false;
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
    CSetAsideDrawing drawing(*world);
    if (!loadTracks(getSaveFileName(), *world)) {
        drawing.restore();
        return false;
    }
    m_worldView->clearCommands();
    drawing.discard();
    m_worldView->setCountAttempts(true);
    return true;
}
