// The solution writer's command line, run as a process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace
{

const std::string USAGE = "usage: zarvoline-solution HOME WORLD POLYLINES OUT\n";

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

} // namespace
