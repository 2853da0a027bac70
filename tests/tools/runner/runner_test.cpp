// The headless level runner, run as a process on the levels of tests/levels/.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/game_home.h"
#include "tests/support/process.h"
#include "tests/support/solution_text.h"
#include "tests/support/temp_dir.h"

using zvtest::SProcessResult;

namespace
{

const std::string LEVELS = zvtest::sourcePath("tests/levels");
// World paths are relative to the home given as the runner's first argument, so the same constant
// serves the levels folder and the temporary homes that some tests fill.
const std::string WIN = "xml/fases/fase000.xml";
const std::string UNPLEASED = "xml/fases/fase001.xml";
const std::string POOL = "xml/fases/fase002.xml";
const std::string FOURTH = "xml/fases/fase003.xml";

// Unlike a world path, this one carries the levels folder with it, so it still names the same file
// when the home argument is another folder.
std::string solution(const std::string& name)
{
    return LEVELS + "/solutions/" + name;
}

SProcessResult runner(const std::vector<std::string>& args)
{
    return zvtest::runProcess(zvtest::builtProgram("zarvoline-runner"), args);
}

// The lines of a text.
std::vector<std::string> lines(const std::string& text)
{
    // Only text closed by a newline counts: "a\nb" gives just "a", and an empty text gives no
    // lines. Tests that count lines therefore count finished ones.
    std::vector<std::string> out;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        out.push_back(text.substr(begin, end - begin));
    return out;
}

// A passenger line's kind and score.
struct SPassengerLine {
    std::string kind;
    double score = 0.0;
};

// The output's passenger lines, checked for their form and numbering.
std::vector<SPassengerLine> passengers(const std::string& out)
{
    std::vector<SPassengerLine> found;
    // The kind is lower case letters only, and the score has exactly two decimals with an optional
    // minus sign.
    const std::regex form("passenger ([0-9]+) ([a-z]+) (-?[0-9]+\\.[0-9]{2})");
    for (const std::string& line : lines(out)) {
        std::smatch m;
        // The first 10 characters are "passenger " with its space. A shorter line compares unequal
        // and is skipped as well.
        if (line.compare(0, 10, "passenger ") != 0)
            continue;
        EXPECT_TRUE(std::regex_match(line, m, form)) << line;
        // A failed match leaves m empty. Without this skip, the conversion below would be handed
        // an empty text and throw, ending the test instead of reporting the line.
        if (m.empty())
            continue;
        // The number of lines accepted so far is the number this one must bear, so numbering
        // starts at 0 and has no gaps.
        EXPECT_EQ(std::to_string(found.size()), m[1].str()) << line;
        found.push_back(SPassengerLine{m[2].str(), std::stod(m[3].str())});
    }
    return found;
}

// A field of the world score line; -1 when it is not there.
long scoreField(const std::string& out, const std::string& name)
{
    std::smatch m;
    // The dot does not match a newline, so the field must stand on the score line itself, and the
    // leading newline means that line cannot be the first of the output. The space before the name
    // makes it match from its start. Values are digits without a sign, so -1 cannot be mistaken
    // for one.
    if (!std::regex_search(out, m, std::regex("\nworld score:.* " + name + "=([0-9]+)")))
        return -1;
    return std::stol(m[1].str());
}

} // namespace

