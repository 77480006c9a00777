#include "search/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacktests.h"
#include "common/options.h"
#include "search/hashtable.h"
#include "search/nodecommon.h"
#include "search/preparation.h"
#include "search/searchend.h"
#include "search/threads.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace velmorant {
namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A clock far beyond what the limit under test needs, so that a limit that fails shows as a wrong
// figure rather than as a search without end.
constexpr int64_t GUARD_TIME = 100000;

// What a reporting search told its callback, in order.
std::vector<int32_t> events;
int recordEvent(int32_t event, Variation*) {
    events.push_back(event);
    return 0;
}

// A Variation searched on the calling thread with its own tables, without time limit unless given.
struct SingleSearch {
    static inline Variation v;

    explicit SingleSearch(const char* fen, SearchLimits limits = {}) {
        EXPECT_EQ(setupVariationFromFen(v, fen), 0) << fen;
        // The last slot's tables; the thread tests below run with fewer threads or after this.
        attachSlotTables(v, MAXIMUM_SEARCH_THREADS - 1);
        v.targetTime = 0;
        v.maximumTime = 0;
        v.isPondering = 0;
        v.previousMoveValue = 0;
        resetSearchEnd(v);
        v.callback = recordEvent;
        events.clear();
        resetHashtable(*v.hashtable);
        searchLimits = limits;
    }
    ~SingleSearch() { searchLimits = {}; }
    int32_t run() { return searchBestMove(v, nullptr); }
};

Move moveOf(int32_t word) {
    return getMoveCode(static_cast<Move>(word));
}

TEST(Search, FindsShortMates) {
    struct Case {
        const char* fen;
        Move move;
        int value;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", makeMoveCode(A1, A8, NO_PIECE), MATE_SCORE - 1},
             {"k7/8/1K6/8/8/8/8/7R w - - 0 1", makeMoveCode(H1, H8, NO_PIECE), MATE_SCORE - 1},
             // Mate in two: the rook cuts the king off, the other rook mates.
             {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", NO_MOVE, MATE_SCORE - 3},
             // A mate ends the game before the fifty-move rule could: the mating move is the 101st
             // half move without capture or pawn move.
             {"4k3/8/4K3/8/8/8/8/7R w - - 100 80", makeMoveCode(H1, H8, NO_PIECE), MATE_SCORE - 1},
         }) {
        SingleSearch search(c.fen);
        const int32_t best = search.run();
        if (c.move != NO_MOVE) {
            EXPECT_EQ(moveOf(best), c.move) << c.fen;
        }
        EXPECT_TRUE(isLegalMove(search.v.startPosition, moveOf(best))) << c.fen;
        EXPECT_EQ(getMoveValue(static_cast<Move>(best)), c.value) << c.fen;
        // A mate within the searched depth ends the search at once.
        EXPECT_LE(search.v.iteration, MATE_SCORE - c.value + 1) << c.fen;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), SEARCH_EVENT_FINISHED);
    }
}

// Without a legal move there is nothing to search: the end is reported at once, with no move.
TEST(Search, NoLegalRootMoveEndsAtOnce) {
    for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"}) {
        SingleSearch search(fen);
        const int32_t best = search.run();
        EXPECT_EQ(moveOf(best), NO_MOVE) << fen;
        EXPECT_EQ(search.v.numberOfRootMoves, 0) << fen;
        EXPECT_EQ(events, std::vector<int32_t>{SEARCH_EVENT_FINISHED}) << fen;
        EXPECT_EQ(search.v.searchStatus, SearchStatus::ENDED) << fen;
    }
}

// A search stopped before its first root move was recorded still has a legal move to play.
TEST(Search, StopBeforeFirstRecordStillGivesAMove) {
    SingleSearch search(START_FEN);
    search.v.searchStatus = SearchStatus::STOPPING;
    const int32_t best = search.run();
    ASSERT_NE(moveOf(best), NO_MOVE);
    EXPECT_TRUE(isLegalMove(search.v.startPosition, moveOf(best)));
    EXPECT_EQ(search.v.iteration, 1);
}

TEST(Search, FixedDepthEndsAfterThatIteration) {
    for (int depth : {1, 3, 5}) {
        SingleSearch search(START_FEN, {depth, 0});
        search.v.maximumTime = search.v.targetTime = GUARD_TIME;
        const int32_t best = search.run();
        EXPECT_EQ(search.v.iteration, depth);
        EXPECT_TRUE(isLegalMove(search.v.startPosition, moveOf(best)));
    }
}

TEST(Search, FixedNodeCountEndsTheSearch) {
    constexpr uint64_t limit = 30000;
    // Every node returns at once after the stop: the count overshoots by a handful at most.
    constexpr uint64_t overshoot = 100;
    SingleSearch search(START_FEN, {0, limit});
    search.v.maximumTime = search.v.targetTime = GUARD_TIME;
    const int32_t best = search.run();
    EXPECT_TRUE(isLegalMove(search.v.startPosition, moveOf(best)));
    EXPECT_GT(search.v.iteration, 1);
    EXPECT_GE(search.v.nodeCount, limit);
    EXPECT_LT(search.v.nodeCount, limit + overshoot);
}

// On the principal variation a pawn that reaches its sixth rank or beyond is searched a ply deeper,
// and a promotion is such a pawn move: the queening reply is searched below the nominal depth.
TEST(Search, PromotionOnThePrincipalVariationIsExtended) {
    SingleSearch search("K7/8/8/8/8/8/4p3/6k1 w - - 0 1", {2, 0});
    search.run();
    ASSERT_GE(search.v.pv.length, 2);
    EXPECT_EQ(search.v.pv.moves[1], makeMoveCode(E2, E1, QUEEN));
    EXPECT_GT(search.v.pv.length, 2);
    EXPECT_EQ(search.v.selectiveDepth, 4);
}

