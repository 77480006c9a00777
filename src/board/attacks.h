// Attack tables built once by the Bitboard module start-up and read-only afterwards: the attack
// rows of the non-sliding pieces, the empty-board rays of the sliders, the squares between and
// behind two squares, the castling targets, the sliding attacks addressed by magic multiplication
// (the only way sliding attacks are looked up while the engine runs) and a few square masks.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/types.h"

namespace velmorant {

// Every square shares one index width, so the shifts are fixed: 12 index bits for a rook, 9 for a
// bishop.
constexpr int ROOK_MAGIC_SHIFT = 52;
constexpr int BISHOP_MAGIC_SHIFT = 55;

struct RookMagic {
    Bitboard mask;
    uint64_t multiplier;
    Bitboard attacks[4096];
};

struct BishopMagic {
    Bitboard mask;
    uint64_t multiplier;
    Bitboard attacks[512];
};

// By piece code and square. Filled rows: king 4, rook rays 6, knight 8, bishop rays 10, white pawn
// captures 12, black pawn captures 13, queen rays 14; the other colours use the white row. Row 12 at
// a square is also the set of squares from which a black pawn attacks it, and row 13 likewise for a
// white pawn.
extern Bitboard pieceAttacks[16][64];

extern RookMagic rookMagics[64];
extern BishopMagic bishopMagics[64];
// The multipliers, one per square, made by tools/magicfinder.
extern const uint64_t rookMagicNumbers[64];
extern const uint64_t bishopMagicNumbers[64];

// [a][b]: the squares strictly between two squares on one line, else empty.
extern Bitboard squaresBetween[64][64];
// [b][a]: for b on a queen ray of a, the squares beyond b on the line from a through b.
extern Bitboard squaresBehind[64][64];

// [colour][castlingRights][occupancy byte of the colour's home rank]: the king's castling targets
// whose right is held and whose squares between king and rook are empty. Whether the king's path is
// attacked is left to make move.
extern Bitboard castlingTargets[2][16][256];

constexpr Bitboard notFileA = 0xfefefefefefefefeULL;
constexpr Bitboard notFileH = 0x7f7f7f7f7f7f7f7fULL;
constexpr Bitboard boardEdge = 0xff818181818181ffULL;
extern Bitboard darkSquares;
extern Bitboard lightSquares;
// By colour: the rank from which that colour's pawns promote.
extern Bitboard seventhRankMasks[2];
// [i][j]: every square of the files from min(i, j) to max(i, j).
extern Bitboard fileRangeMasks[8][8];
extern Bitboard filesEast[64];
extern Bitboard filesWest[64];
// [colour][square]: the ranks behind or ahead of the square as that colour's pawns advance.
extern Bitboard ranksBehind[2][64];
extern Bitboard ranksAhead[2][64];

// Builds the bit tables and every table above; a second call returns at once. Returns 0.
int initializeModuleBitboard();

inline Bitboard getKingAttacks(Square square) {
    return pieceAttacks[KING][square];
}
inline Bitboard getKnightAttacks(Square square) {
    return pieceAttacks[KNIGHT][square];
}
inline Bitboard getRookAttacks(Square square, Bitboard occupancy) {
    const RookMagic& magic = rookMagics[square];
    return magic.attacks[((occupancy & magic.mask) * magic.multiplier) >> ROOK_MAGIC_SHIFT];
}
inline Bitboard getBishopAttacks(Square square, Bitboard occupancy) {
    const BishopMagic& magic = bishopMagics[square];
    return magic.attacks[((occupancy & magic.mask) * magic.multiplier) >> BISHOP_MAGIC_SHIFT];
}
inline Bitboard getQueenAttacks(Square square, Bitboard occupancy) {
    return getRookAttacks(square, occupancy) | getBishopAttacks(square, occupancy);
}

// The squares that a whole set of pawns of one colour attacks.
template <Color Us>
constexpr Bitboard getPawnSetAttacks(Bitboard pawns) {
    if constexpr (Us == WHITE) {
        return (pawns & notFileA) << 7 | (pawns & notFileH) << 9;
    } else {
        return (pawns & notFileA) >> 9 | (pawns & notFileH) >> 7;
    }
}

}  // namespace velmorant
