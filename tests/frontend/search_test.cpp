// Searching as a chess interface asks for it: every form of "go" ends in a legal "bestmove", with one
// search thread and with eight.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/attacktests.h"
#include "board/variation.h"
#include "engineprocess.h"
#include "frontend/games/game.h"
#include "frontend/uci/movetext.h"
#include "frontend/uci/positioncommand.h"
#include "frontend/uci/ucistate.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::EngineProcess;
using testing::expectCleanQuit;
using testing::ScratchDirectory;

constexpr const char* OPENING = "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3";

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

bool isNumber(const std::string& word) {
    const size_t start = word.starts_with("-") ? 1 : 0;
    return word.size() > start && word.find_first_not_of("0123456789", start) == std::string::npos;
}

// "info depth D seldepth S time T nodes N pv MOVES score cp|mate V tbhits H", as interfaces read it.
bool isPvLine(const std::string& line) {
    const std::vector<std::string> w = splitWords(line);
    const std::vector<std::string> head{"info", "depth", "", "seldepth", "", "time", "", "nodes", "", "pv"};
    if (w.size() < head.size() + 5) return false;
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i].empty() ? !isNumber(w[i]) || w[i].starts_with("-") : w[i] != head[i]) return false;
    }
    for (size_t i = head.size(); i < w.size() - 5; ++i) {
        if (w[i].size() < 4 || w[i].size() > 5 ||
            w[i].find_first_not_of("abcdefgh12345678qrbn") != std::string::npos) {
            return false;
        }
    }
    const size_t tail = w.size() - 5;
    return w[tail] == "score" && (w[tail + 1] == "cp" || w[tail + 1] == "mate") && isNumber(w[tail + 2]) &&
           w[tail + 3] == "tbhits" && isNumber(w[tail + 4]) && !w[tail + 4].starts_with("-");
}

// The move of a "bestmove" line, when it is legal after the position line.
bool isLegalAfter(const std::string& positionLine, const std::string& bestMoveLine) {
    const std::vector<std::string> words = [&] {
        std::vector<std::string> found;
        std::istringstream stream(bestMoveLine);
        for (std::string word; stream >> word;)
            found.push_back(word);
        return found;
    }();
    if (words.size() < 2 || words[0] != "bestmove") return false;
    handlePositionCommand(positionLine);
    auto variation = std::make_unique<Variation>();
    if (prepareSearchPosition(*variation, uciGame) != 0) return false;
    return isLegalMove(variation->position, parseUciMove(words[1]));
}

// Every line up to the "bestmove", which must be legal after the position.
std::vector<std::string> expectLegalBestMove(EngineProcess& engine, const std::string& positionLine) {
    const std::vector<std::string> lines = engine.readUntil("bestmove");
    EXPECT_FALSE(lines.empty()) << "no bestmove";
    if (!lines.empty()) {
        EXPECT_TRUE(isLegalAfter(positionLine, lines.back())) << lines.back();
    }
    return lines;
}

class Searching : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.started());
        engine_.send("setoption name Number Of Threads value " + std::to_string(GetParam()));
        engine_.send("ucinewgame");
    }
    // Whatever the test left running, the engine must end cleanly on "quit".
    void TearDown() override { expectCleanQuit(engine_); }

    std::vector<std::string> expectLegalBestMove(const std::string& positionLine) {
        return velmorant::expectLegalBestMove(engine_, positionLine);
    }

    // "isready" is answered with no "bestmove" before it: no search has answered unasked.
    void expectNoAnswerBeforeReady(const std::string& context) {
        engine_.send("isready");
        const std::vector<std::string> lines = engine_.readUntil("readyok");
        ASSERT_FALSE(lines.empty()) << context;
        for (const std::string& line : lines)
            EXPECT_FALSE(line.starts_with("bestmove")) << context << ": " << line;
    }

    ScratchDirectory directory_;
    EngineProcess engine_{directory_.path()};
};

TEST_P(Searching, ClockedSearchAnswersALegalMove) {
    engine_.send(OPENING);
    engine_.send("go wtime 2000 btime 2000 winc 100 binc 100");
    const std::vector<std::string> lines = expectLegalBestMove(OPENING);
    int pvLines = 0;
    for (const std::string& line : lines) {
        if (line.find(" pv ") != std::string::npos) {
            EXPECT_TRUE(isPvLine(line)) << line;
            ++pvLines;
        }
    }
    EXPECT_GE(pvLines, 1);
}

