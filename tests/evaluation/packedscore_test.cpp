#include "board/packedscore.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "evaluation/evaluate.h"
#include "support/positions.h"

namespace velmorant {
namespace {

// Both halves survive packing, adding, subtracting and scaling; a negative opening half borrows from
// the upper half, which reading the endgame half must undo.
TEST(PackedScore, BothHalvesSurviveArithmetic) {
    struct Case {
        int opening1, endgame1, opening2, endgame2, factor;
    };
    for (const Case& c : std::initializer_list<Case>{
             {15, 25, 3, -4, 2},
             {-20, -10, 20, 10, -3},
             {-1, 0, 0, -1, 7},
             {0, -1, -1, 0, -1},
             {-88, -112, -329, 352, 5},
             {9000, -9000, -1000, 1000, 3},
             {-32768, 32767, 0, 0, 1},
         }) {
        const PackedScore a = makeScore(c.opening1, c.endgame1);
        const PackedScore b = makeScore(c.opening2, c.endgame2);
        EXPECT_EQ(getOpeningValue(a), c.opening1);
        EXPECT_EQ(getEndgameValue(a), c.endgame1);
        EXPECT_EQ(getOpeningValue(a + b), c.opening1 + c.opening2);
        EXPECT_EQ(getEndgameValue(a + b), c.endgame1 + c.endgame2);
        EXPECT_EQ(getOpeningValue(a - b), c.opening1 - c.opening2);
        EXPECT_EQ(getEndgameValue(a - b), c.endgame1 - c.endgame2);
        EXPECT_EQ(getOpeningValue(c.factor * b), c.factor * c.opening2);
        EXPECT_EQ(getEndgameValue(c.factor * b), c.factor * c.endgame2);
    }
}

// A plain integer added to a pair moves the opening half only; times (1, 1) it moves both.
TEST(PackedScore, PlainIntegersMoveTheOpeningHalf) {
    const PackedScore score = makeScore(10, 20);
    EXPECT_EQ(getOpeningValue(score - 30), -20);
    EXPECT_EQ(getEndgameValue(score - 30), 20);
    EXPECT_EQ(getOpeningValue(score - 30 * makeScore(1, 1)), -20);
    EXPECT_EQ(getEndgameValue(score - 30 * makeScore(1, 1)), -10);
}

// Phase 0 counts the opening half, 256 the endgame half; a scale below 16 shrinks the endgame half to
// nothing and the opening half to a quarter; every division truncates toward zero.
TEST(PhaseBlend, WeighsTheHalvesByPhaseAndScale) {
    struct Case {
        int opening, endgame, phase, scale, expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {20, 10, 0, 16, 20},
             {-20, -10, 0, 16, -20},
             {20, 10, 256, 16, 10},
             {100, 200, 128, 16, 150},
             {100, 200, 256, 0, 0},
             {100, 200, 128, 0, 12},
             {-100, -200, 128, 0, -12},
             {-7, -3, 100, 8, -3},
             {1000, -1000, 171, 4, -21},
         }) {
        EXPECT_EQ(blendPhase(c.opening, c.endgame, c.phase, c.scale), c.expected)
            << c.opening << ',' << c.endgame << " phase " << c.phase << " scale " << c.scale;
    }
}

// With two queens on the board nobody is scaled, so the position's phase alone weighs the halves.
TEST(PhaseBlend, UsesThePositionsPhase) {
    const Position position = testing::positionFromFen("3qk3/3q4/8/8/8/8/3Q4/3QK3 w - - 0 1");
    ASSERT_EQ(position.gamePhase, 85);
    EXPECT_EQ(getScaledPhaseValue(makeScore(30, -50), position), 3);
    EXPECT_EQ(getScaledPhaseValue(makeScore(-30, 50), position), -3);
}

}  // namespace
}  // namespace velmorant
