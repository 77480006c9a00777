// The Position record, the board of the engine: the piece on every square, the side to move and the
// rules state (castling rights, en passant square, counters), and the fields derived from them
// (square sets, king squares, counts, material signature, phase, piece-square sum and two Zobrist
// keys). A Position is a plain value, copied whole. Making moves keeps the derived fields up to date
// incrementally; initializePosition computes them from scratch.
#pragma once

#include <array>
#include <cstdint>

#include "board/packedscore.h"
#include "board/types.h"

namespace velmorant {

struct Variation;

struct Position {
    // The basic fields: what FEN text holds.
    int32_t board[64];
    int32_t activeColor;
    uint8_t castlingRights;
    int32_t enPassantSquare;
    int32_t moveNumber;
    int32_t halfMoveClock;
    // Derived fields, valid after initializePosition or a make or unmake.
    Bitboard allPieces;
    Bitboard piecesByColor[2];
    Bitboard piecesByCode[16];
    int32_t kingSquare[2];
    int32_t pieceCount[2];  // king and pawns included
    int32_t pawnCount[2];
    // Eight 4-bit counts: white queens, rooks, knights, bishops in bits 0-15, then black's in 16-31.
    uint32_t materialSignature;
    int32_t phaseWeightSum;
    // 0 with full material up to 256 with kings and pawns alone.
    int32_t gamePhase;
    // White's piece-square values minus Black's.
    PackedScore pieceSquareSum;
    uint64_t hashValue;
    uint64_t pawnHashValue;
};

// The largest phase weight sum that fits the material limit of a Position (16 men a side, so at most
// 15 queens each); sums of 24 and more all give phase 0.
constexpr int MAX_PHASE_WEIGHT_SUM = 2 * 15 * 4;

// Rights kept when a move leaves or enters the square.
extern uint8_t castlingMasks[64];
// By the king's castling target: the rook's start square.
extern int32_t castlingRookSquares[64];
// King 30000, pawn 112, the other pieces from the "Value" options as they stood at start-up.
extern int32_t basicPieceValues[16];
// Bit position of the code's count in materialSignature; 32 for king and pawn (not counted).
extern int32_t materialSignatureShifts[16];
extern int32_t materialSignatureUnits[16];
extern int32_t phaseWeights[16];
extern int32_t phaseByWeightSum[MAX_PHASE_WEIGHT_SUM + 1];

// Indexed piece code × 64 + square. The rows of codes 0 to 3 hold no piece: entry r (0..15) is the
// key of castling rights r, the entry of a square of rank 3 or 6 the key of an en passant square, and
// rows 1 and 2 give the extra keys of the king-safety cache.
extern const std::array<uint64_t, 1024> zobristKeys;

inline uint64_t pieceKey(Piece piece, Square square) {
    return zobristKeys[piece * 64 + square];
}

// Builds the tables above. Returns 0.
int initializeModulePosition();

// Recomputes every derived field from board, activeColor, castlingRights and enPassantSquare, after
// dropping castling rights whose king or rook is not at home and an en passant square that no double
// step can have left.
void initializePosition(Position& position);

// Empty board, white to move, no rights, no en passant square, clock 0, move number 1.
void clearPosition(Position& position);

// The Variation's ply becomes 0 and the position is copied into its working and start positions.
void setVariationPosition(Variation& variation, const Position& position);

// The count of knights, bishops, rooks or queens of one code.
inline int getPieceCount(const Position& position, Piece code) {
    return static_cast<int>((position.materialSignature >> materialSignatureShifts[code]) & 15);
}

// The squares of the colour's knights, bishops, rooks and queens.
inline Bitboard getMinorAndMajorPieces(const Position& position, Color color) {
    return position.piecesByColor[color] & ~position.piecesByCode[PAWN | color] &
           ~position.piecesByCode[KING | color];
}

// Pieces of the colour other than pawns, the king included.
inline int getNonPawnCount(const Position& position, Color color) {
    return position.pieceCount[color] - position.pawnCount[color];
}

}  // namespace velmorant
