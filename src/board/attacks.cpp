#include "board/attacks.h"

#include <algorithm>

namespace velmorant {

Bitboard pieceAttacks[16][64];
RookMagic rookMagics[64];
BishopMagic bishopMagics[64];
Bitboard squaresBetween[64][64];
Bitboard squaresBehind[64][64];
Bitboard castlingTargets[2][16][256];
Bitboard darkSquares;
Bitboard lightSquares;
Bitboard seventhRankMasks[2];
Bitboard fileRangeMasks[8][8];
Bitboard filesEast[64];
Bitboard filesWest[64];
Bitboard ranksBehind[2][64];
Bitboard ranksAhead[2][64];

namespace {

// The start-up's second scheme of sliding attacks, used only to fill the magic tables: each line of
// the board (8 ranks, 8 files, 15 diagonals, 15 anti-diagonals) has one occupancy byte.
constexpr int LINE_COUNT = 46;
enum LineKind { RANK_LINE, FILE_LINE, DIAGONAL_LINE, ANTI_DIAGONAL_LINE };

struct RotatedSquareIndex {
    int32_t lineByte[4];
    uint8_t setBit[4];
    uint8_t clearBit[4];
};

struct LineAttacks {
    int32_t lineByte[4];
    Bitboard attacks[4][256];  // by LineKind and the line's occupancy byte
};

RotatedSquareIndex rotatedSquareIndex[64];

bool isOnBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

void fillPieceAttacks() {
    for (Square s = 0; s < 64; ++s) {
        for (const int step : {-9, -8, -7, -1, 1, 7, 8, 9}) {
            const Square t = s + step;
            if (t >= 0 && t < 64 && squareDistance[s][t] == 1) pieceAttacks[KING][s] |= squareBits[t];
        }
        for (const int step : {-1, 1, -8, 8}) {
            for (Square t = s + step, previous = s; t >= 0 && t < 64 && squareDistance[previous][t] == 1;
                 previous = t, t += step) {
                pieceAttacks[ROOK][s] |= squareBits[t];
            }
        }
        for (const int step : {-9, -7, 7, 9}) {
            for (Square t = s + step; t >= 0 && t < 64 && fileDistance[s][t] == rankDistance[s][t];
                 t += step) {
                pieceAttacks[BISHOP][s] |= squareBits[t];
            }
        }
        pieceAttacks[QUEEN][s] = pieceAttacks[ROOK][s] | pieceAttacks[BISHOP][s];
        for (const int step : {-17, -15, -10, -6, 6, 10, 15, 17}) {
            const Square t = s + step;
            if (t >= 0 && t < 64 && squareDistance[s][t] <= 2) pieceAttacks[KNIGHT][s] |= squareBits[t];
        }
        if (fileOf(s) != 0 && s <= 56) pieceAttacks[WHITE_PAWN][s] |= squareBits[s + 7];
        if (fileOf(s) != 7 && s <= 54) pieceAttacks[WHITE_PAWN][s] |= squareBits[s + 9];
        if (fileOf(s) != 0 && s >= 9) pieceAttacks[BLACK_PAWN][s] |= squareBits[s - 9];
        if (fileOf(s) != 7 && s >= 7) pieceAttacks[BLACK_PAWN][s] |= squareBits[s - 7];
    }
}

// The unit step from a towards b, for b on a queen ray of a.
int lineStep(Square a, Square b) {
    return (b - a) / squareDistance[a][b];
}

void fillLines() {
    for (Square a = 0; a < 64; ++a) {
        Bitboard rays = pieceAttacks[QUEEN][a];
        for (Square b = popHighestSquare(rays); b >= 0; b = popHighestSquare(rays)) {
            const int step = lineStep(a, b);
            for (Square t = b + step, previous = b; t >= 0 && t < 64 && squareDistance[previous][t] == 1;
                 previous = t, t += step) {
                squaresBehind[b][a] |= squareBits[t];
            }
        }
    }
    for (Square a = 0; a < 64; ++a) {
        Bitboard rays = pieceAttacks[QUEEN][a];
        for (Square b = popHighestSquare(rays); b >= 0; b = popHighestSquare(rays)) {
            const int step = lineStep(a, b);
            for (Square t = a + step; t != b; t += step)
                squaresBetween[a][b] |= squareBits[t];
        }
    }
}

void fillRotatedSquareIndex() {
    for (Square s = 0; s < 64; ++s) {
        const int file = fileOf(s);
        const int rank = rankOf(s);
        RotatedSquareIndex& index = rotatedSquareIndex[s];
        index.lineByte[RANK_LINE] = rank;
        index.lineByte[FILE_LINE] = 8 + file;
        index.lineByte[DIAGONAL_LINE] = 23 + file - rank;
        index.lineByte[ANTI_DIAGONAL_LINE] = 31 + file + rank;
        index.setBit[RANK_LINE] = static_cast<uint8_t>(1 << (7 - file));
        index.setBit[FILE_LINE] = static_cast<uint8_t>(1 << (7 - rank));
        index.setBit[DIAGONAL_LINE] = static_cast<uint8_t>(1 << (7 - rank));
        index.setBit[ANTI_DIAGONAL_LINE] = static_cast<uint8_t>(1 << rank);
        for (int line = 0; line < 4; ++line)
            index.clearBit[line] = static_cast<uint8_t>(~index.setBit[line]);
    }
}

// The line tables of one square: for every kind of line through it and every occupancy byte, the
// squares up to and including the first occupied one each way.
void fillLineAttacks(Square s, LineAttacks& entry) {
    // File and rank steps along each kind of line.
    constexpr int lineSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    for (int line = 0; line < 4; ++line) {
        entry.lineByte[line] = rotatedSquareIndex[s].lineByte[line];
        for (int occupancy = 0; occupancy < 256; ++occupancy) {
            Bitboard attacks = 0;
            for (const int direction : {1, -1}) {
                int file = fileOf(s) + direction * lineSteps[line][0];
                int rank = rankOf(s) + direction * lineSteps[line][1];
                while (isOnBoard(file, rank)) {
                    const Square t = makeSquare(file, rank);
                    attacks |= squareBits[t];
                    if (occupancy & rotatedSquareIndex[t].setBit[line]) break;
                    file += direction * lineSteps[line][0];
                    rank += direction * lineSteps[line][1];
                }
            }
            entry.attacks[line][occupancy] = attacks;
        }
    }
}

void fillCastlingTargets() {
    constexpr uint32_t shortPath = 1u << 5 | 1u << 6;           // files f and g
    constexpr uint32_t longPath = 1u << 1 | 1u << 2 | 1u << 3;  // files b, c and d
    for (Color color : {WHITE, BLACK}) {
        const uint8_t shortRight = color == WHITE ? WHITE_SHORT : BLACK_SHORT;
        const uint8_t longRight = color == WHITE ? WHITE_LONG : BLACK_LONG;
        const Square shortTarget = color == WHITE ? G1 : G8;
        const Square longTarget = color == WHITE ? C1 : C8;
        for (int rights = 0; rights < 16; ++rights) {
            for (uint32_t homeRank = 0; homeRank < 256; ++homeRank) {
                Bitboard targets = 0;
                if ((rights & shortRight) && !(homeRank & shortPath)) targets |= squareBits[shortTarget];
                if ((rights & longRight) && !(homeRank & longPath)) targets |= squareBits[longTarget];
                castlingTargets[color][rights][homeRank] = targets;
            }
        }
    }
}

void fillFileAndRankMasks() {
    for (Square s = 0; s < 64; ++s) {
        for (int file = 0; file < 8; ++file) {
            if (file > fileOf(s)) filesEast[s] |= fileMasks[file];
            if (file < fileOf(s)) filesWest[s] |= fileMasks[file];
        }
        for (int rank = 0; rank < 8; ++rank) {
            if (rank < rankOf(s)) {
                ranksBehind[WHITE][s] |= rankMasks[rank];
                ranksAhead[BLACK][s] |= rankMasks[rank];
            }
            if (rank > rankOf(s)) {
                ranksAhead[WHITE][s] |= rankMasks[rank];
                ranksBehind[BLACK][s] |= rankMasks[rank];
            }
        }
    }
}

// The empty-board rays without the edge square at which each ends.
Bitboard sliderMask(Square s, Bitboard rays) {
    Bitboard mask = 0;
    Bitboard squares = rays;
    for (Square t = popHighestSquare(squares); t >= 0; t = popHighestSquare(squares)) {
        if (squaresBehind[t][s] & rays) mask |= squareBits[t];
    }
    return mask;
}

// Fills one square's attack table at the magic index of every subset of its mask, the attack set
// taken from the line tables of the two line kinds the slider moves along. The subsets come in
// Gray-code order: each differs from the one before by one square, whose bits are toggled in the
// subset and in the line occupancy.
template <typename Magic>
void fillMagicTable(Magic& magic, Bitboard mask, uint64_t multiplier, int shift, int firstLine,
                    const LineAttacks& lineAttacks) {
    magic.mask = mask;
    magic.multiplier = multiplier;
    for (Bitboard& attacks : magic.attacks)
        attacks = 0;
    Square listed[12];
    int count = 0;
    for (Bitboard squares = mask; squares;)
        listed[count++] = popHighestSquare(squares);
    uint8_t occupancy[LINE_COUNT] = {};
    Bitboard subset = 0;
    for (uint32_t n = 0; n < (1u << count); ++n) {
        if (n != 0) {
            const RotatedSquareIndex& toggled = rotatedSquareIndex[listed[lowestBitTable[n]]];
            subset ^= squareBits[listed[lowestBitTable[n]]];
            for (int line = 0; line < 4; ++line)
                occupancy[toggled.lineByte[line]] ^= toggled.setBit[line];
        }
        const Bitboard attacks =
            lineAttacks.attacks[firstLine][occupancy[lineAttacks.lineByte[firstLine]]] |
            lineAttacks.attacks[firstLine + 1][occupancy[lineAttacks.lineByte[firstLine + 1]]];
        magic.attacks[(subset * multiplier) >> shift] = attacks;
    }
}

}  // namespace

int initializeModuleBitboard() {
    static bool initialized = false;
    if (initialized) return 0;
    initialized = true;

    initializeBitTables();

    darkSquares = lightSquares = 0;
    for (Square s = 0; s < 64; ++s) {
        if ((fileOf(s) + rankOf(s)) % 2 == 0) {
            darkSquares |= squareBits[s];
        } else {
            lightSquares |= squareBits[s];
        }
    }
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            fileRangeMasks[i][j] = 0;
            for (int file = std::min(i, j); file <= std::max(i, j); ++file)
                fileRangeMasks[i][j] |= fileMasks[file];
        }
    }
    seventhRankMasks[WHITE] = rankMasks[6];
    seventhRankMasks[BLACK] = rankMasks[1];

    fillPieceAttacks();
    fillLines();
    fillRotatedSquareIndex();
    fillCastlingTargets();
    fillFileAndRankMasks();
    initializeSquareListTable();

    // A square's line tables serve only its own magic tables, so one square's are made at a time.
    LineAttacks lineAttacks;
    for (Square s = 0; s < 64; ++s) {
        fillLineAttacks(s, lineAttacks);
        fillMagicTable(rookMagics[s], sliderMask(s, pieceAttacks[ROOK][s]), rookMagicNumbers[s],
                       ROOK_MAGIC_SHIFT, RANK_LINE, lineAttacks);
        fillMagicTable(bishopMagics[s], sliderMask(s, pieceAttacks[BISHOP][s]), bishopMagicNumbers[s],
                       BISHOP_MAGIC_SHIFT, DIAGONAL_LINE, lineAttacks);
    }
    return 0;
}

}  // namespace velmorant
