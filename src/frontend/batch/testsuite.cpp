/*
 * Plays through a PGN file as a set of chess problems, where a game's first move and the
 * variations that replace it are the accepted answers. For each game the position and answers are
 * copied into one shared variation and task, the search threads run to their end, and the task's
 * results are compared with the answers. A mark in the White tag selects a mate search instead of
 * a timed one. While a search runs, its events come back through a callback that logs progress
 * from White's point of view.
 */
#include "frontend/batch/testsuite.h"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <string_view>

#include "common/clock.h"
#include "common/commandline.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/text.h"
#include "evaluation/context.h"
#include "evaluation/evaluate.h"
#include "frontend/boardreports.h"
#include "frontend/games/game.h"
#include "frontend/games/pgnfile.h"
#include "frontend/games/pgntext.h"
#include "search/picker.h"
#include "search/preparation.h"
#include "search/search.h"
#include "search/threads.h"

namespace velmorant {

namespace {

constexpr std::string_view MATE_PROBLEM_MARK = "[#";
// The mate search of a mate in n goes 2n - 1 plies deep; its ply records hold no more than this.
constexpr int LONGEST_MATE_PROBLEM = MAX_PLY / 2;
// Black's score turned to White's view keeps a mate's distance: a score above this is a mate.
constexpr int WHITE_VIEW_MATE_LIMIT = 20000;
constexpr int64_t MS_PER_SECOND = 1000;
// A search must take longer than this for its speed to be logged; at exactly 1000 ms no speed line
// appears.
constexpr int64_t KNPS_REPORT_MS = 1000;

// The mate depth of a White tag such as "Kasparov [#3]"; 0 for a game that is no mate problem.
bool readMateProblem(const std::string& white, int& depth) {
    // The mark may stand anywhere in the tag. With no digit after it the game still counts as a
    // mate problem, of depth 0.
    const size_t mark = white.find(MATE_PROBLEM_MARK);
    if (mark == std::string::npos) return false;
    depth = 0;
    for (size_t at = mark + MATE_PROBLEM_MARK.size();
         at < white.size() && white[at] >= '0' && white[at] <= '9'; ++at) {
        // Capping after each digit, not once at the end, keeps a long row of digits from
        // overflowing the int. "[#12]" gives 1, then 12, and the bracket ends the loop.
        depth = std::min(10 * depth + (white[at] - '0'), LONGEST_MATE_PROBLEM);
    }
    return true;
}

// The game's first move and the first moves of the variations that replace it.
void collectSolutions(const MoveNode& first, MovePicker& solutions) {
    // The list belongs to a task reused from game to game, so the previous game's answers are
    // dropped first. Alternatives beyond the list's capacity are left out.
    solutions.moveCount = 0;
    for (const MoveNode* node = &first; node && solutions.moveCount < MOVE_LIST_CAPACITY;
         node = node->alternative.get()) {
        solutions.moves[solutions.moveCount++] = getNodeMove(*node);
    }
}

// The position the solutions were read in is the test position, so it is the one searched.
void setUpTestPosition(Variation& variation, const Position& position) {
    setVariationPosition(variation, position);
    prepareVariation(variation);
}

}  // namespace

// Returns -1 when the file cannot be opened and 0 otherwise, however many positions stay unsolved.
int runTestSuite(const char* fileName) {
    PgnFile pgn;
    if (openPgnFile(pgn, fileName) != 0) {
        printError("### Test suite file %s. ###\n", describeOpenFailure(pgn).c_str());
        return -1;
    }
    const int64_t gameCount = pgn.gameCount;
    logMessage("\nProcessing file '%s' [%" PRId64 " game(s)]\n", fileName, gameCount);

    auto variation = std::make_unique<Variation>();
    variation->targetTime = TEST_POSITION_TIME_MS;
    variation->maximumTime = TEST_POSITION_TIME_MS;
    variation->isPondering = 0;
    variation->previousMoveValue = 0;
    auto task = std::make_unique<SearchTask>();
    // The task borrows the variation without owning it; the variation is declared earlier and so
    // outlives the task.
    task->variation = variation.get();
    int solved = 0;
    uint64_t totalNodes = 0;
    TextBuffer notSolved;

    for (int64_t n = 1; n <= gameCount; ++n) {
        // A game that cannot be loaded has been told already.
        const std::unique_ptr<Game> game = loadGame(pgn, n);
        if (!game) continue;
        // Without a move there is neither a position to show nor a solution to look for.
        if (!game->firstNode) {
            printError("### Skipped %s: it has no move to solve. ###\n", describeGame(pgn, n, *game).c_str());
            continue;
        }
        const MoveNode& first = *game->firstNode;
        logMessage("\n%" PRId64 " (%" PRId64 "): %s-%s\n", n, gameCount, game->tags[TAG_WHITE].c_str(),
                   game->tags[TAG_BLACK].c_str());
        logBoard(first.position);
        collectSolutions(first, task->solutions);
        setUpTestPosition(*variation, first.position);
        newGameFlag = true;
        variation->callback = onTestSearchEvent;

        int mateDepth = 0;
        if (readMateProblem(game->tags[TAG_WHITE], mateDepth)) {
            task->type = TASK_TEST_MATE;
            task->mateDepth = mateDepth;
            if (isMateProblemSolved(*task)) ++solved;
            totalNodes += task->totalNodes;
        } else {
            task->type = TASK_TEST_POSITION;
            task->mateDepth = 0;
            // In debug mode the position is evaluated without a search, so it adds neither to the
            // solved count, nor to the unsolved list, nor to the nodes.
            if (commandLine.debug) {
                evaluateTestPosition(*task);
            } else {
                if (isSolvedBySearch(*task)) {
                    ++solved;
                } else {
                    appendFormatted(notSolved, "%" PRId64 " ", n);
                }
                totalNodes += task->totalNodes;
            }
        }
    }

    // The total is the number of games in the file, so games that were skipped or could not be
    // loaded are part of it.
    logMessage("\nTestsuite '%s': %d/%" PRId64 " solved, %s nodes\n", fileName, solved, gameCount,
               formatWithThousands(totalNodes).c_str());
    logMessage("Not solved: %s\n", notSolved.text.c_str());
    closePgnFile(pgn);
    return 0;
}

// Returns once the threads have finished, so callers read the task's best move, mate results and
// node total after the search is over.
void runSearchAndWait(SearchTask& task) {
    startSearchThreads(task);
    waitForSearchThreads();
}

// Any one of the accepted answers is enough.
bool isSolvedBySearch(SearchTask& task) {
    runSearchAndWait(task);
    return isMoveInList(task.solutions, static_cast<Move>(task.bestMove.load()));
}

bool isMateProblemSolved(SearchTask& task) {
    runSearchAndWait(task);
    // Stricter than the timed test: the search must find as many mating moves as there are
    // answers, and each answer must be among them, in any order. Two mates found against one
    // answer fail here.
    if (task.mateResults.moveCount != task.solutions.moveCount) return false;
    for (int i = 0; i < task.solutions.moveCount; ++i) {
        if (!isMoveInList(task.mateResults, task.solutions.moves[i])) return false;
    }
    return true;
}

int evaluateTestPosition(SearchTask& task) {
    Variation& variation = *task.variation;
    // No search runs meanwhile, so the caches of the first search thread are free.
    attachSlotTables(variation, 0);
    prepareVariation(variation);
    EvaluationContext context{};
    evaluatePosition(variation.position, context, variation.pawnHash, variation.kingSafetyHash);
    return 1;
}

// Runs during a search as the variation's callback; events without a case are ignored, and the
// result is 0 for each.
int onTestSearchEvent(int32_t event, Variation* variation) {
    switch (event) {
        case SEARCH_EVENT_FINISHED: {
            const int64_t cpuMs = variation->finishCpuTime - variation->startCpuTime;
            const uint64_t nodes = sumNodeCounts();
            logMessage("%" PRIu64 " nodes in %" PRId64 " msec\n", nodes, cpuMs);
            // Nodes per millisecond equal thousands of nodes per second: 5,000,000 nodes in 2,500
            // ms give 2000. The threshold also rules out a division by zero.
            if (cpuMs > KNPS_REPORT_MS)
                logMessage("%" PRIu64 " knps\n", nodes / static_cast<uint64_t>(cpuMs));
            break;
        }
        // Both events log the same line. The colour comes from the start position, the side the
        // search was started for.
        case SEARCH_EVENT_DEPTH:
        case SEARCH_EVENT_NEW_PV:
            logSearchProgress(variation->iteration, getTimestampMs() - variation->startTime,
                              formatPvSan(*variation), variation->pv.value, variation->nodeCount,
                              variation->startPosition.activeColor);
            break;
        default:
            break;
    }
    return 0;
}

void logSearchProgress(int iteration, int64_t elapsedMs, const std::string& pvText, int score, uint64_t nodes,
                       Color sideToMove) {
    // With Black to move, 120 becomes -120, while 20001, above the limit, becomes -20000.
    if (sideToMove == BLACK) score = score <= WHITE_VIEW_MATE_LIMIT ? -score : 1 - score;
    logMessage("%d: %s %s (%s) %s\n", iteration, formatElapsedTime(elapsedMs / MS_PER_SECOND).c_str(),
               pvText.c_str(), formatScorePawns(score).c_str(), formatWithThousands(nodes).c_str());
}

// The line is turned into a temporary game so that the PGN move writer can format it; the blanks
// around its text are then trimmed to fit the log line.
std::string formatPvSan(const Variation& variation) {
    Game game;
    makeGameFromVariation(variation, game);
    std::string text = formatMoveText(game.firstNode.get(), "");
    trimWhitespace(text);
    return text;
}

}  // namespace velmorant
