/*
 * While st_source is null, its initial value, reads go to SDL_GetMouseState.
 */
#include "gui/mouse_state.h"

#include <SDL/SDL_mouse.h>

CMouseState::Source CMouseState::st_source = nullptr;

Uint8 CMouseState::get(int* x, int* y)
{
    if (st_source != nullptr)
        return st_source(x, y);
    return SDL_GetMouseState(x, y);
}
