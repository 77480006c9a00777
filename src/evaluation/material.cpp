#include "evaluation/material.h"

#include <algorithm>
#include <bitset>
#include <memory>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "evaluation/tables.h"

namespace velmorant {

MaterialInfo materialInfoTable[MATERIAL_CLASSES * MATERIAL_CLASSES];

namespace {

// By a side's pawn count << 12 and its queen, rook and knight nibbles of the material signature.
// Every nibble value and pawn count has its entry, so a position set up with more men of a kind than
// a game can have saturates like any other instead of falling outside the table.
constexpr int PAWN_COUNT_SHIFT = 12;
constexpr int SIGNATURE_NIBBLES = 0xFFF;
MaterialClass materialClassBase[16 << PAWN_COUNT_SHIFT];

constexpr int BLACK_SIGNATURE_SHIFT = 16;

// A class taken apart into its counts, for the rules below.
struct Men {
    int queen, rooks, light, dark, knights, pawns;

    explicit Men(MaterialClass c)
        : queen(c & 1),
          rooks((c >> 1) & 3),
          light((c >> 3) & 1),
          dark((c >> 4) & 1),
          knights((c >> 5) & 3),
          pawns((c >> 7) & 3) {}

    int bishops() const { return light + dark; }
    int pieces() const { return queen + rooks + bishops() + knights; }
    bool hasBishop() const { return bishops() > 0; }
};

MaterialClass makeClass(int queen, int rooks, int light, int dark, int knights, int pawns) {
    return std::min(queen, 1) * CLASS_QUEEN | std::min(rooks, 3) * CLASS_ROOK | light * CLASS_LIGHT_BISHOP |
           dark * CLASS_DARK_BISHOP | std::min(knights, 3) * CLASS_KNIGHT | std::min(pawns, 3) * CLASS_PAWN;
}

bool canWinAfterReduction(MaterialClass x, MaterialClass y) {
    reduceMaterial(x, y);
    return classifyMaterial(x, y).canWin;
}

// The scale a side keeps when one of its pawns is given up for a defending piece: after the
// exchange it could no longer win, so the defender's piece is worth a sacrifice. canWin answers
// canWinAfterReduction.
template <typename CanWinAfterReduction>
int getSacrificeKind(MaterialClass x, MaterialClass y, CanWinAfterReduction canWin) {
    const MaterialClass fewer = x - CLASS_PAWN;
    const Men them(y);
    if (them.rooks > 0 && !canWin(fewer, y - CLASS_ROOK)) return 6;
    if ((them.light && !canWin(fewer, y - CLASS_LIGHT_BISHOP)) ||
        (them.dark && !canWin(fewer, y - CLASS_DARK_BISHOP))) {
        return 10;
    }
    if (them.knights > 0 && !canWin(fewer, y - CLASS_KNIGHT)) return 8;
    return 0;
}

int scaleForSacrifice(int sacrifice) {
    switch (sacrifice) {
        case 6:
            return 1;
        case 8:
            return 4;
        case 10:
            return 2;
        default:
            return FULL_SCALE;
    }
}

// D, the defending king, stands in front of the pawn: on its file or the files beside it, level
// with it or ahead.
bool isInFrontOf(Color side, Square defendingKing, Square pawn) {
    return (forwardZone[side][pawn] & squareBits[defendingKing]) != 0;
}

constexpr Bitboard ROOK_FILES = fileMasks[0] | fileMasks[7];

// The one square of a set of one.
Square onlySquare(Bitboard set) {
    return popHighestSquare(set);
}

// The files that hold a man of the set, one bit per file.
constexpr int occupiedFiles(Bitboard set) {
    set |= set >> 32;
    set |= set >> 16;
    set |= set >> 8;
    return static_cast<int>(set & 0xFF);
}

constexpr bool isOnFilesExactly(Bitboard pawns, int first, int second) {
    return occupiedFiles(pawns) == (1 << first | 1 << second);
}

constexpr bool isOnOneFile(Bitboard pawns) {
    const int files = occupiedFiles(pawns);
    return files != 0 && (files & (files - 1)) == 0;
}

// A rook pawn is a draw when the defending king stands in front of every one of them.
int scalePawnsOnly(const Position& position, Color side, Square defendingKing) {
    const Bitboard pawns = position.piecesByCode[PAWN | side];
    if (pawns & ~ROOK_FILES) return FULL_SCALE;
    for (Bitboard rest = pawns; rest;) {
        if (!isInFrontOf(side, defendingKing, popHighestSquare(rest))) return FULL_SCALE;
    }
    return 0;
}

// Two knights win only against a pawn held back far enough for one knight to blockade it.
int scaleKnightsAgainstPawns(const Position& position, Color side) {
    return (position.piecesByCode[PAWN | opponentColor(side)] & knightBlockadeArea[side]) ? 8 : 0;
}

// Rook pawns whose promotion square the bishop does not control do not count while the defending
// king holds that corner; opposite-coloured bishops need two more pawns.
int scaleBishopAndPawns(const Position& position, Color side, Square defendingKing) {
    const Color other = opponentColor(side);
    const Bitboard ownBishops = position.piecesByCode[BISHOP | side];
    const bool lightBishop = (ownBishops & lightSquares) != 0;
    const Square corner = side == WHITE ? (lightBishop ? H8 : A8) : (lightBishop ? A1 : H1);
    const Bitboard pawns = position.piecesByCode[PAWN | side];
    Bitboard counted = pawns;
    if (squareDistance[defendingKing][corner] <= 1 && !(pawns & adjacentFiles[corner])) {
        counted &= ~fileMasks[fileOf(corner)];
    }
    const int countedPawns = countBits(counted);
    const Bitboard theirBishops = position.piecesByCode[BISHOP | other];
    if (countBits(ownBishops) == 1 && countBits(theirBishops) == 1 &&
        ((ownBishops & lightSquares) != 0) != ((theirBishops & lightSquares) != 0)) {
        return countedPawns >= 2 ? 8 : 0;
    }
    return countedPawns > 0 ? FULL_SCALE : 0;
}

// A rook and pawn draw against a rook when the defending king blocks a wing pawn or a pawn that has
// not yet come far.
int scaleRookAndPawn(const Position& position, Color side, Square defendingKing) {
    const Square pawn = onlySquare(position.piecesByCode[PAWN | side]);
    if (!isInFrontOf(side, defendingKing, pawn)) return FULL_SCALE;
    if (wingFiles & squareBits[pawn]) return 2;
    constexpr int advancedRank = 5;
    if (relativeRank(side, position.kingSquare[side]) < advancedRank ||
        relativeRank(side, pawn) < advancedRank) {
        return 2;
    }
    return FULL_SCALE;
}

int scaleRookAndTwoPawns(const Position& position, Color side, Square defendingKing) {
    if (relativeRank(side, defendingKing) == 7) return FULL_SCALE;
    const Bitboard pawns = position.piecesByCode[PAWN | side];
    for (Bitboard rest = pawns; rest;) {
        const Square pawn = popHighestSquare(rest);
        if (isInFrontOf(side, defendingKing, pawn)) continue;
        const int files = fileDistance[defendingKing][pawn];
        if (files > 2 || (files == 2 && relativeRank(side, pawn) >= relativeRank(side, defendingKing))) {
            return FULL_SCALE;
        }
    }
    return isOnFilesExactly(pawns, 0, 2) || isOnFilesExactly(pawns, 5, 7) || isOnOneFile(pawns) ? 4
                                                                                                : FULL_SCALE;
}

int scaleQueenAndPawn(const Position& position, Color side, Square defendingKing) {
    const Square pawn = onlySquare(position.piecesByCode[PAWN | side]);
    const int closer =
        squareDistance[defendingKing][pawn] <= squareDistance[position.kingSquare[side]][pawn] ? 2 : 1;
    const bool inFront = isInFrontOf(side, defendingKing, pawn);
    if (relativeRank(side, pawn) > 5 || (fileOf(pawn) >= 2 && fileOf(pawn) <= 5)) {
        return inFront ? 4 : FULL_SCALE / closer;
    }
    return inFront ? 1 : 4 / closer;
}

int scaleQueenAndTwoPawns(const Position& position, Color side, Square defendingKing) {
    const Bitboard pawns = position.piecesByCode[PAWN | side];
    for (Bitboard rest = pawns; rest;) {
        if (!isInFrontOf(side, defendingKing, popHighestSquare(rest))) return FULL_SCALE;
    }
    return isOnFilesExactly(pawns, 0, 1) || isOnFilesExactly(pawns, 6, 7) || isOnOneFile(pawns) ? 4
                                                                                                : FULL_SCALE;
}

}  // namespace

void initializeMaterialSignatureIndex() {
    for (int pawns = 0; pawns < 16; ++pawns) {
        for (int nibbles = 0; nibbles <= SIGNATURE_NIBBLES; ++nibbles) {
            const int queens = nibbles & 15;
            const int rooks = (nibbles >> 4) & 15;
            const int knights = (nibbles >> 8) & 15;
            materialClassBase[pawns << PAWN_COUNT_SHIFT | nibbles] =
                makeClass(queens, rooks, 0, 0, knights, pawns);
        }
    }
}

int getMaterialClassIndex(const Position& position) {
    int index = 0;
    for (Color color : {WHITE, BLACK}) {
        const uint32_t nibbles =
            (position.materialSignature >> (BLACK_SIGNATURE_SHIFT * color)) & SIGNATURE_NIBBLES;
        const Bitboard bishops = position.piecesByCode[BISHOP | color];
        MaterialClass materialClass =
            materialClassBase[position.pawnCount[color] << PAWN_COUNT_SHIFT | nibbles];
        if (bishops & lightSquares) materialClass |= CLASS_LIGHT_BISHOP;
        if (bishops & darkSquares) materialClass |= CLASS_DARK_BISHOP;
        index += materialClass * (color == WHITE ? 1 : MATERIAL_CLASSES);
    }
    return index;
}

MaterialVerdict classifyMaterial(MaterialClass x, MaterialClass y) {
    const Men us(x);
    const Men them(y);
    if (us.pieces() == 0 && us.pawns > 0) return {true, PAWNS_ONLY};
    if (us.knights == 2 && us.pieces() == 2 && us.pawns == 0 && them.pieces() == 0 && them.pawns > 0) {
        return {true, KNIGHTS_AGAINST_PAWNS};
    }
    if (us.bishops() == 1 && us.pieces() == 1 && us.pawns > 0) return {true, BISHOP_AND_PAWNS};
    if (us.rooks == 1 && us.pieces() == 1) {
        if (us.pawns == 1 && them.hasBishop()) return {true, ROOK_PAWN_AGAINST_BISHOP};
        if (us.pawns == 1 && them.rooks > 0) return {true, ROOK_AND_PAWN};
        if (us.pawns == 2 && them.rooks > 0) return {true, ROOK_AND_TWO_PAWNS};
    }
    if (us.queen && us.pieces() == 1) {
        if (us.pawns == 1 && them.queen) return {true, QUEEN_AND_PAWN};
        if (us.pawns == 2 && them.queen) return {true, QUEEN_AND_TWO_PAWNS};
    }
    const bool canWin = us.pawns + us.queen + us.rooks > 0 || us.knights >= 3 || (us.light && us.dark) ||
                        (us.knights > 0 && us.hasBishop());
    return {canWin, NO_SPECIAL_ENDGAME};
}

namespace {

// Takes off the first pair of like material that the rules allow; false when none is left. Every
// step takes a man from each side, so both classes come out smaller.
bool reduceMaterialStep(MaterialClass& x, MaterialClass& y) {
    const Men us(x);
    const Men them(y);
    const bool noPawns = us.pawns == 0 && them.pawns == 0;
    // Two knights and a third piece against much less keep their knights: the pair still works.
    const bool lockUs = noPawns && us.knights == 2 && us.pieces() == 3 && us.pieces() - them.pieces() > 1;
    const bool lockThem =
        noPawns && them.knights == 2 && them.pieces() == 3 && them.pieces() - us.pieces() > 1;
    if (!lockUs && !lockThem) {
        if (us.queen && them.queen) {
            x -= CLASS_QUEEN, y -= CLASS_QUEEN;
            return true;
        }
        if (us.rooks > 0 && them.rooks > 0) {
            x -= CLASS_ROOK, y -= CLASS_ROOK;
            return true;
        }
        const MaterialClass bishopPairs[4][2] = {{CLASS_LIGHT_BISHOP, CLASS_LIGHT_BISHOP},
                                                 {CLASS_DARK_BISHOP, CLASS_DARK_BISHOP},
                                                 {CLASS_LIGHT_BISHOP, CLASS_DARK_BISHOP},
                                                 {CLASS_DARK_BISHOP, CLASS_LIGHT_BISHOP}};
        for (const auto& pair : bishopPairs) {
            if ((x & pair[0]) && (y & pair[1])) {
                x -= pair[0], y -= pair[1];
                return true;
            }
        }
    }
    if (us.knights > 0 && them.knights > 0) {
        x -= CLASS_KNIGHT, y -= CLASS_KNIGHT;
        return true;
    }
    if (!lockUs && us.bishops() == 1 && them.knights > 0) {
        x -= us.light ? CLASS_LIGHT_BISHOP : CLASS_DARK_BISHOP;
        y -= CLASS_KNIGHT;
        return true;
    }
    if (!lockThem && us.knights > 0 && them.bishops() == 1) {
        x -= CLASS_KNIGHT;
        y -= them.light ? CLASS_LIGHT_BISHOP : CLASS_DARK_BISHOP;
        return true;
    }
    return false;
}

}  // namespace

void reduceMaterial(MaterialClass& x, MaterialClass& y) {
    while (reduceMaterialStep(x, y)) {
    }
}

int getPawnlessScale(MaterialClass x, MaterialClass y) {
    reduceMaterial(x, y);
    const Men us(x);
    const Men them(y);
    const int pieces = us.pieces();
    if (pieces == 0) return 0;
    if (pieces == 1) {
        if (us.queen) {
            if ((them.rooks > 0 && them.rooks + them.bishops() + them.knights > 1) || them.knights >= 2)
                return 1;
        } else if (us.rooks > 0) {
            if (them.pieces() > 0) return them.pieces() == 1 && them.rooks == 0 && !them.queen ? 2 : 1;
        } else {
            return 0;
        }
    } else if (pieces <= 3 && !us.queen) {
        if (them.queen) return us.rooks >= 2 ? 8 : 1;
        if (us.rooks == 0 && us.bishops() <= 1 && them.rooks > 0) return 2;
    }
    if (us.light && us.dark) {
        if (them.pieces() == 1 && them.rooks == 1) return pieces == 2 ? 1 : 12;
        return them.knights > 0 ? 8 : FULL_SCALE;
    }
    return FULL_SCALE;
}

namespace {

template <typename CanWinAfterReduction>
int scaleWithPawns(MaterialClass x, MaterialClass y, CanWinAfterReduction canWin) {
    const Men us(x);
    const Men them(y);
    const int sacrifice = getSacrificeKind(x, y, canWin);
    const bool opposite = us.hasBishop() && ((them.light && !us.light) || (them.dark && !us.dark));
    switch (us.pieces()) {
        case 0:
            if (us.pawns == 1) {
                if (them.queen || them.rooks > 0 || them.hasBishop()) return 0;
                return them.knights > 0 ? 4 : FULL_SCALE;
            }
            if (us.pawns == 2) return them.queen + them.rooks + them.bishops() < 2 ? 8 : 2;
            return FULL_SCALE;
        case 1:
            if (opposite) return us.pawns >= 2 ? 8 : 0;
            if (us.pawns == 1) {
                if (us.queen) {
                    if (them.rooks >= 2) return 1;
                    if (them.rooks + them.bishops() + them.knights > 1) return 12;
                }
                return scaleForSacrifice(sacrifice);
            }
            return FULL_SCALE;
        case 2:
            if (us.pawns == 1) {
                if (us.rooks == 2 && them.queen) return 2;
                if (sacrifice != 0) return scaleForSacrifice(sacrifice);
            }
            if (!us.queen && us.rooks < 2 && them.rooks == us.rooks && opposite) return 12;
            return FULL_SCALE;
        default:
            return FULL_SCALE;
    }
}

// canWinAfterReduction for every pair of classes at once, index x + 512 y. A step of the reduction
// leads to a pair of smaller classes, whose answer is already there.
using ReducedWins = std::bitset<std::size_t{MATERIAL_CLASSES} * MATERIAL_CLASSES>;

void fillReducedWins(ReducedWins& wins) {
    for (MaterialClass x = 0; x < MATERIAL_CLASSES; ++x) {
        for (MaterialClass y = 0; y < MATERIAL_CLASSES; ++y) {
            MaterialClass reducedX = x;
            MaterialClass reducedY = y;
            wins[x + MATERIAL_CLASSES * y] = reduceMaterialStep(reducedX, reducedY)
                                                 ? wins[reducedX + MATERIAL_CLASSES * reducedY]
                                                 : classifyMaterial(x, y).canWin;
        }
    }
}

}  // namespace

int getPawnScale(MaterialClass x, MaterialClass y) {
    return scaleWithPawns(x, y, canWinAfterReduction);
}

void initializeMaterialInfo() {
    // A side's scale and code depend on its class and the other side's, not on its colour: each
    // ordered pair of classes is worked out once, as White's half of one entry and Black's half of
    // the entry with the colours exchanged.
    const auto wins = std::make_unique<ReducedWins>();
    fillReducedWins(*wins);
    const auto canWin = [&wins](MaterialClass x, MaterialClass y) {
        return (*wins)[x + MATERIAL_CLASSES * y];
    };
    for (MaterialClass x = 0; x < MATERIAL_CLASSES; ++x) {
        for (MaterialClass y = 0; y < MATERIAL_CLASSES; ++y) {
            const MaterialVerdict verdict = classifyMaterial(x, y);
            int scale;
            if (!verdict.canWin) {
                scale = 0;
            } else if (Men(x).pawns > 0) {
                scale = scaleWithPawns(x, y, canWin);
            } else {
                // Material that wins only as long as nothing cancels out is worth next to nothing.
                scale = canWin(x, y) ? getPawnlessScale(x, y) : 1;
            }
            MaterialInfo& asWhite = materialInfoTable[x + MATERIAL_CLASSES * y];
            MaterialInfo& asBlack = materialInfoTable[y + MATERIAL_CLASSES * x];
            asWhite.scale[WHITE] = asBlack.scale[BLACK] = static_cast<uint8_t>(scale);
            asWhite.specialCode[WHITE] = asBlack.specialCode[BLACK] = verdict.code;
        }
    }
}

int getDrawScaleFactor(const Position& position, uint32_t code, Color side) {
    const Square defendingKing = position.kingSquare[opponentColor(side)];
    switch (code) {
        case PAWNS_ONLY:
            return scalePawnsOnly(position, side, defendingKing);
        case KNIGHTS_AGAINST_PAWNS:
            return scaleKnightsAgainstPawns(position, side);
        case BISHOP_AND_PAWNS:
            return scaleBishopAndPawns(position, side, defendingKing);
        case ROOK_AND_PAWN:
            return scaleRookAndPawn(position, side, defendingKing);
        case ROOK_AND_TWO_PAWNS:
            return scaleRookAndTwoPawns(position, side, defendingKing);
        case QUEEN_AND_PAWN:
            return scaleQueenAndPawn(position, side, defendingKing);
        case QUEEN_AND_TWO_PAWNS:
            return scaleQueenAndTwoPawns(position, side, defendingKing);
        default:
            return FULL_SCALE;
    }
}

}  // namespace velmorant
