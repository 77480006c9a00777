#include "evaluation/kingsafety.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "evaluation/evaluate.h"
#include "evaluation/tables.h"

namespace velmorant {

namespace {

// Penalties by the relative rank of the nearest pawn on a file (0: none there), for the file beside
// the king toward the nearer edge, the king's own file and the file toward the centre.
enum ShelterFile { EDGE_SIDE, KING_FILE, CENTRE_SIDE };
constexpr int shelterPenalty[3][8] = {
    {30, 0, 5, 15, 20, 25, 25, 25},
    {55, 0, 15, 40, 50, 55, 55, 55},
    {30, 0, 10, 20, 25, 30, 30, 30},
};
constexpr int stormPenalty[3][8] = {
    {5, 0, 35, 15, 5, 0, 0, 0},
    {10, 0, 50, 20, 10, 0, 0, 0},
    {10, 0, 50, 20, 10, 0, 0, 0},
};
// By the king file's distance from the nearer edge and the relative rank of the own pawn on the
// king's diagonal toward the centre (0: none).
constexpr int diagonalShelterPenalty[4][8] = {
    {10, 0, 2, 4, 6, 8, 10, 10},
    {8, 0, 2, 4, 6, 7, 8, 8},
    {6, 0, 2, 3, 4, 5, 6, 6},
    {4, 0, 1, 2, 3, 4, 4, 4},
};
// A perfect shelter still counts for something, so that a king never seems entirely safe.
constexpr int MINIMUM_SHELTER = 10;
// The last entry of the king-attack curve.
constexpr int MAXIMUM_ATTACK_INDEX = 99;

// The cache key takes its keys from the Zobrist rows of codes that hold no piece: the king square
// from the rows of codes 0 and 1 by colour, each colour's castling rights from row 2.
constexpr int KING_SQUARE_KEYS = 0;
constexpr int WHITE_CASTLING_KEYS = 128 + 16;
constexpr int BLACK_CASTLING_KEYS = 128 + 32;

// The relative rank of the pawn of the set nearest to the king's rank, among those on the king's
// rank or ahead of it on the file; 0 when there is none.
int nearestPawnRank(Bitboard pawns, Color color, Square king, int file) {
    const Bitboard onFile = pawns & fileMasks[file] & (ranksAhead[color][king] | rankMasks[rankOf(king)]);
    if (!onFile) return 0;
    Bitboard rest = onFile;
    const Square nearest = color == WHITE ? popLowestSquare(rest) : popHighestSquare(rest);
    return relativeRank(color, nearest);
}

}  // namespace

void clearKingSafetyHash(KingSafetyHashEntry* table) {
    for (int index = 0; index < KING_SAFETY_HASH_ENTRIES; ++index) {
        table[index].key = 0;
    }
}

int evaluateKingShelter(const Position& position, Square king, Color color) {
    const Bitboard own = position.piecesByCode[PAWN | color];
    const Bitboard enemy = position.piecesByCode[PAWN | opponentColor(color)];
    const int kingFile = fileOf(king);
    const int edgeDistance = std::min(kingFile, 7 - kingFile);
    const bool queenSide = kingFile <= 3;

    // The nearest own pawn on the diagonal that leads from the king forward toward the centre.
    const int fileStep = queenSide ? 1 : -1;
    const int rankStep = color == WHITE ? 1 : -1;
    int diagonalRank = 0;
    for (int file = kingFile + fileStep, rank = rankOf(king) + rankStep;
         file >= 0 && file < 8 && rank >= 0 && rank < 8; file += fileStep, rank += rankStep) {
        if (testSquare(own, makeSquare(file, rank))) {
            diagonalRank = relativeRank(color, makeSquare(file, rank));
            break;
        }
    }
    int penalty = diagonalShelterPenalty[edgeDistance][diagonalRank];

    // The king's file, then the file to its left, then the one to its right.
    const int edgeSideStep = queenSide ? -1 : 1;
    for (int step : {0, -1, 1}) {
        const int file = kingFile + step;
        if (file < 0 || file > 7) continue;
        const ShelterFile role = step == 0 ? KING_FILE : step == edgeSideStep ? EDGE_SIDE : CENTRE_SIDE;
        const int ownRank = nearestPawnRank(own, color, king, file);
        penalty += shelterPenalty[role][ownRank];
        const int enemyRank = nearestPawnRank(enemy, color, king, file);
        int storm = stormPenalty[role][enemyRank];
        // An enemy pawn stuck against our own one storms at half strength, unless it already stands
        // close to a king still on its first rank.
        if (enemyRank != 0 && enemyRank == ownRank + 1 &&
            !(enemyRank <= 2 && relativeRank(color, king) == 0)) {
            storm /= 2;
        }
        penalty += storm;
    }
    return penalty == 0 ? MINIMUM_SHELTER : penalty;
}

uint64_t getKingSafetyHashKey(const Position& position, Color color) {
    const int castling = color == WHITE ? WHITE_CASTLING_KEYS + (position.castlingRights & 3)
                                        : BLACK_CASTLING_KEYS + (position.castlingRights & 12);
    return position.pawnHashValue ^ zobristKeys[KING_SQUARE_KEYS + color * 64 + position.kingSquare[color]] ^
           zobristKeys[castling];
}

int getKingShelterCached(const Position& position, Color color, KingSafetyHashEntry* table) {
    const uint64_t key = getKingSafetyHashKey(position, color);
    KingSafetyHashEntry& entry = table[key & KING_SAFETY_HASH_INDEX_MASK];
    if (entry.key == key && key != 0) return entry.value;
    // A king that may still castle is half as badly off as its present square says, when the
    // castled square is better.
    const int now = evaluateKingShelter(position, position.kingSquare[color], color);
    int best = now;
    if (position.castlingRights & (color == WHITE ? WHITE_SHORT : BLACK_SHORT)) {
        best = std::min(best, evaluateKingShelter(position, color == WHITE ? G1 : G8, color));
    }
    if (position.castlingRights & (color == WHITE ? WHITE_LONG : BLACK_LONG)) {
        best = std::min(best, evaluateKingShelter(position, color == WHITE ? B1 : B8, color));
    }
    const int value = (now + best) / 2;
    entry.key = key;
    entry.value = value;
    return value;
}

int evaluateKingSafety(const Position& position, EvaluationContext& context, Color color) {
    const Color enemy = opponentColor(color);
    const Square king = position.kingSquare[color];
    const int shelter = getKingShelterCached(position, color, context.kingSafetyHash);

    // Enemy pawns that attack the squares around the king, except one that stands right in front of
    // it and so can no longer attack anything there.
    const Square inFront = color == WHITE ? king + 8 : king - 8;
    Bitboard storming = position.piecesByCode[PAWN | enemy] & kingPawnAttackSquares[enemy][king];
    if (inFront >= 0 && inFront < 64) storming &= ~squareBits[inFront];
    const int near = countBits(storming);

    const int attackers = getEndgameValue(context.kingAttackUnits[enemy]);
    const int weights = getOpeningValue(context.kingAttackUnits[enemy]);
    int index = 0;
    if (context.kingSafetyRelevant[color] && attackers + near / 2 > 1 &&
        context.kingAdjacentAttacks[enemy] > 0) {
        const Bitboard defended = context.attackedBy[color] | context.queenAttacks[color];
        const Bitboard safeForEnemy = ~(defended | position.piecesByColor[enemy]);
        const Bitboard enemyKingAttacks = getKingAttacks(position.kingSquare[enemy]);
        const Bitboard around = getKingAttacks(king);
        const Bitboard weak =
            around & (context.queenAttacks[enemy] | context.attackedBy[enemy] | enemyKingAttacks) & ~defended;
        const bool enemyToMove = position.activeColor == enemy;
        const Square mirrored = color == WHITE ? king : mirrorSquare(king);

        index = shelter / 16 + std::min(25, (attackers + near / 2) * weights / 2) +
                (getMaterialWeight(position, enemy) + 12) * kingSquareAttackWeight[mirrored] / 24 +
                3 * countBits(weak) + 3 * context.kingAdjacentAttacks[enemy];
        index += countBits(context.discoveredCheckers[enemy] & safeForEnemy) * (enemyToMove ? 2 : 1);
        // Contact squares where the queen, backed by another man, gives check.
        index +=
            countBits(weak & context.queenAttacks[enemy] & (context.attackedBy[enemy] | enemyKingAttacks)) *
            (enemyToMove ? 6 : 3);
        // Checks the enemy can give on squares we do not guard.
        const Bitboard rookChecks = getRookAttacks(king, position.allPieces) & safeForEnemy;
        const Bitboard bishopChecks = getBishopAttacks(king, position.allPieces) & safeForEnemy;
        const Bitboard knightChecks = getKnightAttacks(king) & safeForEnemy;
        index += countBits(rookChecks & context.queenAttacks[enemy]) +
                 countBits(rookChecks & context.rookAttacks[enemy]) +
                 countBits(bishopChecks & context.queenAttacks[enemy]) +
                 countBits(bishopChecks & context.bishopAttacks[enemy]) +
                 countBits(knightChecks & context.knightAttacks[enemy]);
        index = std::min(index, MAXIMUM_ATTACK_INDEX);
    }
    return shelter + kingAttackCurve[index];
}

}  // namespace velmorant
