// Test suites run as a user runs them: "velmorant -t FILE", with the report on standard output and
// in the log, and the exit status telling whether the run could be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engineprocess.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::EngineProcess;
using testing::ScratchDirectory;
using testing::textOf;

const std::string SUITE = std::string(VELMORANT_TEST_DATA) + "/suite.pgn";

struct ProgramRun {
    std::vector<std::string> lines;
    std::string log;
    int status;
};

ProgramRun runProgram(const ScratchDirectory& directory, const std::vector<std::string>& arguments) {
    EngineProcess engine(directory.path(), arguments);
    EXPECT_TRUE(engine.started());
    // A halted program waits for one key; with standard input at its end it must not wait.
    engine.closeInput();
    ProgramRun run;
    run.lines = engine.readToEnd();
    run.status = engine.waitForExit();
    run.log = textOf(directory.path() / "velmorant.log");
    return run;
}

bool hasLine(const ProgramRun& run, const std::string& line) {
    return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end();
}

TEST(TestSuite, SolvedPositionsAreCountedAndTheOthersListed) {
    ScratchDirectory directory;
    const ProgramRun run = runProgram(directory, {"-t", SUITE});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(hasLine(run, "Processing file '" + SUITE + "' [4 game(s)]"));
    EXPECT_TRUE(hasLine(run, "1 (4): Back rank [#1]-Problem"));
    EXPECT_TRUE(hasLine(run, "R*****K*")) << "the board of the test position";
    EXPECT_TRUE(hasLine(run, "4 (4): Two rooks [#1]-Unsound"));
    // 1 and 3 are solved; 2 is not and is listed; 4 finds a second mate, which a mate problem may not
    // have, and is not listed.
    const auto summary = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
        return line.starts_with("Testsuite '" + SUITE + "': 2/4 solved, ");
    });
    ASSERT_NE(summary, run.lines.end());
    EXPECT_TRUE(summary->ends_with(" nodes"));
    ASSERT_NE(summary + 1, run.lines.end());
    EXPECT_EQ(*(summary + 1), "Not solved: 2 ");
    EXPECT_EQ(run.lines.back(), "Main thread terminated.");
    // The mate is shown in SAN with its score, after the iteration and the time.
    EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [](const std::string& line) {
        return line.starts_with("1: 00:00:00 1. Ra8# (#1) ");
    }));
    EXPECT_NE(run.log.find("Not solved: 2 \n"), std::string::npos) << "the report also goes to the log";
}

TEST(TestSuite, EvaluateOnlyCountsNothing) {
    ScratchDirectory directory;
    const std::string suite = (directory.path() / "positions.pgn").string();
    std::ofstream(suite)
        << "[White \"A\"]\n[SetUp \"1\"]\n[FEN \"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\"]\n\n1. Ra2 *\n\n"
           "[White \"B\"]\n\n1. e4 *\n";
    const ProgramRun run = runProgram(directory, {"-d", "-t", suite});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(hasLine(run, "Testsuite '" + suite + "': 0/2 solved, 0 nodes"));
    EXPECT_TRUE(hasLine(run, "Not solved: "));
}

