#pragma once

class CScreen;
struct SDL_Surface;

namespace KSCommon
{
class CMinigameID;
}
namespace KSStatsClient
{
class CMGServerIface;
}

namespace MiniGameLib
{

class CInstalledMinigame;

// The interface through which a launcher drives a minigame, with the video
// helpers that open, clear, flip and close the screen. A launcher needs only
// this header; the class is implemented over the screen in
// states/minigame_base.cpp. Order of use: initVideo, init, run and paint each
// frame, finalize, deInitVideo, delete.
class CMiniGameBase
{
public:
    CMiniGameBase();
    virtual ~CMiniGameBase();

    // installed and server stay the caller's; server is null when the
    // minigame runs without a host.
    virtual void init(CInstalledMinigame* installed, KSStatsClient::CMGServerIface* server) = 0;
    virtual void paint(SDL_Surface* surface) = 0;
    // False when the minigame wants to end.
    virtual bool run(unsigned int ms) = 0;
    virtual void finalize() = 0;
    // A new identity record owned by the caller.
    virtual KSCommon::CMinigameID* getMinigameID() = 0;

    // The launcher reaches these three through the object, so that a loaded
    // library runs its own copy with its own screen singleton; they come
    // after the operations above so that those keep their slots.

    // Opens the screen singleton and scales it from the native size; the
    // screen's CException -13 propagates.
    virtual void initVideo(int nativeWidth, int nativeHeight, int width, int height, int bpp, bool fullscreen,
                           bool opengl);
    virtual void deInitVideo();
    // Without an open screen these two do nothing. A frame that would show
    // nothing new (the screen is not invalid) is neither cleared nor
    // flipped: paintVideo then waits for the next frame time instead.
    void clearVideo();
    void paintVideo();

    // Calls run(firstMs) without painting; then, unless ms is 0 or that run
    // returned false, runs, clears, paints and flips frame after frame with
    // the ticks elapsed since the previous frame, until ms have elapsed or a
    // run returned false. frames receives the number of frames drawn (not
    // those skipped as unchanged); the result is the last run's.
    virtual bool runFor(unsigned int ms, unsigned int& frames, unsigned int firstMs);

    // Null until initVideo and after deInitVideo; the singleton is not owned.
    CScreen* getScreen() const { return m_screen; }

private:
    CScreen* m_screen;
};

} // namespace MiniGameLib

// The factory a minigame library exports: a new minigame object, owned by the
// caller, deleted through the virtual destructor.
extern "C" MiniGameLib::CMiniGameBase* _createCMiniGame();