TEST(Runner, ARunEndsInSuccessFailureOrTimeoutWithItsExitStatus)
{
    // Matched against the whole output, so an extra or missing line fails. The reason line is
    // optional and there may be no passenger lines, but the outcome, time and score lines are
    // required in this order.
    const std::regex form("outcome: (success|failure|timeout)\n"
                          "(reason: (unsatisfied|out of world|shocked)\n)?"
                          "time: [0-9]+\\.[0-9]{2}\n"
                          "(passenger [0-9]+ [a-z]+ -?[0-9]+\\.[0-9]{2}\n)*"
                          "world score: total=[0-9]+ passengerScore=[0-9]+ excess=[0-9]+ specialTrackCost=[0-9]+ "
                          "untouchedTrackCost=[0-9]+ placed.accel=[0-9]+ placed.decel=[0-9]+ placed.segments=[0-9]+ "
                          "remaining.accel=[0-9]+ remaining.decel=[0-9]+ remaining.segments=[0-9]+\n");
    struct Row {
        std::string what;
        std::vector<std::string> args;
        int status;
        std::string firstLines;
    };
    // Status 0 stands for success alone; failure and timeout both give 1. The last column holds
    // only the beginning of the expected output, as far as the case fixes it.
    const std::vector<Row> rows = {
        {"a valley that pleases everyone", {LEVELS, WIN, solution("valley.save")}, 0, "outcome: success\n"},
        {"a passenger who wants more",
         {LEVELS, UNPLEASED, solution("valley.save")},
         1,
         "outcome: failure\nreason: unsatisfied\n"},
        {"no track: the cabin falls out", {LEVELS, WIN}, 1, "outcome: failure\nreason: out of world\n"},
        {"an empty solution", {LEVELS, WIN, solution("empty.save")}, 1, "outcome: failure\nreason: out of world\n"},
        {"out of time during the hold",
         {LEVELS, WIN, solution("valley.save"), "--seconds", "0.5"},
         1,
         "outcome: timeout\ntime: 0.50\npassenger 0 length 0.00\npassenger 1 speedy 0.00\n"},
        {"no time at all", {LEVELS, WIN, "--seconds", "0"}, 1, "outcome: timeout\ntime: 0.00\n"},
    };
    for (const Row& row : rows) {
        const SProcessResult run = runner(row.args);
        EXPECT_EQ(row.status, run.status) << row.what << "\n" << run.err;
        EXPECT_TRUE(std::regex_match(run.out, form)) << row.what << "\n" << run.out;
        // A prefix comparison: substr stops at the end of a shorter output, so too little text
        // shows up as a difference and does not throw.
        EXPECT_EQ(row.firstLines, run.out.substr(0, row.firstLines.size())) << row.what;
    }

    // The win: every passenger satisfied, the untouched segments paid from
    // the surplus; the unpleased passenger rode the same valley to the finish.
    const SProcessResult win = runner({LEVELS, WIN, solution("valley.save")});
    const std::vector<SPassengerLine> riders = passengers(win.out);
    // Stops the test here on a wrong count, because the next lines index both riders.
    ASSERT_EQ(2u, riders.size());
    EXPECT_EQ("length", riders[0].kind);
    EXPECT_EQ("speedy", riders[1].kind);
    for (const SPassengerLine& p : riders)
        EXPECT_GE(p.score, 100.0) << p.kind;
    // Some of the drawn segments must have been touched. A missing field fails here too, since -1
    // is not greater than -1.
    EXPECT_GT(scoreField(win.out, "placed.segments"), scoreField(win.out, "remaining.segments"));
    // Each remaining segment costs 5, so 4 of them would cost 20. If both fields were missing, -1
    // would be compared with -5 and fail.
    EXPECT_EQ(scoreField(win.out, "untouchedTrackCost"), 5 * scoreField(win.out, "remaining.segments"));
    EXPECT_EQ(scoreField(win.out, "total"),
              scoreField(win.out, "passengerScore") - scoreField(win.out, "untouchedTrackCost"));
    const SProcessResult unpleased = runner({LEVELS, UNPLEASED, solution("valley.save")});
    // A success has no reason line, so its time is the second line; after a failure the reason
    // pushes the time to the third.
    EXPECT_EQ(lines(win.out)[1], lines(unpleased.out)[2]) << "the same time to the finish, after the reason";
}

