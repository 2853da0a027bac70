// The solution writer's command line, run as a process.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace
{

const std::string USAGE = "usage: zarvoline-solution HOME WORLD POLYLINES OUT\n";
const std::string LEVELS = zvtest::sourcePath("tests/levels");
const std::string WORLD = "xml/fases/fase000.xml";

TEST(SolutionWriter, HelpPrintsTheUsageAndAnyOtherWrongCommandLineExitsWithTwo)
{
    struct Row {
        std::vector<std::string> args;
        int status;
        bool onStdout;
    };
    const std::vector<Row> rows = {
        {{"-h"}, 0, true},
        {{"--help"}, 0, true},
        {{"home", "world", "tracks", "out", "--help"}, 0, true},
        {{}, 2, false},
        {{"home", "world", "tracks"}, 2, false},
        {{"home", "world", "tracks", "out", "more"}, 2, false},
    };
    for (const Row& row : rows) {
        std::string line;
        for (const std::string& a : row.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const zvtest::SProcessResult run = zvtest::runProcess(zvtest::builtProgram("zarvoline-solution"), row.args);
        EXPECT_EQ(row.status, run.status) << run.err;
        EXPECT_EQ(USAGE, row.onStdout ? run.out : run.err);
        EXPECT_EQ("", row.onStdout ? run.err : run.out);
    }
}

// A solution that is written replaces OUT; on any refusal OUT is left byte
// for byte, with the reason on standard error.
TEST(SolutionWriter, WritesOnlyWhatTheRunnerReadsAndOnlyWhenEverythingSucceeded)
{
    zvtest::TempDir dir;
    // Every segment kept as drawn: alternating points 100 apart.
    std::string crowded = "track";
    for (int i = 0; i <= 2100; ++i)
        crowded += i % 2 == 0 ? " 100,300" : " 200,300";
    // 445 turns of 360 points 70 apart, all but 1000 segments erased: about
    // 20 MB of solution, were it not past the points of a drawing first.
    std::string large = "track\n";
    for (int i = 0; i < 445; ++i)
        large += "arc 500,500 400 0 3600 360\n";
    for (int i = 1000; i < 160000; ++i)
        large += "erase " + std::to_string(i) + "\n";
    // Arcs of 1001 points on a circle of radius 1, which thin to two.
    std::string tight = "track 100,300\n";
    for (int i = 0; i < 40; ++i)
        tight += "arc 500,500 1 0 1 1000\n";
    dir.write("good.tracks", "track 100,300 500,600 900,300\n");
    dir.write("crowded.tracks", crowded);
    dir.write("large.tracks", large);
    dir.write("tight.tracks", tight);
    ASSERT_EQ(0, ::mkdir(dir.file("folder.tracks").c_str(), 0755));
    ASSERT_EQ(0, ::mkfifo(dir.file("fifo.tracks").c_str(), 0644));
    struct Row {
        const char* polylines;
        int status;
        std::string err;
    };
    const Row rows[] = {
        {"folder.tracks", 2, "folder.tracks is not a regular file \n"},
        {"fifo.tracks", 2, "fifo.tracks is not a regular file \n"},
        {"missing.tracks", 2, "missing.tracks cannot be opened: No such file or directory \n"},
        {"crowded.tracks", 2,
         "crowded.tracks:1: the tracks so far need more boxes than fit under the limit of 2048 physics shapes (the "
         "level's own count too) \n"},
        {"large.tracks", 2, "large.tracks:92: more than 32768 points, the most a drawing holds \n"},
        {"tight.tracks", 2, "tight.tracks:34: more than 32768 points, the most a drawing holds \n"},
        {"good.tracks", 0, ""},
    };
    // A file of the user's beside OUT, named as the writer's temporaries
    // once were, is no leftover of the writer's.
    const std::string usersOwn = "out.save.tmp" + std::to_string(zvtest::endedProcessId());
    dir.write(usersOwn, "the user's");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.polylines);
        const std::string before = "<track/>\n";
        dir.write("out.save", before);
        const zvtest::SProcessResult run = zvtest::runProcess(
            zvtest::builtProgram("zarvoline-solution"), {LEVELS, WORLD, dir.file(row.polylines), dir.file("out.save")});
        EXPECT_EQ(row.status, run.status) << run.err;
        EXPECT_EQ("", run.out);
        if (row.status == 0) {
            EXPECT_EQ("", run.err);
            EXPECT_EQ(0u, dir.read("out.save").find("<track  x=\"100\"  y=\"300\" ")) << dir.read("out.save");
        } else {
            EXPECT_EQ(row.err, run.err.substr(run.err.size() - std::min(run.err.size(), row.err.size()))) << run.err;
            EXPECT_EQ(before, dir.read("out.save"));
        }
    }
    EXPECT_EQ("the user's", dir.read(usersOwn));
}

} // namespace
