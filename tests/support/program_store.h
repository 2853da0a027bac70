#pragma once

#include "core/data_store.h"
#include "states/game_state_manager.h"

namespace zvtest
{

// While it lives, the program-wide data store starts empty, as in a new
// program; when it goes, the store it found is back. No test then reads
// what another left, and none leaves a key behind, least of all a pointer
// to something it owned. A fixture makes it its first member, so that it
// outlives what the test puts in the store; a plain test declares it first.
// Header only: the support library does not link the states.
class ProgramStoreScope
{
public:
    ProgramStoreScope() : m_found(CGameStateManager::getInstance()->m_dataStore)
    {
        CGameStateManager::getInstance()->m_dataStore = CDataStore();
    }
    ~ProgramStoreScope() { CGameStateManager::getInstance()->m_dataStore = m_found; }
    ProgramStoreScope(const ProgramStoreScope&) = delete;
    ProgramStoreScope& operator=(const ProgramStoreScope&) = delete;

private:
    CDataStore m_found;
};

} // namespace zvtest
