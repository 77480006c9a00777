#include "board/makemove.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/attacktests.h"
#include "board/perft.h"
#include "boardfixture.h"

namespace velmorant {
namespace {

using testing::moveFromText;
using testing::moveText;
using testing::variationFromFen;

// Every field, so that a failure names the one that differs.
void expectSamePosition(const Position& got, const Position& expected, const std::string& where) {
    EXPECT_EQ(0, std::memcmp(got.board, expected.board, sizeof got.board)) << where;
    EXPECT_EQ(got.activeColor, expected.activeColor) << where;
    EXPECT_EQ(got.castlingRights, expected.castlingRights) << where;
    EXPECT_EQ(got.enPassantSquare, expected.enPassantSquare) << where;
    EXPECT_EQ(got.moveNumber, expected.moveNumber) << where;
    EXPECT_EQ(got.halfMoveClock, expected.halfMoveClock) << where;
    EXPECT_EQ(got.allPieces, expected.allPieces) << where;
    EXPECT_EQ(0, std::memcmp(got.piecesByColor, expected.piecesByColor, sizeof got.piecesByColor)) << where;
    EXPECT_EQ(0, std::memcmp(got.piecesByCode, expected.piecesByCode, sizeof got.piecesByCode)) << where;
    EXPECT_EQ(0, std::memcmp(got.kingSquare, expected.kingSquare, sizeof got.kingSquare)) << where;
    EXPECT_EQ(0, std::memcmp(got.pieceCount, expected.pieceCount, sizeof got.pieceCount)) << where;
    EXPECT_EQ(0, std::memcmp(got.pawnCount, expected.pawnCount, sizeof got.pawnCount)) << where;
    EXPECT_EQ(got.materialSignature, expected.materialSignature) << where;
    EXPECT_EQ(got.phaseWeightSum, expected.phaseWeightSum) << where;
    EXPECT_EQ(got.gamePhase, expected.gamePhase) << where;
    EXPECT_EQ(got.pieceSquareSum, expected.pieceSquareSum) << where;
    EXPECT_EQ(got.hashValue, expected.hashValue) << where;
    EXPECT_EQ(got.pawnHashValue, expected.pawnHashValue) << where;
}

// Walks every legal move sequence to the depth and checks, at every step, that the incremental
// fields are what initializePosition computes, that the position survives FEN and back, and that
// unmake restores the bytes of the position before the make.
void walkRoundTrips(Variation& variation, int depth, std::string& line, int& failures) {
    Position& position = variation.position;
    const std::string fen = writeFen(position);
    Position reread{};
    ASSERT_EQ(readFen(fen, reread), 0) << fen;
    EXPECT_EQ(writeFen(reread), fen);
    initializePosition(reread);
    expectSamePosition(reread, position, "FEN round trip after" + line);
    if (depth == 0 || failures > 10) return;

    Move moves[STAGED_MOVE_CAPACITY];
    const int count = collectStagedMoves(position, moves);
    for (int i = 0; i < count; ++i) {
        unsigned char before[sizeof(Position)];
        std::memcpy(before, &position, sizeof before);
        const size_t lineLength = line.size();
        line += ' ' + moveText(moves[i]);
        saveUndoState(variation);
        const int illegalCastling = makeMove(variation, moves[i]);
        if (illegalCastling == 0 && isOpponentKingSafe(position)) {
            Position recomputed = position;
            initializePosition(recomputed);
            expectSamePosition(position, recomputed, "incremental fields after" + line);
            if (::testing::Test::HasFailure()) ++failures;
            walkRoundTrips(variation, depth - 1, line, failures);
        }
        unmakeMove(variation);
        if (std::memcmp(before, &position, sizeof before) != 0) {
            ADD_FAILURE() << "unmake does not restore the position after" << line;
            ++failures;
        }
        line.resize(lineLength);
    }
}

TEST(MakeMove, RoundTripsOverEveryMoveOfThePerftRows) {
    for (const std::string& fen : testing::perftRowFens()) {
        const auto variation = variationFromFen(fen);
        std::string line = " " + fen + ":";
        int failures = 0;
        walkRoundTrips(*variation, 3, line, failures);
        EXPECT_EQ(variation->ply, 0);
    }
}

// The search asks for the child's table bucket by the key rule it shares with make: for every move
// but those whose other parts make adds (a change of castling rights, a double step, an en passant
// capture, a promotion, castling) it is the key after the move, two plies deep from each perft row
// (the legal moves, since a man that takes the king leaves no position to search).
void expectLikelyKeys(Variation& variation, int depth, int& plainMoves) {
    Position& position = variation.position;
    Move moves[STAGED_MOVE_CAPACITY];
    const int count = collectStagedMoves(position, moves);
    for (int i = 0; i < count; ++i) {
        const Move move = moves[i];
        const Square from = getFromSquare(move);
        const Square to = getToSquare(move);
        const Piece moving = position.board[from];
        const uint8_t rights = position.castlingRights;
        const bool special =
            getPromotionPiece(move) != NO_PIECE ||
            (pieceType(moving) == KING && squareDistance[from][to] == 2) ||
            (pieceType(moving) == PAWN && fileOf(from) != fileOf(to) && position.board[to] == NO_PIECE);
        const uint64_t likely = getLikelyKeyAfterMove(position, move);
        if (makeMoveGeneric(variation, move) != 0 || !isOpponentKingSafe(position)) {
            unmakeMove(variation);
            continue;
        }
        if (!special && position.castlingRights == rights && position.enPassantSquare == NO_SQUARE) {
            EXPECT_EQ(likely, position.hashValue) << moveText(move) << " to " << writeFen(position);
            ++plainMoves;
        }
        if (depth > 1) expectLikelyKeys(variation, depth - 1, plainMoves);
        unmakeMove(variation);
    }
}

TEST(MakeMove, LikelyKeyIsTheKeyAfterEveryPlainMove) {
    int plainMoves = 0;
    for (const std::string& fen : testing::perftRowFens()) {
        const auto variation = variationFromFen(fen);
        expectLikelyKeys(*variation, 2, plainMoves);
    }
    EXPECT_GT(plainMoves, 1000);
}

// The null move and the special moves, each made and taken back byte for byte, with the null
// move's key the complement of the old key without the en passant key.
TEST(MakeMove, NullMoveAndSpecialMovesRestore) {
    struct Case {
        const char* fen;
        const char* move;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},
             {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "a1a1"},
             {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},
             {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8"},
             {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n"},
             {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q"},
         }) {
        const auto variation = variationFromFen(c.fen);
        const Position before = variation->position;
        const Move move = std::string_view(c.move) == "a1a1" ? NULL_MOVE : moveFromText(c.move);
        makeMoveGeneric(*variation, move);
        if (move == NULL_MOVE) {
            EXPECT_EQ(variation->position.hashValue,
                      ~(before.hashValue ^ zobristKeys[before.enPassantSquare]));
            EXPECT_EQ(variation->position.enPassantSquare, NO_SQUARE);
        } else {
            Position recomputed = variation->position;
            initializePosition(recomputed);
            expectSamePosition(variation->position, recomputed, std::string(c.fen) + " " + c.move);
        }
        unmakeMove(*variation);
        expectSamePosition(variation->position, before, std::string(c.fen) + " " + c.move + " unmade");
    }
}

TEST(MakeMove, EnPassantKeyFollowsEveryDoubleStep) {
    const auto variation = variationFromFen(INITIAL_POSITION_FEN);
    const uint64_t initialKey = variation->position.hashValue;
    makeMoveGeneric(*variation, moveFromText("e2e4"));
    EXPECT_EQ(variation->position.enPassantSquare, E3);
    Position recomputed = variation->position;
    initializePosition(recomputed);
    EXPECT_EQ(recomputed.enPassantSquare, E3);
    EXPECT_EQ(variation->position.hashValue, recomputed.hashValue);
    EXPECT_EQ(variation->keyHistory[GAME_KEY_HISTORY], initialKey);
    makeMoveGeneric(*variation, moveFromText("g8f6"));
    EXPECT_EQ(variation->position.enPassantSquare, NO_SQUARE);
    recomputed = variation->position;
    initializePosition(recomputed);
    EXPECT_EQ(variation->position.hashValue, recomputed.hashValue);
}

TEST(MakeMove, EnPassantCaptureRemovesTheVictimBesideTheCapturer) {
    const auto variation = variationFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    makeMoveGeneric(*variation, moveFromText("e5d6"));
    EXPECT_EQ(variation->position.board[D5], NO_PIECE);
    EXPECT_EQ(variation->position.board[D6], WHITE_PAWN);
    EXPECT_EQ(variation->plyRecords[0].capturedPiece, NO_PIECE);
    EXPECT_EQ(variation->position.pawnCount[BLACK], 0);
}

TEST(MakeMove, PromotionWithCaptureGivesTheMoverItsPiece) {
    const auto variation = variationFromFen("4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1");
    const uint32_t signature = variation->position.materialSignature;
    makeMoveGeneric(*variation, moveFromText("a2b1q"));
    EXPECT_EQ(variation->position.board[B1], BLACK_QUEEN);
    EXPECT_EQ(variation->plyRecords[0].capturedPiece, WHITE_KNIGHT);
    EXPECT_EQ(variation->position.pawnCount[BLACK], 0);
    EXPECT_EQ(variation->position.materialSignature,
              signature + materialSignatureUnits[BLACK_QUEEN] - materialSignatureUnits[WHITE_KNIGHT]);
}

// The king may not castle out of or through check; the target square is the king test's.
TEST(MakeMove, CastlingThroughAttackedSquaresIsReported) {
    struct Case {
        const char* fen;
        const char* move;
        int result;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/7b/8/4K2R w K - 0 1", "e1g1", 1},   // f1 attacked by the bishop
             {"4k3/8/8/8/8/8/7b/4K2R w K - 0 1", "e1g1", 0},   // g1 attacked only
             {"4k3/8/8/8/1b6/8/8/4K2R w K - 0 1", "e1g1", 1},  // in check
             {"r3k3/8/8/8/8/8/8/1R2K3 b q - 0 1", "e8c8", 0},  // b8 attacked: long castling stands
             {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8c8", 1},   // d8 attacked
         }) {
        const auto variation = variationFromFen(c.fen);
        EXPECT_EQ(makeMoveGeneric(*variation, moveFromText(c.move)), c.result) << c.fen;
    }
}

// A castling right survives only while king and rook stand at home; each change moves the key by
// the two castling keys.
TEST(MakeMove, CastlingRightsFollowKingAndRook) {
    struct Case {
        const char* fen;
        const char* move;
        int rightsAfter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", WHITE_LONG | BLACK_SHORT | BLACK_LONG},
             {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", WHITE_SHORT | BLACK_SHORT},
             {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", BLACK_SHORT | BLACK_LONG},
             {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", WHITE_SHORT | WHITE_LONG},
         }) {
        const auto variation = variationFromFen(c.fen);
        const uint64_t key = variation->position.hashValue;
        makeMoveGeneric(*variation, moveFromText(c.move));
        EXPECT_EQ(variation->position.castlingRights, c.rightsAfter) << c.fen << ' ' << c.move;
        Position recomputed = variation->position;
        initializePosition(recomputed);
        EXPECT_EQ(variation->position.hashValue, recomputed.hashValue) << c.move;
        EXPECT_NE(variation->position.hashValue, ~key);
    }
}

TEST(MakeMove, HalfMoveClock) {
    struct Case {
        const char* fen;
        const char* move;
        int clockAfter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"4k3/8/8/8/8/8/4P3/R3K1N1 w Q - 7 30", "g1f3", 8},
             {"4k3/8/8/8/8/8/4P3/R3K1N1 w Q - 7 30", "e1d1", 8},
             {"4k3/8/8/8/8/8/4P3/R3K1N1 w Q - 7 30", "e2e3", 0},
             {"4k3/8/8/8/8/8/4P3/R3K1N1 w Q - 7 30", "e1c1", 0},
             {"4k3/8/8/8/8/8/4P3/R3K1Nr w Q - 7 30", "g1h1", 0},
         }) {
        const auto variation = variationFromFen(c.fen);
        makeMoveGeneric(*variation, moveFromText(c.move));
        EXPECT_EQ(variation->position.halfMoveClock, c.clockAfter) << c.move;
        EXPECT_EQ(variation->position.moveNumber, 30);
    }
}

// The game records keep positions: the one after a move is the position its FEN describes, keys
// included (a castling resets the half-move clock; the move number is the caller's), and the one
// before is untouched.
TEST(MakeMove, PositionAfterMoveIsThePositionItsFenDescribes) {
    struct Case {
        const char* before;
        const char* move;
        const char* after;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4",
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
             {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 9", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 9"},
             {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 2"},
         }) {
        const Position before = testing::positionFromFen(c.before);
        const Position after = positionAfterMove(before, moveFromText(c.move));
        const Position expected = testing::positionFromFen(c.after);
        EXPECT_EQ(writeFen(after), c.after) << c.before << ' ' << c.move;
        EXPECT_EQ(after.hashValue, expected.hashValue) << c.before << ' ' << c.move;
        EXPECT_EQ(after.pawnHashValue, expected.pawnHashValue) << c.before << ' ' << c.move;
        EXPECT_EQ(writeFen(before), c.before);
    }
}

}  // namespace
}  // namespace velmorant