TEST(Runner, WhatCannotBeLoadedOrIsRefusedExitsWithTwoAndTheExceptionOnStandardError)
{
    // Solutions that are no solution, or no regular file, or do not fit.
    zvtest::TempDir odd;
    // 2100 segments are more than the 2048 physics shapes allowed, before the level's own shapes
    // are counted.
    odd.write("crowded.save", zvtest::trackElement(zvtest::manySegments(2100, 300.0f)));
    std::string manyTracks;
    for (int i = 0; i < 2049; ++i)
        manyTracks += zvtest::trackElement({b2Vec2(5.0f, 5.0f)});
    odd.write("many_tracks.save", manyTracks);
    // Every segment erased: no box taken.
    std::vector<unsigned> all;
    // A chain of 32768 segments has 32769 points, one past the limit. With indices 0 to 32767 all
    // erased, the box limit cannot be what refuses the file, which leaves the point limit to do
    // it.
    for (unsigned i = 0; i < 32768; ++i)
        all.push_back(i);
    odd.write("many_points.save", zvtest::trackElement(zvtest::manySegments(32768, 300.0f), all));
    odd.write("nested.save", "<world><track/></world>");
    // The first root is a valid track, so this is refused only if the roots after it are looked at
    // too.
    odd.write("tracks_then_world.save", "<track/><world/>");
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so the runner
    // has to refuse it without waiting. Reading /dev/zero would never reach an end. Both must
    // exist for their rows to test this, hence the ASSERTs.
    ASSERT_EQ(0, ::mkfifo(odd.file("fifo.save").c_str(), 0644));
    ASSERT_EQ(0, ::symlink("/dev/zero", odd.file("zero.save").c_str()));
    struct Row {
        std::string what;
        std::vector<std::string> args;
        std::string err;
    };
    // The last column is searched for anywhere in standard error, so a row may give the whole
    // message or only the part that does not depend on a temporary folder's path.
    const std::vector<Row> rows = {
        {"a polygon of two vertices", {LEVELS, "xml/bad/polygon.xml"}, "in the element polygon of xml/bad/polygon.xml"},
        {"a world that does not parse",
         {LEVELS, "xml/bad/unparsable.xml"},
         "-13 zarvoline-runner: Could not load world xml/bad/unparsable.xml (line 2, column 1: Error reading end "
         "tag.) \n"},
        {"no such world",
         {LEVELS, "xml/fases/fase999.xml"},
         "-13 zarvoline-runner: Could not load world xml/fases/fase999.xml (not found) \n"},
        {"no start point", {LEVELS, "xml/bad/no_start.xml"}, "-1 CWorld::play Not a valid world \n"},
        {"spawns past the world's limits: the level is refused as the game refuses it",
         {LEVELS, "xml/bad/swarm.xml", solution("valley.save")},
         "-13 zarvoline-runner: The level xml/bad/swarm.xml is refused: CWorld::queueEntity xml/entities/swarm.xml "
         "spawns past the limit of 100 spawns in one step: the run fails \n"},
        {"a spawner's file missing in the middle of the run",
         {LEVELS, "xml/bad/spawn.xml", solution("valley.save")},
         "-13 zarvoline-runner: Could not load entity file xml/entities/missing.xml (not found) \n"},
        {"a solution without its deleted block",
         {LEVELS, WIN, solution("no_deleted.save")},
         "-13 CResourceLoader::queryChildElement name:deleted attr: val: falló \n"},
        {"no such solution", {LEVELS, WIN, solution("none.save")}, "-13 zarvoline-runner: Could not load solution"},
        {"a solution that is a folder", {LEVELS, WIN, LEVELS + "/solutions"}, "Could not load solution"},
        {"a solution past the box limit",
         {LEVELS, WIN, odd.file("crowded.save")},
         "crowded.save is refused: its tracks need more boxes than fit under the limit of 2048 physics shapes"},
        {"a solution of more tracks than a drawing holds",
         {LEVELS, WIN, odd.file("many_tracks.save")},
         "many_tracks.save is refused: with its track of line 10241 it holds more than 2048 tracks, the most a "
         "drawing holds \n"},
        {"a solution of more points than a drawing holds, every segment erased",
         {LEVELS, WIN, odd.file("many_points.save")},
         "many_points.save is refused: with its track of line 1 it holds more than 32768 points, the most a drawing "
         "holds \n"},
        {"a world file as the solution",
         {LEVELS, WIN, LEVELS + "/" + WIN},
         "-13 zarvoline-runner: " + LEVELS + "/" + WIN + " is not a solution: its element world is not a track \n"},
        {"tracks inside another root", {LEVELS, WIN, odd.file("nested.save")}, "its element world is not a track"},
        {"tracks and then another root",
         {LEVELS, WIN, odd.file("tracks_then_world.save")},
         "its element world is not a track"},
        {"an empty solution path", {LEVELS, WIN, ""}, "zarvoline-runner: the solution path is empty\n"},
        {"a FIFO as the solution", {LEVELS, WIN, odd.file("fifo.save")}, "fifo.save is not a regular file) \n"},
        {"a link to /dev/zero as the solution", {LEVELS, WIN, odd.file("zero.save")}, "zero is not a regular file"},
        {"no such home", {LEVELS + "/none", WIN}, "-13 zarvoline-runner: Could not open home"},
    };
    for (const Row& row : rows) {
        const SProcessResult run = runner(row.args);
        EXPECT_EQ(2, run.status) << row.what << "\n" << run.err;
        EXPECT_NE(std::string::npos, run.err.find(row.err)) << row.what << "\n" << run.err;
        // Said once: one line, the usage after a command line it cannot use.
        const std::vector<std::string> said = lines(run.err);
        // The empty solution path is the one row here treated as a command line error, so its
        // message is followed by the usage line.
        EXPECT_EQ(row.err == "zarvoline-runner: the solution path is empty\n" ? 2u : 1u, said.size())
            << row.what << "\n"
            << run.err;
        EXPECT_EQ('\n', run.err.back()) << row.what;
        // Holds also for the rows refused in the middle of a run: no part of a result is printed
        // before the refusal.
        EXPECT_EQ("", run.out) << row.what;
    }
}