// "go infinite" runs until "stop"; "isready" first makes sure the search has begun.
TEST_P(Searching, InfiniteSearchEndsOnStop) {
    engine_.send(OPENING);
    engine_.send("go infinite");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    engine_.send("stop");
    expectLegalBestMove(OPENING);
    engine_.send("stop");
    EXPECT_EQ(engine_.readLine(), "readyok");
}

// A ponder search gives its move only after "ponderhit", and then under its clock.
TEST_P(Searching, PonderSearchAnswersAfterPonderHit) {
    engine_.send(OPENING);
    engine_.send("go ponder wtime 1000 btime 1000 winc 50 binc 50");
    expectNoAnswerBeforeReady("pondering");
    engine_.send("ponderhit");
    expectLegalBestMove(OPENING);
}

// Fixed depth and node counts end by themselves, as match runners expect, and whichever limit of
// the line comes first ends the search.
TEST_P(Searching, DepthAndNodeSearchesEndByThemselves) {
    for (const char* go :
         {"go depth 4", "go nodes 5000", "go movetime 200", "go wtime 1000 btime 1000 depth 60",
          "go depth 60 movetime 200", "go nodes 1000000000000 movetime 200"}) {
        engine_.send(OPENING);
        engine_.send(go);
        expectLegalBestMove(OPENING);
    }
}

// The figure after the word in an "info" line, or -1.
int64_t infoFigure(const std::string& line, const std::string& word) {
    const std::vector<std::string> words = splitWords(line);
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == word && isNumber(words[i + 1])) return std::stoll(words[i + 1]);
    }
    return -1;
}

// A stop, or a node limit, that comes while the first iteration runs lets it end: the answer is its
// best root move, not the first one searched (here Qxc3, which loses the queen for a knight).
TEST_P(Searching, StopInTheFirstIterationAnswersItsBestMove) {
    constexpr const char* POSITION =
        "position fen rnb1kbnr/pppp1ppp/8/4p3/3qP3/2N5/PPPP1PPP/R1BQKBNR b KQkq - 0 3";
    for (const char* go : {"go infinite", "go nodes 100", "go depth 1"}) {
        engine_.send(POSITION);
        engine_.send(go);
        if (std::string_view(go) == "go infinite") engine_.send("stop");
        const std::vector<std::string> lines = expectLegalBestMove(POSITION);
        ASSERT_GE(lines.size(), 2u) << go;
        EXPECT_FALSE(lines.back().starts_with("bestmove d4c3")) << go;
        EXPECT_GT(infoFigure(lines[lines.size() - 2], "cp"), -200) << go << ": " << lines[lines.size() - 2];
    }
}

// Ten rooks or nine queens a side: one ply of captures takes hundreds of millions of nodes. Once the
// first root move has its value the clock ends the first iteration like any other, and so does
// "quit", answering that move; neither waits for the iteration's end.
TEST_P(Searching, ClockAndQuitEndTheFirstIteration) {
    constexpr int64_t FIRST_ITERATION_NODES = 100000000;
    for (const char* position : {"position fen rr4k1/rrrrrrrr/8/8/8/8/RRRRRRRR/RR4K1 w - - 0 1",
                                 "position fen 1q4k1/qqqqqqqq/8/8/8/8/QQQQQQQQ/1Q4K1 w - - 0 1"}) {
        engine_.send(position);
        engine_.send("go wtime 2000 btime 2000");
        const std::vector<std::string> lines = expectLegalBestMove(position);
        ASSERT_GE(lines.size(), 2u) << position;
        EXPECT_LT(infoFigure(lines[lines.size() - 2], "nodes"), FIRST_ITERATION_NODES)
            << lines[lines.size() - 2];
    }
    constexpr const char* TEN_ROOKS = "position fen rr4k1/rrrrrrrr/8/8/8/8/RRRRRRRR/RR4K1 w - - 0 1";
    engine_.send(TEN_ROOKS);
    engine_.send("go infinite");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    engine_.send("quit");
    const std::vector<std::string> rest = engine_.readToEnd();
    EXPECT_FALSE(engine_.hung());
    for (const std::string& line : rest)
        EXPECT_LT(infoFigure(line, "nodes"), FIRST_ITERATION_NODES) << line;
    ASSERT_FALSE(rest.empty());
    EXPECT_TRUE(isLegalAfter(TEN_ROOKS, rest.back())) << rest.back();
}

