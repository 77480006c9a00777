/*
 * Reads positions from FEN texts and checks what is derived from them: piece counts, bitboards,
 * hash keys, castling rights, the en passant square and the game phase. Claims of the FEN that the
 * board does not support must be dropped before they reach the hash key, which several tests show
 * by comparing the keys of two positions. The remaining tests pin start-up tables, the resetting
 * of a position or variation, and the joining of a move to a principal variation.
 */
#include "board/position.h"

#include <gtest/gtest.h>

#include <set>

#include "boardfixture.h"

namespace velmorant {
namespace {

using testing::positionFromFen;

// The keys are those the reference searches were made with: SplitMix64 from the state 0.
TEST(Position, ZobristKeysAreDistinctAndNonZero) {
    // The set drops duplicates, so equal sizes mean distinct keys. A zero key would be as bad as a
    // duplicate: XOR with it changes nothing, and its feature would be invisible in the hash.
    const std::set<uint64_t> keys(zobristKeys.begin(), zobristKeys.end());
    EXPECT_EQ(keys.size(), zobristKeys.size());
    EXPECT_EQ(keys.count(0), 0u);
    EXPECT_EQ(zobristKeys[0], 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(zobristKeys[1], 0x6E789E6AA1B965F4ULL);
}

TEST(Position, InitialPositionFields) {
    const Position position = positionFromFen(INITIAL_POSITION_FEN);
    EXPECT_EQ(position.phaseWeightSum, 24);
    EXPECT_EQ(position.gamePhase, 0);
    for (Color color : {WHITE, BLACK}) {
        EXPECT_EQ(position.pieceCount[color], 16);
        EXPECT_EQ(position.pawnCount[color], 8);
        // The king counts as a piece here: 16 - 8 = 8.
        EXPECT_EQ(getNonPawnCount(position, color), 8);
        // A piece code is the piece type with the colour in its lowest bit.
        EXPECT_EQ(getPieceCount(position, QUEEN | color), 1);
        EXPECT_EQ(getPieceCount(position, ROOK | color), 2);
        EXPECT_EQ(getPieceCount(position, KNIGHT | color), 2);
        EXPECT_EQ(getPieceCount(position, BISHOP | color), 2);
    }
    EXPECT_EQ(position.kingSquare[WHITE], E1);
    EXPECT_EQ(position.kingSquare[BLACK], E8);
    EXPECT_EQ(position.allPieces, 0xFFFF00000000FFFFULL);
    // Ranks are numbered from 0, so index 6 is the seventh rank.
    EXPECT_EQ(position.piecesByCode[BLACK_PAWN], rankMasks[6]);
    EXPECT_EQ(position.pieceSquareSum, 0);  // the tables are symmetric between the colours
    EXPECT_EQ(position.materialSignature, 0x2221'2221u);
}

TEST(Position, CastlingRightsNeedKingAndRookAtHome) {
    const Position position = positionFromFen("r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1");
    // No rook stands on h1, so the K of the FEN is dropped while the other three rights stay.
    EXPECT_EQ(position.castlingRights, WHITE_LONG | BLACK_SHORT | BLACK_LONG);
    Position same = positionFromFen("r3k2r/8/8/8/8/8/8/R3K3 w Qkq - 0 1");
    // The key is made from the corrected rights. Two texts that differ only in a false claim must
    // therefore hash alike.
    EXPECT_EQ(position.hashValue, same.hashValue);
    // With the king on d1 both white rights go, although both rooks are at home.
    EXPECT_EQ(positionFromFen("r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1").castlingRights,
              BLACK_SHORT | BLACK_LONG);
}

// An en passant square stands only where a double step can just have passed it: the passed square
// and the start square empty, the pawn that moved in front of it.
TEST(Position, EnPassantSquareOnlyBehindADoubleStep) {
    struct Case {
        const char* fen;
        Square kept;
    };
    // In the first row the square is kept although Black has no pawn that could take on it. Only
    // the double step is tested, not whether a capture is possible.
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", E3},
             {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", NO_SQUARE},    // white to move
             {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", NO_SQUARE},      // no pawn on e4
             {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1", NO_SQUARE},  // a piece on the passed square
             {"4k3/8/8/8/4P3/8/4B3/4K3 b - e3 0 1", NO_SQUARE},  // a piece on the start square
             {"4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1", C6},
             {"4k3/2n5/8/2pP4/8/8/8/4K3 w - c6 0 1", NO_SQUARE},
         }) {
        const Position position = positionFromFen(c.fen);
        EXPECT_EQ(position.enPassantSquare, c.kept) << c.fen;
        Position without{};
        ASSERT_EQ(readFen(c.fen, without), 0);
        // Cleared before initializePosition, so the key is that of the same position without the
        // square. The two keys may differ only where the square was kept.
        without.enPassantSquare = NO_SQUARE;
        initializePosition(without);
        EXPECT_EQ(position.hashValue == without.hashValue, c.kept == NO_SQUARE) << c.fen;
    }
}

TEST(Position, SideToMoveComplementsTheKey) {
    const Position white = positionFromFen("4k3/8/3p4/8/8/2N5/4P3/4K3 w - - 0 1");
    const Position black = positionFromFen("4k3/8/3p4/8/8/2N5/4P3/4K3 b - - 0 1");
    // The side to move flips every bit of the full key but leaves the pawn key alone. The pawn key
    // is the XOR of the pawns' own keys, without the kings or the knight.
    EXPECT_EQ(white.hashValue, ~black.hashValue);
    EXPECT_EQ(white.pawnHashValue, black.pawnHashValue);
    EXPECT_EQ(white.pawnHashValue, pieceKey(WHITE_PAWN, E2) ^ pieceKey(BLACK_PAWN, D6));
}

TEST(Position, GamePhaseFromTheMaterial) {
    struct Case {
        const char* fen;
        int phase;
    };
    // Phase 256 means kings and pawns only, 0 the full initial material. Fifteen queens a side go
    // far beyond that material, and the phase must stay at 0 instead of turning negative.
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 256},
             {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 171},
             {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
             {"qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1", 0},
         }) {
        const Position position = positionFromFen(c.fen);
        EXPECT_EQ(position.gamePhase, c.phase) << c.fen;
        // The stored sum is used as an index, so it has to stay inside the table even with that
        // many queens.
        EXPECT_EQ(phaseByWeightSum[position.phaseWeightSum], c.phase) << c.fen;
    }
}

TEST(Position, StartUpTables) {
    // Each mask has the bits of the rights that survive a move touching the square: 13 lacks bit
    // 2, 12 lacks bits 1 and 2, 11 lacks bit 4, and an ordinary square keeps all four with 15.
    EXPECT_EQ(castlingMasks[A1], 13);
    EXPECT_EQ(castlingMasks[E1], 12);
    EXPECT_EQ(castlingMasks[H8], 11);
    EXPECT_EQ(castlingMasks[E4], 15);
    // Indexed by the square the king lands on, and gives the square the rook starts from.
    EXPECT_EQ(castlingRookSquares[C8], A8);
    EXPECT_EQ(basicPieceValues[BLACK_ROOK], 560);
    EXPECT_EQ(basicPieceValues[WHITE_KNIGHT], 353);
    EXPECT_EQ(basicPieceValues[WHITE_BISHOP], 352);
    EXPECT_EQ(basicPieceValues[BLACK_QUEEN], 1120);
    EXPECT_EQ(basicPieceValues[WHITE_PAWN], 112);
    EXPECT_EQ(basicPieceValues[BLACK_KING], 30000);
    EXPECT_EQ(phaseByWeightSum[0], 256);
    // 256 * (24 - 8) / 24 = 170.67, rounded to 171.
    EXPECT_EQ(phaseByWeightSum[8], 171);
    EXPECT_EQ(phaseByWeightSum[MAX_PHASE_WEIGHT_SUM], 0);
}

TEST(Position, ClearAndSetVariation) {
    Position position = positionFromFen(INITIAL_POSITION_FEN);
    clearPosition(position);
    EXPECT_EQ(writeFen(position), "8/8/8/8/8/8/8/8 w - - 0 1");
    const auto variation = testing::variationFromFen(INITIAL_POSITION_FEN);
    // A ply left over from an earlier line must be reset, and the new position must land in both
    // the current and the start position.
    variation->ply = 5;
    setVariationPosition(*variation, positionFromFen("4k3/8/8/8/8/8/8/4K3 b - - 3 9"));
    EXPECT_EQ(variation->ply, 0);
    EXPECT_EQ(writeFen(variation->position), "4k3/8/8/8/8/8/8/4K3 b - - 3 9");
    EXPECT_EQ(writeFen(variation->startPosition), "4k3/8/8/8/8/8/8/4K3 b - - 3 9");
}

TEST(PrincipalVariation, PrependMove) {
    PrincipalVariation child{};
    PrincipalVariation out{};
    out.value = 77;
    // The sort value in the upper half of the move is cut off on storing, so the entry equals the
    // plain move code. The value of the line itself, 77, is left untouched.
    prependPvMove(child, out, makeMoveCodeWithValue(E2, E4, 0, -3));
    EXPECT_EQ(out.length, 1);
    EXPECT_EQ(out.moves[0], makeMoveCode(E2, E4, 0));
    EXPECT_EQ(out.value, 77);
    child.length = 2;
    child.moves[0] = static_cast<uint16_t>(makeMoveCode(E7, E5, 0));
    child.moves[1] = static_cast<uint16_t>(makeMoveCode(G1, F3, 0));
    prependPvMove(child, out, makeMoveCode(D2, D4, 0));
    // The old content of out is replaced, not extended: the new move plus the child's two give 3,
    // and the child's second move ends up at index 2.
    EXPECT_EQ(out.length, 3);
    EXPECT_EQ(out.moves[2], makeMoveCode(G1, F3, 0));
}

}  // namespace
}  // namespace velmorant