// A suite that comes through a pipe, which cannot seek back to its games, is run as from its file.
TEST(TestSuite, SuiteFromAPipeIsRunAsFromItsFile) {
    ScratchDirectory directory;
    EngineProcess engine(directory.path(), {"-d", "-t", "/dev/stdin"});
    ASSERT_TRUE(engine.started());
    engine.send(textOf(SUITE));
    engine.closeInput();
    const std::vector<std::string> lines = engine.readToEnd();
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(engine.errorOutput(), "");
    for (const char* line : {"Processing file '/dev/stdin' [4 game(s)]", "1 (4): Back rank [#1]-Problem",
                             "2 (4): Wrong-Solution", "4 (4): Two rooks [#1]-Unsound"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

// Suites made from EPD lines give their FEN tags without the move counters, or with the half-move
// clock alone: each such position is searched like any other.
TEST(TestSuite, FenTagsWithoutCountersAreSearched) {
    ScratchDirectory directory;
    const std::string suite = (directory.path() / "epd.pgn").string();
    std::ofstream(suite)
        << "[White \"A\"]\n[SetUp \"1\"]\n[FEN \"6k1/5ppp/8/8/8/8/8/R5K1 w - -\"]\n\n1. Ra8# *\n\n"
           "[White \"B\"]\n[SetUp \"1\"]\n[FEN \"6k1/5ppp/8/8/8/8/8/R5K1 w - - 12\"]\n\n1. Ra8# *\n";
    const ProgramRun run = runProgram(directory, {"-t", suite});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(hasLine(run, "Processing file '" + suite + "' [2 game(s)]"));
    EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [&](const std::string& line) {
        return line.starts_with("Testsuite '" + suite + "': 2/2 solved, ");
    }));
    EXPECT_EQ(run.log.find("###"), std::string::npos) << run.log;
}

// A file that cannot be read as a suite is an error that names it, not a suite of no games, and it
// is told before the run empties the log of the run before.
TEST(TestSuite, FileThatCannotBeReadEndsWithStatus255AndSaysWhy) {
    ScratchDirectory directory;
    std::filesystem::create_directory(directory.path() / "folder.pgn");
    const std::string earlierLog = "the log of the run before\n";
    std::ofstream(directory.path() / "velmorant.log") << earlierLog;
    for (const auto& [file, why] : std::initializer_list<std::pair<const char*, const char*>>{
             {"no such suite.pgn", "No such file or directory"},
             {"folder.pgn", "Is a directory"},
         }) {
        EngineProcess engine(directory.path(), {"-t", file});
        engine.closeInput();
        EXPECT_TRUE(engine.readToEnd().empty()) << "no report of a suite that is not there";
        EXPECT_EQ(engine.waitForExit(), 255) << file;
        EXPECT_EQ(engine.errorOutput(), "### The test suite file '" + std::string(file) +
                                            "' cannot be read (" + why + "): nothing was run. ###\n");
        EXPECT_EQ(textOf(directory.path() / "velmorant.log"), earlierLog) << file;
    }
}

// Every later move would be read in the wrong position, so the program halts on the first one. It
// names the game and the move, and waits for a key only at a terminal: a script or an interface that
// holds standard input open must see the run end.
TEST(TestSuite, IllegalMoveHaltsTheProgramWithoutWaitingOnAPipe) {
    ScratchDirectory directory;
    const std::string suite = (directory.path() / "illegal.pgn").string();
    std::ofstream(suite) << "[Event \"Fine\"]\n[White \"A\"]\n[SetUp \"1\"]\n"
                            "[FEN \"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\"]\n\n1. Ra8# *\n\n"
                            "[Event \"Club\"]\n[White \"B\"]\n[Black \"C\"]\n[Round \"4\"]\n\n"
                            "1. e4 e5 2. e5 Nc6 *\n";
    EngineProcess engine(directory.path(), {"-t", suite});
    const std::vector<std::string> lines = engine.readToEnd();
    EXPECT_FALSE(engine.hung()) << "the program waited on standard input";
    EXPECT_EQ(engine.waitForExit(), 255);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Program halted. Hit RETURN to continue."), 0);
    const std::string errors = engine.errorOutput();
    const std::string message = "### The move text of game 2 of '" + suite +
                                "' (White \"B\", Black \"C\", Event \"Club\", Round \"4\") cannot be read at "
                                "move 2 (White to move): \"e5\" is not a legal move. ###\n"
                                "rnbqkbnr\npppp*ppp\n********\n****p***\n****P***\n********\nPPPP*PPP\n"
                                "RNBQKBNR\nWhite to move\n";
    EXPECT_EQ(errors, message);
    EXPECT_NE(textOf(directory.path() / "velmorant.log").find(message), std::string::npos)
        << "the log tells it too";
}

}  // namespace
}  // namespace velmorant