// "go infinite" answers only after "stop", even when the search has ended by itself with a mate.
TEST_P(Searching, InfiniteSearchHoldsItsAnswerUntilStop) {
    constexpr const char* POSITION = "position fen 4k3/8/4K3/8/8/8/8/7R w - - 0 1";
    engine_.send(POSITION);
    engine_.send("go infinite");
    const std::vector<std::string> untilMate = engine_.readUntil("info depth 1 ");
    ASSERT_FALSE(untilMate.empty());
    expectNoAnswerBeforeReady("go infinite after its mate");
    engine_.send("ponderhit");
    engine_.send("stop");
    const std::vector<std::string> answer = engine_.readUntil("bestmove");
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back(), "bestmove h1h8");
}

// Every "info" line that shows a line shows a real one.
void expectPvLinesWellFormed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.find(" pv") != std::string::npos) {
            EXPECT_TRUE(isPvLine(line)) << line;
        }
    }
}

// Nothing to search: a mated side, or a position that could not be read (a king that could be taken
// is no position either), for the main search and the mate search alike.
TEST_P(Searching, NoLegalMoveAnswersNullMove) {
    for (const char* position :
         {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "position startpos moves f2f3 e7e5 g2g4 d8h4",
          "position fen this is no position", "position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"}) {
        for (const char* go : {"go depth 4", "go mate 2"}) {
            engine_.send(position);
            engine_.send(go);
            const std::vector<std::string> lines = engine_.readUntil("bestmove");
            ASSERT_FALSE(lines.empty()) << position << ' ' << go;
            EXPECT_EQ(lines.back(), "bestmove 0000") << position << ' ' << go;
            expectPvLinesWellFormed(lines);
        }
    }
}