TEST(Runner, ACommandLineItCannotUseExitsWithTwoAndTheUsage)
{
    // Too few and too many arguments, then bad option values. 1e999 is beyond a double, nan is
    // text that number parsers commonly accept, and 4294967296 is 2 to the 32nd, one more than 32
    // unsigned bits hold. The last two rows are an option without its value and an unknown option.
    const std::vector<std::vector<std::string>> rows = {
        {},
        {LEVELS},
        {LEVELS, WIN, solution("valley.save"), "extra"},
        {LEVELS, WIN, "--seconds", "-1"},
        {LEVELS, WIN, "--seconds", "soon"},
        {LEVELS, WIN, "--seconds", "1e999"},
        {LEVELS, WIN, "--seconds", "nan"},
        {LEVELS, WIN, "--seed", "-5"},
        {LEVELS, WIN, "--seed", "4294967296"},
        {LEVELS, WIN, "--passengers-seed", "1x"},
        {LEVELS, WIN, "--level"},
        {LEVELS, WIN, "--speed", "3"},
    };
    for (const std::vector<std::string>& args : rows) {
        const SProcessResult run = runner(args);
        // The arguments joined into one text, so that a failure tells which row it came from.
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        EXPECT_EQ(2, run.status) << line;
        EXPECT_NE(std::string::npos, run.err.find("usage: zarvoline-runner HOME WORLD")) << line << "\n" << run.err;
        EXPECT_EQ("", run.out) << line;
    }
}

TEST(Runner, HelpPrintsTheUsageOnStandardOutput)
{
    // Help wins wherever it stands, even after a lone HOME, which without it is a usage error with
    // status 2.
    const std::vector<std::vector<std::string>> rows = {{"-h"}, {"--help"}, {LEVELS, WIN, "--help"}, {LEVELS, "-h"}};
    for (const std::vector<std::string>& args : rows) {
        const SProcessResult run = runner(args);
        EXPECT_EQ(0, run.status) << args.back();
        // Position 0: nothing may come before the usage.
        EXPECT_EQ(0u, run.out.find("usage: zarvoline-runner HOME WORLD")) << run.out;
        EXPECT_EQ("", run.err) << args.back();
    }
}

