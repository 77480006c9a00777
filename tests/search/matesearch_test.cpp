/*
 * Runs the mate search on small endgame positions and checks what it leaves in its result list.
 * Most tests construct one fixture, whose constructor does the whole search, and then only read
 * the static variation and list. A move stands in the list once for each iteration that proved it,
 * so the tests count moves by their code instead of comparing lists. The escape test calls the
 * check evasion test directly, and the last test sends a mate task through the search threads.
 */
#include "search/matesearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "board/attacktests.h"
#include "board/fen.h"
#include "common/options.h"
#include "search/hashtable.h"
#include "search/preparation.h"
#include "search/search.h"
#include "search/searchend.h"
#include "search/threads.h"

namespace velmorant {
namespace {

// Both members are static, so only the latest search can be read: constructing another MateSearch
// overwrites the results of the one before.
struct MateSearch {
    static inline Variation v;
    static inline MovePicker list;

    MateSearch(const char* fen, int mateDepth) {
        EXPECT_EQ(setupVariationFromFen(v, fen), 0) << fen;
        attachSlotTables(v, MAXIMUM_SEARCH_THREADS - 1);
        v.callback = nullptr;
        // The variation is reused from test to test, so the end state of an earlier search is
        // cleared before this one starts.
        resetSearchEnd(v);
        runMateSearch(v, list, mateDepth);
    }
    // How often each move stands in the result list.
    std::map<Move, int> counts() const {
        // Keyed by the code without the value, so a move listed with two different mate scores
        // still adds up under one key.
        std::map<Move, int> result;
        for (int i = 0; i < list.moveCount; ++i)
            ++result[getMoveCode(list.moves[i])];
        return result;
    }
};

// A longer mate than the ply records can hold is searched only as far as they reach.
TEST(MateSearch, LongMateRequestIsCappedAtThePlyRecords) {
    MateSearch search("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 40);  // mated already: every iteration is quick
    EXPECT_EQ(search.list.moveCount, 0);
    // Iterations count plies: a mate in n moves ends on ply 2n - 1, so 40 moves would ask for 79.
    EXPECT_EQ(search.v.iteration, 2 * LONGEST_MATE - 1);
    EXPECT_LT(search.v.iteration, PLY_RECORD_COUNT);
}

TEST(MateSearch, MateInOneListsEachMatingMoveOnce) {
    // The king on b6 covers a7 and b7, and a rook on the eighth rank covers b8, so either rook
    // mates.
    MateSearch search("k7/8/1K6/8/8/8/8/6RR w - - 0 1", 1);
    EXPECT_EQ(search.counts(),
              (std::map<Move, int>{{makeMoveCode(G1, G8, 0), 1}, {makeMoveCode(H1, H8, 0), 1}}));
    for (int i = 0; i < search.list.moveCount; ++i)
        EXPECT_EQ(getMoveValue(search.list.moves[i]), MATE_SCORE - 1);
}

// A mate in two is found again in every longer iteration, and never as a mate in one; the third
// iteration adds the mates in three.
TEST(MateSearch, MatesStandOncePerIterationLongEnoughForThem) {
    MateSearch search("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 3);
    std::map<Move, int> best;
    for (int i = 0; i < search.list.moveCount; ++i) {
        const Move move = getMoveCode(search.list.moves[i]);
        // A new key starts at 0, below the mate scores expected here, so the first value found
        // replaces it.
        best[move] = std::max(best[move], getMoveValue(search.list.moves[i]));
        EXPECT_TRUE(isLegalMove(search.v.startPosition, move)) << move;
    }
    const std::map<Move, int> counts = search.counts();
    ASSERT_TRUE(best.count(makeMoveCode(A2, A7, 0)));
    for (const auto& [move, value] : best) {
        // Mate on the third ply: found in the iterations of 3 and 5 plies, hence two entries. A
        // score of MATE_SCORE - 5 fits only the last iteration.
        if (value == MATE_SCORE - 3) {
            EXPECT_EQ(counts.at(move), 2) << move;
        } else {
            EXPECT_EQ(value, MATE_SCORE - 5) << move;
            EXPECT_EQ(counts.at(move), 1) << move;
        }
    }
}

TEST(MateSearch, NoMateAndNoMoveLeaveTheListEmpty) {
    // Checkmate, stalemate and bare kings: the first two leave no legal move, the third has moves
    // but no mate.
    for (const char* fen : {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
                            "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        MateSearch search(fen, 2);
        EXPECT_EQ(search.list.moveCount, 0) << fen;
    }
}

TEST(MateSearch, CheckEscapes) {
    struct Case {
        const char* fen;
        bool escape;
        const char* what;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4R2k/7p/5n1P/8/8/2B5/8/1K6 b - - 0 1", false, "only the pinned knight could take the rook"},
             {"4R2k/7p/5n1P/8/8/8/8/1K6 b - - 0 1", true, "the knight takes the rook"},
             {"4R2k/7p/7P/8/8/8/8/1K6 b - - 0 1", false, "back-rank mate"},
             {"4R2k/6pp/8/8/8/8/8/1K6 b - - 0 1", false, "back-rank mate behind its own pawns"},
             {"4R2k/6p1/8/8/8/8/8/1K6 b - - 0 1", true, "the king steps to h7"},
             {"4R2k/6pp/8/8/8/8/5r2/1K6 b - - 0 1", true, "the rook interposes on f8"},
             {"4R1nk/6pp/8/8/8/8/8/1K6 b - - 0 1", true, "the knight is in the way already: no check"},
         }) {
        Position position{};
        ASSERT_EQ(readFen(c.fen, position), 0) << c.fen;
        initializePosition(position);
        // Only a king in check is put to the escape test; a row without check must be marked as an
        // escape.
        if (isActiveKingSafe(position)) {
            EXPECT_TRUE(c.escape) << c.what;
            continue;
        }
        EXPECT_EQ(hasCheckEscape(position), c.escape) << c.what;
    }
}

// With several threads one of them fills the task's list; all of them end. (In the thread tests'
// suite, which also runs under the race detector.)
TEST(SearchThreads, MateSearchLeavesOneResultList) {
    static Variation root;
    ASSERT_EQ(setupVariationFromFen(root, "k7/8/1K6/8/8/8/8/6RR w - - 0 1"), 0);
    root.callback = nullptr;
    static SearchTask task;
    task.type = TASK_MATE;
    task.mateDepth = 1;
    task.variation = &root;
    const int32_t savedThreads = numberOfThreads;
    numberOfThreads = MAXIMUM_SEARCH_THREADS;
    startSearchThreads(task);
    waitForSearchThreads();
    // Restored only after the wait, so the running threads keep the count they were started with
    // and later tests get theirs back.
    numberOfThreads = savedThreads;
    std::map<Move, int> counts;
    for (int i = 0; i < task.mateResults.moveCount; ++i)
        ++counts[getMoveCode(task.mateResults.moves[i])];
    // If a second thread had added its results too, the counts would be 2.
    EXPECT_EQ(counts, (std::map<Move, int>{{makeMoveCode(G1, G8, 0), 1}, {makeMoveCode(H1, H8, 0), 1}}));
    for (const Variation& v : threadVariations)
        EXPECT_EQ(v.searchStatus, SearchStatus::FINISHED);
}

}  // namespace
}  // namespace velmorant
