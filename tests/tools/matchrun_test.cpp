// The match runner as its users start it from a shell: what its exit status, its messages and the
// files it is given hold afterwards. The players and the referee are small scripts: the referee
// finds the initial position stalemated, so every game is over before a player has to move.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/scratchdirectory.h"

namespace velmorant::match {
namespace {

namespace fs = std::filesystem;

constexpr const char* PLAYER = R"(
while read -r line; do
    case $line in
        uci) echo "id name Script"; echo uciok ;;
        isready) echo readyok ;;
        quit) exit 0 ;;
    esac
done
)";

// "go perft 1" counts no legal move, and "d" shows a position without check: stalemate. Started
// with the word "leave", it leaves at the first question about a position instead.
constexpr const char* REFEREE = R"(
while read -r line; do
    case $line in
        uci) echo uciok ;;
        isready) echo readyok ;;
        "go perft 1") [ "$1" = leave ] && exit 4; echo "Nodes searched: 0" ;;
        d) echo "Fen: 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"; echo "Checkers: " ;;
        quit) exit 0 ;;
    esac
done
)";

// A finished earlier game, as a user's games file holds it, without its last line end.
constexpr const char* EARLIER_GAME = "[Event \"Earlier\"]\n[Result \"1-0\"]\n\n1. f3 e5 2. g4 Qh4# 0-1";

struct MatchResult {
    int status = -1;
    std::string output;
    std::string errors;
};

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text,
               fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, permissions);
}

std::string quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// The runner in the directory, with the script players and referee unless the arguments name
// others (run by the shell, so a temporary directory mounted without execution serves); its
// standard input at its end.
MatchResult runMatch(const fs::path& directory, std::vector<std::string> arguments) {
    writeFile(directory / "player", PLAYER);
    writeFile(directory / "referee", REFEREE);
    for (const auto& [flag, program] :
         {std::pair{"--engine1", "sh player"}, std::pair{"--engine2", "sh player"},
          std::pair{"--referee", "sh referee"}}) {
        if (std::find(arguments.begin(), arguments.end(), flag) == arguments.end()) {
            arguments.insert(arguments.begin(), {flag, program});
        }
    }
    std::string command = "cd " + quoted(directory.string()) + " && " + VELMORANT_MATCH;
    for (const std::string& argument : arguments)
        command += ' ' + quoted(argument);
    command += " </dev/null >run.out 2>run.err";
    MatchResult run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readFile(directory / "run.out");
    run.errors = readFile(directory / "run.err");
    return run;
}

// What tools/match/elo makes of the run's output, kept as tools/match/series keeps it: its status,
// and whether it gave an Elo.
std::pair<int, bool> eloOf(const fs::path& directory, const MatchResult& run) {
    writeFile(directory / "summary.txt", run.output + run.errors);
    const std::string command = std::string(VELMORANT_ELO) + " " +
                                quoted((directory / "summary.txt").string()) + " >" +
                                quoted((directory / "elo.out").string()) + " 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            readFile(directory / "elo.out").find("Elo") != std::string::npos};
}

// Every game begins on a line of its own after a blank line, or at the start of the file.
int countSeparateGames(const std::string& text) {
    int games = 0;
    size_t at = 0;
    while ((at = text.find("[Event ", at)) != std::string::npos) {
        std::string before = text.substr(0, at);
        std::erase(before, '\r');
        if (at == 0 || before.ends_with("\n\n")) ++games;
        ++at;
    }
    return games;
}

// A player or a referee that never started and answered is no player: no game is scored, the games
// file keeps what it held, the status and the message say which program failed and why, and no Elo
// is given over it.
TEST(MatchRun, AProgramThatCannotStartFailsTheMatch) {
    const testing::ScratchDirectory scratch;
    const fs::path& directory = scratch.path();
    writeFile(directory / "notes.txt", "uci\n");
    writeFile(directory / "noformat", "uci\n", fs::perms::owner_all);
    struct Case {
        const char* flag;
        std::string command;
        std::string message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"--engine1", "/nonexistent/engine",
              "engine 1 (/nonexistent/engine) did not start: No such file"},
             {"--engine2", "./notes.txt", "engine 2 (./notes.txt) did not start: Permission denied"},
             {"--referee", directory.string(), "the referee (" + directory.string() + ") did not start: "},
             {"--engine1", "./noformat", "engine 1 (./noformat) did not start: Exec format error"},
             {"--engine2", "no-such-program",
              "engine 2 (no-such-program) did not start: not found in PATH or /usr/games"},
             {"--engine1", "sh -c 'exit 3'",
              "engine 1 (sh -c 'exit 3') did not start: exited with status 3 after \"uci\""},
             {"--referee", "sh -c 'echo id name Quitter'",
              "the referee (sh -c 'echo id name Quitter') did not start"},
         }) {
        writeFile(directory / "games.pgn", EARLIER_GAME);
        const MatchResult run =
            runMatch(directory, {c.flag, c.command, "--games", "2", "--pgn", "games.pgn"});
        EXPECT_EQ(run.status, 1) << c.command;
        EXPECT_NE(run.errors.find("match: " + c.message), std::string::npos)
            << c.command << ": " << run.errors;
        EXPECT_EQ(readFile(directory / "games.pgn"), EARLIER_GAME) << c.command;
        EXPECT_EQ(run.output.find(" wins, "), std::string::npos) << c.command << ": " << run.output;
        EXPECT_EQ(eloOf(directory, run), std::pair(1, false)) << c.command;
    }
}