TEST(Runner, TheSameArgumentsPrintTheSameBytes)
{
    // The second row fixes both seeds, so the drawing of passengers and the run itself must repeat
    // as well.
    const std::vector<std::vector<std::string>> rows = {
        {LEVELS, WIN, solution("valley.save")},
        {LEVELS, POOL, solution("valley.save"), "--passengers-seed", "7", "--seed", "3"},
    };
    for (const std::vector<std::string>& args : rows) {
        const SProcessResult first = runner(args);
        const SProcessResult second = runner(args);
        // Two runs that both printed nothing would compare equal, so the output must first be
        // shown to hold something.
        EXPECT_NE("", first.out);
        EXPECT_EQ(first.out, second.out);
        EXPECT_EQ(first.status, second.status);
    }
}

TEST(Runner, TheLevelIndexComesFromTheLevelListUnlessGiven)
{
    // A run still going, below the passengers' maximum: only levels 2 to 6
    // fill in the drawing's costs.
    auto untouchedCost = [](const std::vector<std::string>& extra) {
        // HOME comes first, then what the case adds, then the time limit, which cuts each run off
        // before the finish.
        std::vector<std::string> args = {LEVELS};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--seconds", "1.2"});
        const SProcessResult run = runner(args);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
        // returning a number cannot do.
        EXPECT_EQ(1, run.status) << run.err;
        EXPECT_EQ("outcome: timeout\n", run.out.substr(0, 17));
        return scoreField(run.out, "untouchedTrackCost");
    };
    // The cost expected wherever it is filled in, worked out from the remaining segments at 5
    // each. It is measured on the first level, whose own cost is 0 at this moment, and the
    // comparisons below rely on the same valley leaving as many segments on the fourth.
    const long segments =
        5 * scoreField(runner({LEVELS, WIN, solution("valley.save"), "--seconds", "1.2"}).out, "remaining.segments");
    // If this were 0, the cases with and without the cost could not be told apart. A missing field
    // gives -5 and stops here too.
    ASSERT_GT(segments, 0);
    EXPECT_EQ(segments, untouchedCost({FOURTH, solution("valley.save")})) << "the fourth level: num_level 3";
    EXPECT_EQ(0, untouchedCost({WIN, solution("valley.save")})) << "the first level: num_level 0";
    // The option overrides the list in both directions: 10 takes the fourth level out of the range
    // 2 to 6, and 2 brings the first level into it.
    EXPECT_EQ(0, untouchedCost({FOURTH, solution("valley.save"), "--level", "10"}));
    EXPECT_EQ(segments, untouchedCost({WIN, solution("valley.save"), "--level", "2"}));
    EXPECT_EQ(0, untouchedCost({"xml/extra/valley.xml", solution("valley.save")})) << "a world outside the list";
}

TEST(Runner, APassengersSeedDrawsThePassengersFromThePool)
{
    // The level's fixed passenger, emo, is not among these kinds, so a run that ignored the seed
    // would be noticed.
    const std::set<std::string> pool = {"length", "speedy", "height", "descent", "climb"};
    const SProcessResult fixed = runner({LEVELS, POOL, solution("valley.save")});
    const std::vector<SPassengerLine> fixedRiders = passengers(fixed.out);
    ASSERT_EQ(1u, fixedRiders.size()) << fixed.out << fixed.err;
    EXPECT_EQ("emo", fixedRiders[0].kind);

    // Holds each draw as its kinds in order, so the same three kinds in another order count as a
    // different draw.
    std::set<std::vector<std::string>> draws;
    for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
        const SProcessResult run = runner({LEVELS, POOL, solution("valley.save"), "--passengers-seed", seed});
        std::vector<std::string> kinds;
        for (const SPassengerLine& p : passengers(run.out)) {
            EXPECT_EQ(1u, pool.count(p.kind)) << p.kind;
            kinds.push_back(p.kind);
        }
        EXPECT_EQ(3u, kinds.size()) << "the pool's maximum";
        // A set drops repeated kinds, so three left means that all three differ.
        EXPECT_EQ(3u, std::set<std::string>(kinds.begin(), kinds.end()).size()) << "no entry twice";
        draws.insert(kinds);
    }
    // Different seeds may give the same draw; the eight together must give at least two.
    EXPECT_GT(draws.size(), 1u);
}

