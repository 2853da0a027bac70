// The game as a plug-in: libzarvoline.so loaded and driven by a launcher
// program of its own, in a temporary copy of data/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/game_home.h"
#include "tests/support/scoped_env.h"

namespace
{

std::string buildPath(const std::string& name)
{
    const char* dir = std::getenv("ZV_BUILD_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

// Runs the launcher on home's copy of the plug-in; its output lands in
// home's "stdout.txt" and "stderr.txt". The exit status, or 1000 + signal.
int runLauncher(const zvtest::TempDir& home, const std::string& slices)
{
    const std::string program = buildPath("tests/plugin_launcher");
    const std::string homeDir = home.path() + "/";
    const std::string outPath = home.file("stdout.txt");
    const std::string errPath = home.file("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0)
            _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execl(program.c_str(), program.c_str(), homeDir.c_str(), "libzarvoline.so", slices.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
}

TEST(GamePlugin, ALauncherLoadsRunsAndFinalizesTheGame)
{
    zvtest::GameHome home;
    ASSERT_EQ(0, symlink(buildPath("libzarvoline.so").c_str(), home.file("libzarvoline.so").c_str()));
    const std::string options =
        "<minigame_options><section name=\"screen\">"
        "<option key=\"native_width\" value=\"1024\"/><option key=\"native_height\" value=\"768\"/>"
        "<option key=\"width\" value=\"640\"/><option key=\"height\" value=\"480\"/>"
        "<option key=\"bpp\" value=\"32\"/><option key=\"fullscreen\" value=\"false\"/>"
        "<option key=\"opengl\" value=\"true\"/></section></minigame_options>";
    home.write("launcher_options.xml", options);

    int status = runLauncher(home, "5");
    EXPECT_EQ(0, status) << home.read("stderr.txt");
    EXPECT_EQ("slices 5\n", home.read("stdout.txt")) << home.read("stderr.txt");
    // The game ran its start-up in the plug-in, and saving the options is the
    // launcher's business, not the plug-in's. Once the plug-in was unloaded
    // the launcher played a sound of its own: the sound library called
    // nothing of the plug-in (it would have crashed the launcher).
    EXPECT_NE(std::string::npos, home.read("stderr.txt").find("cargando estado ->SPLASH")) << home.read("stderr.txt");
    EXPECT_TRUE(home.exists("savefiles"));
    EXPECT_EQ(options, home.read("launcher_options.xml"));
}

// The plug-in needs the sound library as it always has: a host's loader
// refuses it when that library does not load, and the game never starts.
TEST(GamePlugin, ALauncherRefusesThePlugInWhenItsSoundLibraryDoesNotLoad)
{
    zvtest::GameHome home;
    ASSERT_EQ(0, symlink(buildPath("libzarvoline.so").c_str(), home.file("libzarvoline.so").c_str()));
    home.write("libs/libSDL_mixer-1.2.so.0", "");
    int status = 0;
    {
        zvtest::CScopedEnv libraries("LD_LIBRARY_PATH", home.file("libs"));
        status = runLauncher(home, "5");
    }
    const std::string err = home.read("stderr.txt");
    EXPECT_NE(0, status) << err;
    // The plug-in library itself did not load.
    EXPECT_NE(std::string::npos, err.find("No se ha podido cargar la DLL ")) << err;
    EXPECT_NE(std::string::npos, err.find(home.file("libs/libSDL_mixer-1.2.so.0") + ": file too short")) << err;
    EXPECT_EQ(std::string::npos, err.find("cargando estado")) << err;
}

} // namespace