// "go mate" is stopped like any search and answers what it found; without a mate it still answers
// a legal move, and its lines show the depth it reached.
TEST_P(Searching, MateSearchStopsAndAlwaysAnswersALegalMove) {
    engine_.send("position startpos");
    engine_.send("go mate 8");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    engine_.send("stop");
    expectPvLinesWellFormed(expectLegalBestMove("position startpos"));
    engine_.send("go depth 2");
    expectLegalBestMove("position startpos");

    std::string repeated = "position startpos moves";
    for (int i = 0; i < 26; ++i)
        repeated += " g1f3 g8f6 f3g1 f6g8";
    for (const std::string& position : {std::string("position startpos"), repeated}) {
        engine_.send(position);
        engine_.send("go mate 2");
        const std::vector<std::string> lines = expectLegalBestMove(position);
        expectPvLinesWellFormed(lines);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(lines[lines.size() - 2].starts_with("info depth 3 seldepth 3 "))
            << lines[lines.size() - 2];
    }
    // A half-move clock far beyond the game's stored positions.
    engine_.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 999999999 1");
    engine_.send("go mate 2");
    const std::vector<std::string> lines = engine_.readUntil("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "bestmove a1a8");
}

// "quit" ends a mate search that would run for hours.
TEST_P(Searching, QuitEndsAMateSearch) {
    engine_.send("position startpos");
    engine_.send("go mate 10");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    // The fixture's end requires the clean exit.
    engine_.send("quit");
}

// Each "go" has exactly one "bestmove": a "ponderhit" with no search to end sends nothing, and a
// ponder search that ended by itself answers before the next search starts.
TEST_P(Searching, OneBestMoveForEachGo) {
    // Nothing to search while pondering: the answer still waits for "ponderhit", and "go infinite"
    // waits for "stop".
    for (const char* go : {"go ponder wtime 1000 btime 1000", "go infinite"}) {
        engine_.send("position fen this is no position");
        engine_.send(go);
        expectNoAnswerBeforeReady(go);
        engine_.send("ponderhit");
        if (std::string_view(go).find("infinite") != std::string_view::npos) {
            expectNoAnswerBeforeReady("ponderhit during go infinite");
            engine_.send("stop");
        }
        const std::vector<std::string> answer = engine_.readUntil("bestmove");
        ASSERT_FALSE(answer.empty()) << go;
        EXPECT_EQ(answer.back(), "bestmove 0000") << go;
        engine_.send("ponderhit");
        expectNoAnswerBeforeReady("ponderhit after an unreadable position");
    }

    engine_.send(OPENING);
    engine_.send("go depth 2");
    expectLegalBestMove(OPENING);
    engine_.send("ponderhit");
    expectNoAnswerBeforeReady("ponderhit after a finished search");
    engine_.send("stop");
    EXPECT_EQ(engine_.readLine(), "readyok");

    // A search of one ply ends by itself almost at once and, pondering, waits with its answer; the
    // next "go" sends it (or stops the search, if it is still running) before it starts.
    engine_.send(OPENING);
    engine_.send("go ponder depth 1");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    engine_.send("go depth 1");
    expectLegalBestMove(OPENING);
    expectLegalBestMove(OPENING);
    expectNoAnswerBeforeReady("two searches answered");
}

// "ponderhit" belongs to ponder searches: during any other search it must not send a result of its
// own, which would be no move at all.
TEST_P(Searching, PonderHitDuringAnOrdinarySearchIsIgnored) {
    engine_.send(OPENING);
    engine_.send("go infinite");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    engine_.send("ponderhit");
    engine_.send("stop");
    expectLegalBestMove(OPENING);
    expectNoAnswerBeforeReady("after the stop");
}

// When the interface goes away, a search with a limit of its own still answers before the program
// ends; a search without one is stopped and answers too.
TEST_P(Searching, EndOfInputLetsTheSearchAnswer) {
    for (const char* go : {"go depth 5", "go infinite"}) {
        SCOPED_TRACE(go);
        EngineProcess engine(directory_.path());
        engine.send("setoption name Number Of Threads value " + std::to_string(GetParam()));
        engine.send(OPENING);
        engine.send(go);
        engine.closeInput();
        const std::vector<std::string> lines = engine.readToEnd();
        ASSERT_FALSE(lines.empty()) << go;
        EXPECT_TRUE(isLegalAfter(OPENING, lines.back())) << go << ": " << lines.back();
        expectCleanQuit(engine);
    }
}

// A new table, or new tablebase memory, is only set up once the running search has stopped and every
// thread has ended; a timed search answers first, and a search without end keeps its answer for
// "stop", as it would had it ended by itself.
TEST_P(Searching, OptionsThatTouchSearchMemoryStopTheSearchFirst) {
    for (const char* option : {"setoption name Hash value 32", "setoption name NalimovCache value 8",
                               "setoption name NalimovPath value ."}) {
        engine_.send(OPENING);
        engine_.send("go wtime 100000 btime 100000");
        engine_.send("isready");
        ASSERT_FALSE(engine_.readUntil("readyok").empty()) << option;
        engine_.send(option);
        expectLegalBestMove(OPENING);
        engine_.send(OPENING);
        engine_.send("go infinite");
        engine_.send(option);
        expectNoAnswerBeforeReady(option);
        engine_.send("stop");
        expectLegalBestMove(OPENING);
        engine_.send(OPENING);
        engine_.send("go depth 3");
        expectLegalBestMove(OPENING);
    }
}

// Every option an interface can send arrives while the threads search; the number options are read
// by the running search, so this is the case the race detector must see clean, and the thread count
// waits for the next search. The options that replace search memory stop the search first, which
// then answers at "stop".
TEST_P(Searching, EveryOptionDuringASearch) {
    engine_.send(OPENING);
    engine_.send("go infinite");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    for (const char* option :
         {"Value Pawn Opening value 90", "Value Pawn Endgame value 100", "Value Knight Opening value 360",
          "Value Knight Endgame value 360", "Value Bishop Opening value 330",
          "Value Bishop Endgame value 360", "Value Rook Opening value 530", "Value Rook Endgame value 570",
          "Value Queen Opening value 1080", "Value Queen Endgame value 1130",
          "Value Bishop pair Opening value 46", "Value Bishop pair Endgame value 73",
          "Threat Limit value 600", "Threat Limit value 1", "Ponder value false",
          "Number Of Threads value 2"}) {
        engine_.send(std::string("setoption name ") + option);
    }
    expectNoAnswerBeforeReady("the number options stop nothing");
    engine_.send("setoption name NalimovCache value 8");
    engine_.send("stop");
    expectLegalBestMove(OPENING);
    for (const char* option : {"Hash value 8", "NalimovPath value ."}) {
        engine_.send(OPENING);
        engine_.send("go infinite");
        engine_.send("isready");
        ASSERT_FALSE(engine_.readUntil("readyok").empty()) << option;
        engine_.send(std::string("setoption name ") + option);
        engine_.send("stop");
        expectLegalBestMove(OPENING);
    }
}

// "quit" during a search ends the program cleanly once the search has stopped.
TEST_P(Searching, QuitDuringASearchEndsCleanly) {
    engine_.send(OPENING);
    engine_.send("go infinite");
    engine_.send("isready");
    ASSERT_FALSE(engine_.readUntil("readyok").empty());
    // The fixture's end requires the clean exit.
    engine_.send("quit");
}

// A whole game in one "position" line: the engine answers with a move that is legal in the position
// an independent engine reached with the same moves.
TEST(SearchingAfterAGame, AnswersInTheGamesFinalPosition) {
    std::ifstream file(std::string(VELMORANT_TEST_DATA) + "/uci_game.txt");
    std::string moves;
    std::string fen;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("#")) continue;
        (moves.empty() ? moves : fen) = line;
    }
    ASSERT_FALSE(fen.empty());
    ScratchDirectory directory;
    EngineProcess engine(directory.path());
    engine.send("position startpos moves " + moves);
    engine.send("go depth 3");
    const std::vector<std::string> lines = engine.readUntil("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(isLegalAfter("position fen " + fen, lines.back())) << lines.back();
    expectCleanQuit(engine);
}