// The games go after those the file holds, each still a game of its own, whatever the earlier text
// ends with.
TEST(MatchRun, GamesAreAddedAfterThoseTheFileHolds) {
    const testing::ScratchDirectory scratch;
    const fs::path& directory = scratch.path();
    const std::string earlier = EARLIER_GAME;
    for (const std::string& text : {std::string(), earlier, earlier + "\n", earlier + "\n\n",
                                    earlier + "\r\n", earlier + "\r\n\r\n", earlier + "\n\n\n"}) {
        writeFile(directory / "games.pgn", text);
        const MatchResult run =
            runMatch(directory, {"--games", "2", "--pgn", "games.pgn", "--log", "traffic.log"});
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::string games = readFile(directory / "games.pgn");
        EXPECT_TRUE(games.starts_with(text)) << games;
        EXPECT_EQ(countSeparateGames(games), (text.empty() ? 0 : 1) + 2) << games;
        EXPECT_NE(games.find("[Round \"2\"]"), std::string::npos) << games;
    }
    fs::remove(directory / "games.pgn");
    EXPECT_EQ(runMatch(directory, {"--games", "1", "--pgn", "games.pgn"}).status, 0);
    EXPECT_EQ(countSeparateGames(readFile(directory / "games.pgn")), 1);
}

// The log is emptied before it is written; a games file under any of its names is not, and nothing
// is written to either.
TEST(MatchRun, OneFileForTheGamesAndTheLogIsRefused) {
    const testing::ScratchDirectory scratch;
    const fs::path& directory = scratch.path();
    writeFile(directory / "games.pgn", EARLIER_GAME);
    fs::create_hard_link(directory / "games.pgn", directory / "hard.pgn");
    fs::create_symlink("games.pgn", directory / "symbolic.pgn");
    fs::create_symlink("new.pgn", directory / "dangling.pgn");
    struct Case {
        const char* pgn;
        const char* log;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"games.pgn", "games.pgn"},
             {"games.pgn", "./games.pgn"},
             {"hard.pgn", "games.pgn"},
             {"games.pgn", "symbolic.pgn"},
             {"new.pgn", "dangling.pgn"},
         }) {
        const MatchResult run = runMatch(directory, {"--games", "1", "--pgn", c.pgn, "--log", c.log});
        EXPECT_EQ(run.status, 2) << c.pgn << ' ' << c.log;
        EXPECT_NE(run.errors.find("name the same file"), std::string::npos) << run.errors;
        EXPECT_EQ(readFile(directory / "games.pgn"), EARLIER_GAME) << c.pgn << ' ' << c.log;
        EXPECT_EQ(readFile(directory / "new.pgn"), "") << c.pgn << ' ' << c.log;
    }
}

// A match that could not play or keep its games has failed, whatever the games already played, and
// no Elo is given over it.
TEST(MatchRun, GamesNotPlayedOutOrNotKeptFailTheMatch) {
    const testing::ScratchDirectory scratch;
    const fs::path& directory = scratch.path();
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{"--referee", "sh referee leave", "--pgn", "games.pgn"}, "2 of 2 games left unfinished"},
             {{"--pgn", "/dev/full"}, "cannot write /dev/full: No space left on device"},
             {{"--log", "/dev/full"}, "cannot write /dev/full"},
         }) {
        std::vector<std::string> arguments{"--games", "2"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const MatchResult run = runMatch(directory, arguments);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.errors.find(std::string("match: ") + c.message), std::string::npos) << run.errors;
        EXPECT_EQ(eloOf(directory, run), std::pair(1, false)) << c.message;
    }
    // The unfinished games are written as such, neither won nor lost.
    const std::string games = readFile(directory / "games.pgn");
    EXPECT_EQ(countSeparateGames(games), 2);
    EXPECT_EQ(games.find("[Result \"1"), std::string::npos) << games;
    EXPECT_EQ(games.find("[Result \"0"), std::string::npos) << games;
}

// On a disk that fills up (here a limit on the size of the files the runner writes) the game that
// does not fit is not left cut in the file: the games file holds what it held before.
TEST(MatchRun, AGameThatDoesNotFitIsNotLeftCutInTheGamesFile) {
    const testing::ScratchDirectory scratch;
    const fs::path& directory = scratch.path();
    constexpr rlim_t FILE_SIZE_LIMIT = 4096;
    const std::string earlier =
        "[Event \"Earlier\"]\n[Result \"1-0\"]\n\n{" + std::string(3900, 'x') + "} 1-0\n\n";
    writeFile(directory / "games.pgn", earlier);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{FILE_SIZE_LIMIT, limit.rlim_max};
    // Past the limit a write fails, instead of the signal that would end the runner.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const MatchResult run = runMatch(directory, {"--games", "2", "--pgn", "games.pgn"});
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("match: cannot write games.pgn: File too large"), std::string::npos)
        << run.errors;
    const std::string games = readFile(directory / "games.pgn");
    EXPECT_TRUE(games.starts_with(earlier));
    EXPECT_EQ(games.substr(std::min(games.size(), earlier.size())), "");
}

}  // namespace
}  // namespace velmorant::match
