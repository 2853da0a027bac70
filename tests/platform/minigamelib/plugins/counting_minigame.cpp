// A test plug-in: a minigame that opens no screen and reports every call.

#include "platform/minigamelib/minigame_base.h"
#include "tests/platform/minigamelib/plugins/counting_log.h"

namespace
{

// Its state lives in countingLog and not in the object, so the counts outlast the instance and the
// test can read them after deletion.
class CCountingMinigame : public MiniGameLib::CMiniGameBase
{
public:
    CCountingMinigame() { ++zvtest::countingLog.created; }
    ~CCountingMinigame() override
    {
        ++zvtest::countingLog.deleted;
        zvtest::countingLog.calls += 'X';
    }

    // The pointers are only recorded for the test to compare; they are not used.
    void init(MiniGameLib::CInstalledMinigame* installed, KSStatsClient::CMGServerIface* server) override
    {
        zvtest::countingLog.calls += 'I';
        zvtest::countingLog.installed = installed;
        zvtest::countingLog.server = server;
    }
    void paint(SDL_Surface*) override {}
    // The count is raised before the test: with stopAtRun 3, calls 1 and 2 return true, call 3 and
    // later ones false.
    bool run(unsigned int) override
    {
        zvtest::countingLog.calls += 'R';
        int run = ++zvtest::countingLog.runs;
        return zvtest::countingLog.stopAtRun == 0 || run < zvtest::countingLog.stopAtRun;
    }
    void finalize() override { zvtest::countingLog.calls += 'F'; }
    KSCommon::CMinigameID* getMinigameID() override { return nullptr; }

    void initVideo(int nativeWidth, int nativeHeight, int width, int height, int bpp, bool fullscreen,
                   bool opengl) override
    {
        zvtest::countingLog.calls += 'V';
        // The two flags are stored as 0 or 1.
        const int args[7] = {nativeWidth, nativeHeight, width, height, bpp, fullscreen, opengl};
        for (int i = 0; i < 7; ++i)
            zvtest::countingLog.videoArgs[i] = args[i];
    }
    void deInitVideo() override { zvtest::countingLog.calls += 'D'; }
};

} // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by that name. The caller
// receives the object to delete.
extern "C" MiniGameLib::CMiniGameBase* _createCMiniGame()
{
    return new CCountingMinigame();
}
