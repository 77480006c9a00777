/*
 * Fills the lookup tables for castling, piece values, material and phase, and derives the summary
 * fields of a Position from its board. The tables come first: initializePosition reads the
 * material and phase tables, and also the piece-square values, which the evaluation fills. A
 * caller sets the board, side to move, castling rights and en passant square, for instance
 * starting from clearPosition; initializePosition then drops impossible rights and rebuilds
 * bitboards, counts, sums and hashes. setVariationPosition copies the finished result into a
 * Variation.
 */
#include "board/position.h"

#include <algorithm>

#include "board/bitboard.h"
#include "board/variation.h"
#include "common/options.h"

namespace velmorant {

uint8_t castlingMasks[64];
int32_t castlingRookSquares[64];
int32_t basicPieceValues[16];
int32_t materialSignatureShifts[16];
int32_t materialSignatureUnits[16];
int32_t phaseWeights[16];
int32_t phaseByWeightSum[MAX_PHASE_WEIGHT_SUM + 1];

namespace {

constexpr int32_t KING_VALUE = 30000;
constexpr int32_t PAWN_VALUE = 112;
// The shift of a code that has no count in the signature.
constexpr int32_t NOT_COUNTED = 32;
// The phase weight sum of the full set of pieces.
constexpr int32_t FULL_PHASE_WEIGHT = 24;
constexpr int32_t FULL_PHASE = 256;

// Runs from 0 with the full set to 256 with no weighted pieces. Adding half the divisor rounds to
// nearest: weight 23 gives (256 + 12) / 24 = 11, where plain division would give 10. Promotions
// can push the weight above 24, and the clamp then holds the phase at 0.
int32_t phaseOfWeight(int32_t weight) {
    return (std::max(0, FULL_PHASE_WEIGHT - weight) * FULL_PHASE + FULL_PHASE_WEIGHT / 2) / FULL_PHASE_WEIGHT;
}

}  // namespace

int initializeModulePosition() {
    // ANDing the rights with a square's mask drops the rights that need a king or rook on that
    // square; 15 leaves all four untouched.
    std::fill(std::begin(castlingMasks), std::end(castlingMasks), 15);
    castlingMasks[A1] = 15 & ~WHITE_LONG;
    castlingMasks[E1] = 15 & ~(WHITE_SHORT | WHITE_LONG);
    castlingMasks[H1] = 15 & ~WHITE_SHORT;
    castlingMasks[A8] = 15 & ~BLACK_LONG;
    castlingMasks[E8] = 15 & ~(BLACK_SHORT | BLACK_LONG);
    castlingMasks[H8] = 15 & ~BLACK_SHORT;

    // Indexed by the king's target square, giving the corner its rook starts from. The filler 0 is
    // also A1, so an entry means something only for the four castling targets.
    std::fill(std::begin(castlingRookSquares), std::end(castlingRookSquares), 0);
    castlingRookSquares[C1] = A1;
    castlingRookSquares[G1] = H1;
    castlingRookSquares[C8] = A8;
    castlingRookSquares[G8] = H8;

    std::fill(std::begin(basicPieceValues), std::end(basicPieceValues), 0);
    for (Color color : {WHITE, BLACK}) {
        basicPieceValues[KING | color] = KING_VALUE;
        basicPieceValues[PAWN | color] = PAWN_VALUE;
        basicPieceValues[ROOK | color] = std::max(valueRookOpening, valueRookEndgame);
        basicPieceValues[KNIGHT | color] = std::max(valueKnightOpening, valueKnightEndgame);
        basicPieceValues[BISHOP | color] = std::max(valueBishopOpening, valueBishopEndgame);
        basicPieceValues[QUEEN | color] = std::max(valueQueenOpening, valueQueenEndgame);
    }

    // Each colour has 16 bits of the signature, four per piece type, so a count up to 15 fits
    // without carrying into its neighbour. One queen and two each of rooks, knights and bishops
    // give 0x2221 in that colour's half.
    std::fill(std::begin(materialSignatureShifts), std::end(materialSignatureShifts), NOT_COUNTED);
    for (Color color : {WHITE, BLACK}) {
        materialSignatureShifts[QUEEN | color] = 0 + 16 * color;
        materialSignatureShifts[ROOK | color] = 4 + 16 * color;
        materialSignatureShifts[KNIGHT | color] = 8 + 16 * color;
        materialSignatureShifts[BISHOP | color] = 12 + 16 * color;
    }
    for (Piece code = 0; code < 16; ++code) {
        const int32_t shift = materialSignatureShifts[code];
        // Shifting a 32-bit value by 32 is undefined, so uncounted codes get unit 0 and can be
        // added like the others without effect.
        materialSignatureUnits[code] = shift < NOT_COUNTED ? static_cast<int32_t>(1u << shift) : 0;
    }

    std::fill(std::begin(phaseWeights), std::end(phaseWeights), 0);
    for (Color color : {WHITE, BLACK}) {
        phaseWeights[ROOK | color] = 2;
        phaseWeights[KNIGHT | color] = 1;
        phaseWeights[BISHOP | color] = 1;
        phaseWeights[QUEEN | color] = 4;
    }
    for (int32_t weight = 0; weight <= MAX_PHASE_WEIGHT_SUM; ++weight)
        phaseByWeightSum[weight] = phaseOfWeight(weight);
    return 0;
}

namespace {

// Castling rights survive only while the king and the rook stand at home.
uint8_t possibleCastlingRights(const Position& position) {
    struct Right {
        uint8_t bit;
        Square king;
        Square rook;
        Color color;
    };
    constexpr Right rights[] = {
        {WHITE_SHORT, E1, H1, WHITE},
        {WHITE_LONG, E1, A1, WHITE},
        {BLACK_SHORT, E8, H8, BLACK},
        {BLACK_LONG, E8, A8, BLACK},
    };
    // Bits are only cleared here, so a right the caller did not set is never added.
    uint8_t kept = position.castlingRights;
    for (const Right& right : rights) {
        if (position.board[right.king] != (KING | right.color) ||
            position.board[right.rook] != (ROOK | right.color)) {
            kept &= static_cast<uint8_t>(~right.bit);
        }
    }
    return kept;
}

// An en passant square stands only where the last move can have been a double step over it: on the
// third rank of the side that moved, empty, with the square it started from empty and the pawn that
// moved right in front of it.
Square possibleEnPassantSquare(const Position& position) {
    const Square square = position.enPassantSquare;
    if (square == NO_SQUARE) return NO_SQUARE;
    const bool whiteToMove = position.activeColor == WHITE;
    const int rank = whiteToMove ? 5 : 2;
    const int forward = whiteToMove ? -8 : 8;  // from the square to the pawn that passed it
    const Piece mover = whiteToMove ? BLACK_PAWN : WHITE_PAWN;
    // This must come before the board reads: on these two ranks the squares 8 below and 8 above
    // are both on the board. With White to move and square 44, the black pawn must stand on 36 and
    // 52 must be empty.
    if (square < 0 || square > 63 || rankOf(square) != rank) return NO_SQUARE;
    if (position.board[square + forward] != mover) return NO_SQUARE;
    if (position.board[square] != NO_PIECE || position.board[square - forward] != NO_PIECE) return NO_SQUARE;
    return square;
}

}  // namespace

// Expects one king of each colour: kingSquare is written only when a king is met, and the phase
// formula counts on two. The half-move clock and move number are left as they are.
void initializePosition(Position& position) {
    position.allPieces = 0;
    std::fill(std::begin(position.piecesByColor), std::end(position.piecesByColor), 0);
    std::fill(std::begin(position.piecesByCode), std::end(position.piecesByCode), 0);
    position.pieceSquareSum = 0;
    position.materialSignature = 0;
    position.phaseWeightSum = 0;

    // Both fields are corrected before hashing, since their final values choose the keys mixed in
    // below.
    position.castlingRights = possibleCastlingRights(position);
    position.enPassantSquare = possibleEnPassantSquare(position);

    uint64_t hashValue = 0;
    uint64_t pawnHashValue = 0;
    for (Square square = 0; square < 64; ++square) {
        const Piece piece = position.board[square];
        if (piece == NO_PIECE) continue;
        const Color color = pieceColor(piece);
        position.allPieces |= squareBits[square];
        position.piecesByColor[color] |= squareBits[square];
        position.piecesByCode[piece] |= squareBits[square];
        if (pieceType(piece) == KING) position.kingSquare[color] = square;
        position.pieceSquareSum +=
            color == WHITE ? pieceSquareValues[piece][square] : -pieceSquareValues[piece][square];
        position.materialSignature += static_cast<uint32_t>(materialSignatureUnits[piece]);
        position.phaseWeightSum += phaseWeights[piece];
        hashValue ^= pieceKey(piece, square);
        if (pieceType(piece) == PAWN) pawnHashValue ^= pieceKey(piece, square);
    }
    for (Color color : {WHITE, BLACK}) {
        position.pieceCount[color] = countBits(position.piecesByColor[color]);
        position.pawnCount[color] = countBits(position.piecesByCode[PAWN | color]);
    }

    // Rights use keys 0 to 15 and en passant squares 16 to 23 or 40 to 47, so the two never share
    // a key.
    hashValue ^= zobristKeys[position.castlingRights];
    if (position.enPassantSquare != NO_SQUARE) hashValue ^= zobristKeys[position.enPassantSquare];
    // Complementing marks Black to move, and doing it again restores the value. The pawn hash
    // leaves out the side to move, the rights and the en passant square.
    if (position.activeColor == BLACK) hashValue = ~hashValue;
    position.hashValue = hashValue;
    position.pawnHashValue = pawnHashValue;

    const int queens = getPieceCount(position, WHITE_QUEEN) + getPieceCount(position, BLACK_QUEEN);
    const int rooks = getPieceCount(position, WHITE_ROOK) + getPieceCount(position, BLACK_ROOK);
    // The non-pawn counts include the kings, hence 26 rather than 24. A queen takes 1 + 3 and a
    // rook 1 + 1, matching phaseWeights; the full set leaves 26 - 16 - 6 - 4 = 0.
    const int remaining =
        26 - getNonPawnCount(position, WHITE) - getNonPawnCount(position, BLACK) - 3 * queens - rooks;
    position.gamePhase = (std::max(0, remaining) * FULL_PHASE + FULL_PHASE_WEIGHT / 2) / FULL_PHASE_WEIGHT;
}

// Resets only what a caller sets; bitboards, sums and hashes keep their old contents until
// initializePosition runs.
void clearPosition(Position& position) {
    std::fill(std::begin(position.board), std::end(position.board), NO_PIECE);
    position.activeColor = WHITE;
    position.castlingRights = 0;
    position.enPassantSquare = NO_SQUARE;
    position.halfMoveClock = 0;
    position.moveNumber = 1;
}

// Nothing is derived here, so the position must already have been through initializePosition.
void setVariationPosition(Variation& variation, const Position& position) {
    variation.ply = 0;
    variation.position = position;
    variation.startPosition = position;
}

}  // namespace velmorant