// The same search twice from the same state gives the same tree: node counts are the signature.
TEST(Search, IsDeterministic) {
    uint64_t nodes[2];
    int32_t best[2];
    for (int i = 0; i < 2; ++i) {
        SingleSearch search("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", {6, 0});
        best[i] = search.run();
        nodes[i] = search.v.nodeCount;
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(best[0], best[1]);
    EXPECT_GT(nodes[0], 0u);
}

// Repetitions count only 4, 6, 8, ... plies back and not beyond the last capture or pawn move;
// positions before the root count too.
TEST(Search, DrawRules) {
    static Variation v;
    ASSERT_EQ(setupVariationFromFen(v, START_FEN), 0);
    const uint64_t key = v.position.hashValue;
    const int ply = 3;
    struct Case {
        int halfMoveClock;
        int pliesBack;
        bool draw;
    };
    for (const Case& c : std::initializer_list<Case>{
             {100, 0, false},
             {101, 0, true},
             {10, 2, false},
             {10, 4, true},
             {10, 8, true},
             {10, 12, false},  // older than the last irreversible move
             {12, 12, true},
             {20, 6, true},  // three plies before the root
         }) {
        std::fill(std::begin(v.keyHistory), std::end(v.keyHistory), ~key);
        v.position.halfMoveClock = c.halfMoveClock;
        if (c.pliesBack > 0) v.keyHistory[GAME_KEY_HISTORY + ply - c.pliesBack] = key;
        EXPECT_EQ(isDrawByRule(v, ply), c.draw) << c.halfMoveClock << ' ' << c.pliesBack;
    }
}

// Past the hundredth half move a position is a draw, unless its side to move is checkmated.
TEST(Search, FiftyMoveRuleGivesWayToMate) {
    static Variation v;
    struct Case {
        const char* fen;
        bool draw;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k2R/8/4K3/8/8/8/8/8 b - - 101 80", false},
             {"4k2R/8/3K4/8/8/8/8/8 b - - 101 80", true},  // in check, with f7 to go to
             {"4k3/8/4K3/8/8/8/8/7R b - - 101 80", true},
             {"7k/5Q2/6K1/8/8/8/8/8 b - - 101 80", true},  // stalemate is a draw either way
             {"4k2R/8/4K3/8/8/8/8/8 b - - 100 80", false},
         }) {
        ASSERT_EQ(setupVariationFromFen(v, c.fen), 0) << c.fen;
        std::fill(std::begin(v.keyHistory), std::end(v.keyHistory), ~v.position.hashValue);
        EXPECT_EQ(isDrawByRule(v, 1), c.draw) << c.fen;
    }
}

// With the king-and-pawn table registered, the search scores the ending from it: a won ending as a
// mate at the table's distance from the probed node, a drawn one as a draw.
TEST(Search, TablebaseScoresTheEnding) {
    ASSERT_EQ(initTablebases(VELMORANT_TEST_DATA), 0);
    struct Case {
        const char* fen;
        bool won;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"8/8/5k2/8/5K2/8/1P6/8 w - - 0 1", true},
             {"K7/8/P7/8/8/1k6/8/8 w - - 0 1", true},
             {"8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", false},
         }) {
        SingleSearch search(c.fen, {4, 0});
        const int32_t best = search.run();
        EXPECT_TRUE(isLegalMove(search.v.startPosition, moveOf(best))) << c.fen;
        EXPECT_GT(search.v.tbHits, 0u) << c.fen;
        const int value = getMoveValue(static_cast<Move>(best));
        if (c.won) {
            EXPECT_GE(value, MATE_BOUND) << c.fen;
        } else {
            EXPECT_EQ(value, 0) << c.fen;
        }
    }
    // Registering nothing leaves the search without tables again.
    EXPECT_LT(initTablebases(""), 0);
    EXPECT_FALSE(tablebasesAvailable.load());
}

// Eight threads over the shared table: every thread ends, the task holds a legal move and a total.
TEST(SearchThreads, EightThreadsSearchToADepthAndAllEnd) {
    static Variation root;
    ASSERT_EQ(setupVariationFromFen(root, START_FEN), 0);
    root.targetTime = 0;
    root.maximumTime = 0;
    root.isPondering = 0;
    root.callback = nullptr;
    static SearchTask task;
    task.type = TASK_BEST_MOVE;
    task.variation = &root;
    const int32_t savedThreads = numberOfThreads;
    numberOfThreads = MAXIMUM_SEARCH_THREADS;
    startSearchThreads(task, {5, 0});
    waitForSearchThreads();
    numberOfThreads = savedThreads;
    EXPECT_TRUE(isLegalMove(root.position, moveOf(task.bestMove)));
    EXPECT_GT(task.totalNodes.load(), 0u);
    for (const Variation& v : threadVariations)
        EXPECT_EQ(v.searchStatus, SearchStatus::FINISHED);
}

// "stop" during an endless search: the threads end once they have a move.
TEST(SearchThreads, TerminationEndsAnInfiniteSearch) {
    static Variation root;
    ASSERT_EQ(setupVariationFromFen(root, START_FEN), 0);
    root.targetTime = 0;
    root.maximumTime = 0;
    root.isPondering = 0;
    root.callback = nullptr;
    static SearchTask task;
    task.type = TASK_BEST_MOVE;
    task.variation = &root;
    const int32_t savedThreads = numberOfThreads;
    numberOfThreads = 2;
    startSearchThreads(task);
    requestSearchEnd(SearchRequest::STOP);
    waitForSearchThreads();
    numberOfThreads = savedThreads;
    EXPECT_TRUE(isLegalMove(root.position, moveOf(task.bestMove)));
}

}  // namespace
}  // namespace velmorant
