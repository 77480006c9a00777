#include "search/pruning.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/position.h"

namespace velmorant {
namespace {

Position positionOf(const char* fen) {
    Position position{};
    EXPECT_EQ(readFen(fen, position), 0) << fen;
    initializePosition(position);
    return position;
}

TEST(Pruning, PassedPawnsIgnoreOwnPawnsAhead) {
    struct Case {
        const char* fen;
        Square square;
        bool passed;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", E2, true},
             {"4k3/8/8/3p4/8/8/4P3/4K3 w - - 0 1", E2, false},  // an enemy pawn on an adjacent file ahead
             {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", E2, false},  // and on the same file
             {"4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1", E2, true},   // an own pawn ahead does not matter
             {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", E1, false},    // a king is no pawn
             {"4k3/8/8/8/8/8/3p4/7K b - - 0 1", D2, true},      // black runs downward
             {"4k3/3p4/8/8/8/2P5/8/4K3 b - - 0 1", D7, false},
             {"4k3/8/8/8/8/3P4/3p4/7K b - - 0 1", D2, true},  // a pawn behind it is no obstacle
         }) {
        EXPECT_EQ(isPassedPawnSquare(c.square, c.square, positionOf(c.fen)), c.passed) << c.fen;
    }
}

TEST(Pruning, SafeMovesLeaveOutKingPawnsAndPinnedPieces) {
    EXPECT_EQ(countSafeMoves(positionOf("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1"), WHITE), 0);
    // The rook pinned on the e-file is not counted, even along the pin line.
    EXPECT_EQ(countSafeMoves(positionOf("k3r3/8/8/8/8/8/4R3/4K3 w - - 0 1"), WHITE), 0);
    EXPECT_GE(countSafeMoves(positionOf("k2r4/8/8/8/8/8/4R3/4K3 w - - 0 1"), WHITE),
              SAFE_MOVES_FOR_NULL_MOVE);
    // A knight in the corner behind its pawns has two moves.
    EXPECT_EQ(countSafeMoves(positionOf("4k3/8/8/8/8/8/8/N3K3 w - - 0 1"), WHITE), 2);
}

TEST(Pruning, AnswersToAThreat) {
    struct Case {
        const char* fen;
        Move move;
        Move threat;
        bool answers;
        const char* what;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/6p1/4p3/3N4/8/8/4K3 w - - 0 1", makeMoveCode(D4, B5, 0), makeMoveCode(E5, D4, 0), true,
              "the knight steps away to safety"},
             {"4k3/8/6p1/4p3/3N4/8/8/4K3 w - - 0 1", makeMoveCode(D4, F5, 0), makeMoveCode(E5, D4, 0), false,
              "the knight steps to where a pawn takes it"},
             {"4k3/1b6/8/8/8/3PPR2/8/4K3 w - - 0 1", makeMoveCode(E3, E4, 0), makeMoveCode(B7, F3, 0), true,
              "a defended pawn blocks the bishop's line to the rook"},
             {"4k3/8/8/8/r2N4/8/2P5/4K3 w - - 0 1", makeMoveCode(C2, C3, 0), makeMoveCode(A4, D4, 0), true,
              "the pawn defends the knight the rook attacks"},
             {"4k3/8/8/8/r2N4/8/2P5/4K3 w - - 0 1", makeMoveCode(C2, C4, 0), makeMoveCode(A4, D4, 0), false,
              "the pawn blocks but is lost"},
             {"4k3/8/6p1/4p3/3N4/8/2P5/4K3 w - - 0 1", makeMoveCode(C2, C3, 0), makeMoveCode(E5, D4, 0),
              false, "a pawn attacker wins the knight whatever the defence"},
             {"4k3/8/6p1/4p3/3N4/8/2P5/4K3 w - - 0 1", makeMoveCode(C2, C3, 0), makeMoveCode(E5, E4, 0),
              false, "the threat takes nothing"},
         }) {
        Position position = positionOf(c.fen);
        EXPECT_EQ(answersThreat(c.move, c.threat, position), c.answers) << c.what;
    }
}

TEST(Pruning, ThreatsConnectedToThePreviousMove) {
    // White has just played Ng1-f3; black is to move.
    const Position position = positionOf("4k3/8/8/8/8/5N2/8/4K3 b - - 0 1");
    const Move previous = makeMoveCode(G1, F3, 0);
    EXPECT_TRUE(isThreatConnected(previous, makeMoveCode(F3, E5, 0), position));  // two king steps from g1
    EXPECT_FALSE(
        isThreatConnected(previous, makeMoveCode(F3, H2, 0), position));  // reachable from g1 as well
    EXPECT_FALSE(isThreatConnected(previous, makeMoveCode(F3, G1, 0), position));  // back home
    // A rook threatens nothing new further along the line it came by, but does on a new line.
    const Position rook = positionOf("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
    EXPECT_FALSE(isThreatConnected(makeMoveCode(D1, A1, 0), makeMoveCode(A1, H1, 0), rook));
    EXPECT_TRUE(isThreatConnected(makeMoveCode(D1, A1, 0), makeMoveCode(A1, A8, 0), rook));
    EXPECT_TRUE(isThreatConnected(makeMoveCode(A5, A1, 0), makeMoveCode(A1, B1, 0), rook));
}

}  // namespace
}  // namespace velmorant
