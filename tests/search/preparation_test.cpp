/*
 * Sets up a variation from FEN text, prepares it for a search and compares the result with fixed
 * expectations. The preparation tests first put odd values into the fields, so a reset that does
 * nothing shows up as a failure. The last test reads the reduction and move count tables directly
 * and needs no variation.
 */
#include "search/preparation.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "search/hashtable.h"
#include "search/reductions.h"

namespace velmorant {
namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Differs from the start position in side to move, castling rights and both counters, so a field
// that is dropped on reading shows in the text written back.
constexpr const char* OTHER_FEN = "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40";

TEST(Preparation, PreparedVariationStartsClean) {
    static Variation v;
    ASSERT_EQ(setupVariationFromFen(v, START_FEN), 0);
    v.nodeCount = 12345;
    v.hashtable = &sharedHashtable;
    v.drawValue[WHITE] = 7;
    v.drawValue[BLACK] = -7;
    // Only slots 0 and 3 are spoiled, but every slot of the first 64 plies is checked afterwards.
    for (PlyRecord& record : v.plyRecords)
        record.killers[0] = record.killers[3] = 77;
    prepareVariation(v);
    EXPECT_EQ(v.nodeCount, 0u);
    EXPECT_EQ(v.hashtable, &defaultHashtable);
    EXPECT_EQ(v.drawValue[WHITE], 0);
    EXPECT_EQ(v.drawValue[BLACK], 0);
    for (int ply = 0; ply < 64; ++ply) {
        for (int32_t killer : v.plyRecords[ply].killers)
            EXPECT_EQ(killer, static_cast<int32_t>(NO_MOVE)) << ply;
    }
}

TEST(Preparation, FenSetsBothPositions) {
    static Variation v;
    v.ply = 5;
    ASSERT_EQ(setupVariationFromFen(v, OTHER_FEN), 0);
    EXPECT_EQ(v.ply, 0);
    EXPECT_EQ(writeFen(v.position), OTHER_FEN);
    EXPECT_EQ(writeFen(v.startPosition), OTHER_FEN);
    // The written FEN does not show the hash, so it is compared on its own; nonzero rules out two
    // keys that were both left unset.
    EXPECT_EQ(v.position.hashValue, v.startPosition.hashValue);
    EXPECT_NE(v.position.hashValue, 0u);
}

// A text that cannot be read must not leave a half-read board to be searched.
TEST(Preparation, UnreadableFenLeavesTheVariationAlone) {
    static Variation v;
    ASSERT_EQ(setupVariationFromFen(v, START_FEN), 0);
    // A successful setup puts ply back to 0, so a surviving 3 shows that the failed call returned
    // without touching it.
    v.ply = 3;
    // In order: empty text, seven ranks instead of eight, no white king, and only four ranks.
    for (const char* text :
         {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1", "8/8/8/8 w - - 0 1"}) {
        EXPECT_LT(setupVariationFromFen(v, text), 0) << text;
        EXPECT_EQ(v.ply, 3) << text;
        EXPECT_EQ(writeFen(v.position), START_FEN) << text;
        EXPECT_EQ(writeFen(v.startPosition), START_FEN) << text;
    }
}

TEST(Reductions, TablesFollowTheLogarithmicRule) {
    struct Case {
        int plies;
        int pv[11];
        int nonPv[11];
    };
    // Move numbers that the entries of each row stand for: in the row for 8 plies, index 4 is move
    // 5, reduced by 2 in the PV table and 3 in the other. No entry is 1; reductions go from 0
    // straight to 2.
    const int columns[11] = {1, 2, 3, 4, 5, 6, 8, 10, 16, 32, 63};
    for (const Case& c : std::initializer_list<Case>{
             {2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2}},
             {3, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2}, {0, 0, 0, 2, 2, 2, 2, 2, 3, 3, 4}},
             {4, {0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2}, {0, 0, 2, 2, 2, 2, 2, 3, 3, 4, 4}},
             {8, {0, 0, 0, 0, 2, 2, 2, 2, 2, 3, 3}, {0, 0, 2, 2, 3, 3, 3, 4, 4, 5, 6}},
             {16, {0, 0, 2, 2, 2, 2, 2, 3, 3, 4, 4}, {0, 2, 3, 3, 3, 4, 4, 5, 6, 7, 8}},
             {63, {0, 0, 2, 2, 3, 3, 3, 4, 4, 5, 6}, {0, 2, 4, 4, 5, 5, 6, 7, 8, 10, 12}},
         }) {
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(pvReductions[c.plies][columns[i]], c.pv[i]) << c.plies << ' ' << columns[i];
            EXPECT_EQ(nonPvReductions[c.plies][columns[i]], c.nonPv[i]) << c.plies << ' ' << columns[i];
        }
        // Index 0 has no logarithm, so both edges must hold a plain 0.
        EXPECT_EQ(pvReductions[c.plies][0], 0);
        EXPECT_EQ(pvReductions[0][c.plies], 0);
    }
    // Each limit is 3 plus a power of two, such as 19 = 3 + 16 at depth 11.
    const int limits[MOVE_COUNT_LIMIT_SIZE] = {4,   4,   4,   5,   5,   5,    7,    7,    11,   11,  11,
                                               19,  19,  19,  35,  35,  67,   67,   67,   131,  131, 131,
                                               259, 259, 515, 515, 515, 1027, 1027, 1027, 2051, 2051};
    for (int depth = 0; depth < MOVE_COUNT_LIMIT_SIZE; ++depth)
        EXPECT_EQ(moveCountLimits[depth], limits[depth]);
}

}  // namespace
}  // namespace velmorant
