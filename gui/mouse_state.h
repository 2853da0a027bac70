#pragma once

#include <SDL/SDL_types.h>

// The pointer as SDL reports it: its position in window pixels and the held
// buttons as SDL_BUTTON masks. Every widget reads it through here, so that
// tests can drive widgets with synthetic events and a pointer of their own.
class CMouseState
{
public:
    typedef Uint8 (*Source)(int* x, int* y);

    // SDL_GetMouseState, or the source a test set; x and y may be null.
    static Uint8 get(int* x, int* y);
    // The held buttons alone.
    static Uint8 buttons() { return get(nullptr, nullptr); }
    // Null restores SDL's own state.
    static void setSource(Source source) { st_source = source; }

private:
    static Source st_source;
};
