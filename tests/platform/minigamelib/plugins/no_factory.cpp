// A test plug-in: a shared library without the minigame factory.

extern "C" int zvtestNotAMinigame()
{
    return 0;
}