TEST(Runner, AHomeWithTheGamesSpritesRidesTheSame)
{
    zvtest::GameHome home;
    // The second run reads its world from this home, so the level files are copied in beside what
    // the home already holds. The solution needs no copy, as its path leads to the levels folder.
    for (const char* name : {"xml/fases/fase000.xml", "xml/fases/fase001.xml", "xml/fases/fase002.xml",
                             "xml/fases/fase003.xml", "xml/entities/ball.xml"})
        home.write(name, zvtest::readFile(LEVELS + "/" + name));
    for (const std::string& world : {WIN, POOL}) {
        const SProcessResult bare = runner({LEVELS, world, solution("valley.save")});
        const SProcessResult dressed = runner({home.path(), world, solution("valley.save")});
        EXPECT_EQ(bare.status, dressed.status) << world << "\n" << dressed.err;
        // The whole output is compared, so a difference in time, score or track cost would show,
        // not only another outcome.
        EXPECT_EQ(bare.out, dressed.out) << world;
    }
}

// A solution found through a link, or lying in the home folder itself
// (which the file system has mounted already), is read all the same.
TEST(Runner, ASolutionIsReadWhereverItLies)
{
    zvtest::TempDir home;
    home.write(WIN, zvtest::readFile(LEVELS + "/" + WIN));
    home.write("valley.save", zvtest::readFile(solution("valley.save")));
    // A separate folder that holds only the link, so this path reaches the solution from outside
    // the home.
    zvtest::TempDir elsewhere;
    ASSERT_EQ(0, symlink(home.file("valley.save").c_str(), elsewhere.file("linked.save").c_str()));
    for (const std::string& track : {home.file("valley.save"), elsewhere.file("linked.save")}) {
        const SProcessResult run = runner({home.path(), WIN, track});
        EXPECT_EQ(0, run.status) << track << "\n" << run.err;
        EXPECT_EQ("outcome: success\n", run.out.substr(0, 17)) << track;
    }
}

TEST(Runner, AReaderThatGoesAwayDoesNotKillIt)
{
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    // Closed before the fork, so neither process holds a read end and the runner's first write to
    // the pipe already finds no reader.
    close(pipeEnds[0]);
    // The strings are made before the fork, so the child only has to make system calls before it
    // becomes the runner.
    const std::string program = zvtest::builtProgram("zarvoline-runner");
    const std::string world = WIN;
    const std::string track = solution("valley.save");
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        // Standard output becomes the pipe without a reader, and standard error is discarded so
        // that complaints about it stay out of the test's log.
        dup2(pipeEnds[1], 1);
        dup2(quiet, 2);
        execl(program.c_str(), program.c_str(), LEVELS.c_str(), world.c_str(), track.c_str(), nullptr);
        // Reached only when execl fails. _exit leaves at once, without running the exit handlers
        // or flushing the buffers copied from the test process.
        _exit(127);
    }
    close(pipeEnds[1]);
    int raw = 0;
    ASSERT_EQ(pid, waitpid(pid, &raw, 0));
    // By default, writing to a pipe without a reader raises SIGPIPE, which ends the process.
    // WIFEXITED is true only if the runner ended by itself; otherwise the message gives the
    // signal.
    EXPECT_TRUE(WIFEXITED(raw)) << "signal " << WTERMSIG(raw);
}
