#include "evaluation/pawns.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "board/packedscore.h"
#include "support/positions.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

EvaluationContext analyse(const char* fen) {
    const Position position = positionFromFen(fen);
    EvaluationContext context{};
    analysePawnStructure(position, context);
    evaluatePawns(position, context);
    return context;
}

Bitboard squares(std::initializer_list<Square> list) {
    Bitboard set = 0;
    for (Square square : list) {
        set |= Bitboard{1} << square;
    }
    return set;
}

// The pawn score of a structure from White's point of view, opening and endgame.
TEST(PawnStructure, Scores) {
    struct Case {
        const char* fen;
        int opening, endgame;
    };
    for (const Case& c : std::initializer_list<Case>{
             // Both sides' connected pawns cancel; nothing else applies.
             {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
             // An isolated a-pawn on an open file, and then with an enemy pawn ahead of it (itself
             // isolated, not open); the c-pawn is isolated and open.
             {"4k3/8/8/8/8/8/P1P5/4K3 w - - 0 1", -13 - 21, -14 - 16},
             {"4k3/8/8/p7/8/8/P1P5/4K3 w - - 0 1", -9 - 21 + 9, -9 - 16 + 9},
             // Doubled e-pawns: the rear one is doubled and never open; both are isolated.
             {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", -8 - 14 - 21, -15 - 11 - 16},
             // Connected pawns side by side and defending each other.
             {"4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", 12, 0},
             {"4k3/8/8/8/8/4P3/3P4/4K3 w - - 0 1", 6, 0},
         }) {
        const EvaluationContext context = analyse(c.fen);
        EXPECT_EQ(getOpeningValue(context.balance), c.opening) << c.fen;
        EXPECT_EQ(getEndgameValue(context.balance), c.endgame) << c.fen;
    }
}

// A candidate on the fifth rank with one supporter and one sentry, not attacked more than it is
// defended, gets the bonus of its rank; one sentry more and it is no candidate worth a bonus.
TEST(PawnStructure, CandidatePawns) {
    const EvaluationContext context = analyse("4k3/2p5/8/1P6/P7/8/8/4K3 w - - 0 1");
    EXPECT_EQ(context.candidatePawns[WHITE], squares({B5}));
    EXPECT_EQ(context.passedPawns[WHITE], squares({A4}));
    // Besides the candidate, a4 defends b5, which is connected, and c7 is isolated and open.
    EXPECT_EQ(context.balance, makeScore(13 + 5 + 21, 26 + 16));
}

// Passed, doubled, weak and the sets that later terms read.
TEST(PawnStructure, Sets) {
    const EvaluationContext context = analyse("4k3/8/3p4/3P4/8/6P1/6P1/4K3 w - - 0 1");
    EXPECT_EQ(context.doubledPawns[WHITE], squares({G2}));
    EXPECT_EQ(context.passedPawns[WHITE], squares({G3}));
    EXPECT_EQ(context.passedPawns[BLACK], 0u);
    EXPECT_EQ(context.weakPawns[WHITE], squares({D5, G3, G2}));
    EXPECT_EQ(context.pawnAttacks[BLACK], squares({C5, E5}));
    EXPECT_EQ(context.hasPassedOrCandidate[WHITE], 1);
    EXPECT_EQ(context.hasPassedOrCandidate[BLACK], 0);
    // d5 and d6 block each other, so each weighs twice on its colour: d5 is light, d6 dark.
    EXPECT_EQ(context.pawnWeightOnLight[WHITE], 2 * 5 + 1);
    EXPECT_EQ(context.pawnWeightOnDark[WHITE], 2);
    EXPECT_EQ(context.pawnWeightOnDark[BLACK], 2 * 3);
}

// A pawn that can step up beside its neighbour in one move, or from home by the double step, is not
// weak; a square an enemy pawn guards does not count.
TEST(PawnStructure, PawnsThatCanCatchUpAreNotWeak) {
    struct Case {
        const char* fen;
        Bitboard weak;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/3P4/4P3/4K3 w - - 0 1", 0},
             {"4k3/8/8/8/3P4/8/4P3/4K3 w - - 0 1", 0},
             {"4k3/8/8/8/3P1p2/8/4P3/4K3 w - - 0 1", squares({E2})},
             {"4k3/8/8/8/2P5/8/4P3/4K3 w - - 0 1", squares({E2, C4})},
         }) {
        EXPECT_EQ(analyse(c.fen).weakPawns[WHITE], c.weak) << c.fen;
    }
}

}  // namespace
}  // namespace velmorant