// Eight threads on two cores, as a small machine runs them, in positions where one ply of captures
// takes hundreds of millions of nodes: each thread's first iteration lasts seconds.
constexpr const char* NINE_QUEENS = "position fen 1q4k1/qqqqqqqq/8/8/8/8/QQQQQQQQ/1Q4K1 w - - 0 1";
constexpr const char* TEN_ROOKS = "position fen rr4k1/rrrrrrrr/8/8/8/8/RRRRRRRR/RR4K1 w - - 0 1";
constexpr int FEW_CORES = 2;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UNDER_SANITIZERS = true;
#elif defined(__has_feature)
constexpr bool UNDER_SANITIZERS = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool UNDER_SANITIZERS = false;
#endif
// What "within moments" allows on a busy machine, where waiting for a first iteration takes half a
// minute and more. Under the sanitizers, or on a processor emulated for a 32-bit build, even the
// first root move takes that long, so the tests that time these positions are left to the other
// builds. ./check names an emulated processor in VELMORANT_EMULATED_PROCESSOR.
constexpr std::chrono::milliseconds MOMENTS{10000};

bool isTooSlowForTheseTimes() {
    return UNDER_SANITIZERS || std::getenv("VELMORANT_EMULATED_PROCESSOR") != nullptr;
}

std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

void startEightThreads(EngineProcess& engine, const char* position) {
    engine.send("setoption name Number Of Threads value 8");
    engine.send(position);
}

// Once thread 0 has answered, nothing waits for a helper's first iteration, whose result is never
// the answer: "quit" ends the engine at once. The helpers' lag behind thread 0 varies from run to
// run (up to seconds before), so several runs are watched.
TEST(SearchEnd, QuitDoesNotWaitForHelpersOnceThreadZeroHasAnswered) {
    if (isTooSlowForTheseTimes())
        GTEST_SKIP() << "a first iteration of this position is too slow under the sanitizers or emulated";
    constexpr int ROUNDS = 3;
    constexpr std::chrono::milliseconds AT_ONCE{1000};
    ScratchDirectory directory;
    for (int round = 0; round < ROUNDS; ++round) {
        EngineProcess engine(directory.path(), {}, FEW_CORES);
        startEightThreads(engine, NINE_QUEENS);
        engine.send("go depth 1");
        ASSERT_FALSE(engine.readUntil("bestmove").empty());
        const auto quitSent = std::chrono::steady_clock::now();
        expectCleanQuit(engine);
        EXPECT_LT(since(quitSent), AT_ONCE) << "round " << round;
    }
}

// An option that replaces the memory the threads read ends them at once, and the command loop
// answers again; the answer of "go infinite" stays held for "stop".
TEST(SearchEnd, OptionThatReplacesSearchMemoryEndsTheThreadsAtOnce) {
    if (isTooSlowForTheseTimes())
        GTEST_SKIP() << "a root move of this position is too slow under the sanitizers or emulated";
    ScratchDirectory directory;
    EngineProcess engine(directory.path(), {}, FEW_CORES);
    startEightThreads(engine, TEN_ROOKS);
    engine.send("go infinite");
    engine.send("isready");
    ASSERT_FALSE(engine.readUntil("readyok").empty());
    const auto optionSent = std::chrono::steady_clock::now();
    engine.send("setoption name Hash value 32");
    engine.send("isready");
    const std::vector<std::string> untilReady = engine.readUntil("readyok");
    ASSERT_FALSE(untilReady.empty());
    EXPECT_LT(since(optionSent), MOMENTS);
    for (const std::string& line : untilReady)
        EXPECT_FALSE(line.starts_with("bestmove")) << line;
    engine.send("stop");
    expectLegalBestMove(engine, TEN_ROOKS);
    expectCleanQuit(engine);
}

INSTANTIATE_TEST_SUITE_P(Threads, Searching, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Threads";
                         });

}  // namespace
}  // namespace velmorant
