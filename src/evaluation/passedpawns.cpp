#include "evaluation/passedpawns.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "evaluation/evaluate.h"
#include "evaluation/tables.h"

namespace velmorant {

namespace {

constexpr PackedScore S(int opening, int endgame) {
    return makeScore(opening, endgame);
}

constexpr PackedScore BLOCKED_PAWN_PENALTY = S(3, 10);
constexpr PackedScore DOUBLE_THREAT_BONUS = S(15, 25);

// By relative rank: how near an unstoppable pawn is to queening, in 256ths of a queen's worth.
constexpr int passedPawnRankWeights[8] = {0, 0, 0, 26, 77, 154, 256, 0};
constexpr int UNSTOPPABLE_PAWN_VALUE = 800;

template <Color Us>
constexpr Square squareAhead(Square square) {
    return Us == WHITE ? square + 8 : square - 8;
}

constexpr bool isRookFile(Square square) {
    return fileOf(square) == 0 || fileOf(square) == 7;
}

// The pawn runs home before the lone enemy king can catch it: the king is outside its square, the
// own king escorts it to the promotion square, or the own king leads it with the opponent having
// nothing to run with.
template <Color Us>
bool isUnstoppable(const Position& position, const EvaluationContext& context, Square pawn) {
    constexpr Color Them = opponentColor(Us);
    const Square ownKing = position.kingSquare[Us];
    const Square enemyKing = position.kingSquare[Them];
    const Bitboard path = frontSpans[Us][pawn];
    // With the defender to move, its king gets one step more: the square of the pawn one rank back.
    const Square raceSquare = position.activeColor == Us ? pawn : squareAhead<Them>(pawn);
    if (!testSquare(squareOfPawn[Us][raceSquare], enemyKing) && !(path & position.piecesByColor[Us]))
        return true;
    const Square promotion = makeSquare(fileOf(pawn), Us == WHITE ? 7 : 0);
    if (squareDistance[ownKing][pawn] == 1 && (fileOf(ownKing) != fileOf(pawn) || !isRookFile(pawn)) &&
        squareDistance[ownKing][promotion] <= 1) {
        return true;
    }
    return !context.hasPassedOrCandidate[Them] && isKingLeadingPawn(position, pawn, Us);
}

// The score of one passed pawn as (opening, endgame) from its own side's point of view, raising the
// defender's king danger by it.
template <Color Us>
PackedScore scorePassedPawn(const Position& position, EvaluationContext& context, Square pawn) {
    constexpr Color Them = opponentColor(Us);
    const int rank = relativeRank(Us, pawn);
    const int defenderPieces = getNonPawnCount(position, Them);
    const int scale = 121 - 3 * (3 * getPieceCount(position, QUEEN | Them) +
                                 getPieceCount(position, ROOK | Them) + defenderPieces);
    PackedScore score = 0;

    bool unstoppable = false;
    if (defenderPieces == 1 && isUnstoppable<Us>(position, context, pawn)) {
        unstoppable = true;
        score += S(0, getPassedPawnRankWeight(rank));
    }

    const int k = (rank - 1) * (rank - 2);
    int value = 10 * (rank - 1) * (rank - 1) + 10;
    if (k > 0 && !unstoppable) {
        const Square front = squareAhead<Us>(pawn);
        const Square ownKing = position.kingSquare[Us];
        const Square enemyKing = position.kingSquare[Them];
        value += 6 * k * squareDistance[enemyKing][front] - 4 * k * squareDistance[ownKing][front];
        if (position.board[front] == NO_PIECE) {
            const Bitboard path = frontSpans[Us][pawn];
            const Bitboard defended = context.attackedBy[Us] | getKingAttacks(ownKing);
            Bitboard hit = path & (context.attackedBy[Them] | getKingAttacks(enemyKing));
            // A rook or queen behind the pawn holds the whole path once the pawn itself is attacked.
            const Bitboard heavyBehind =
                (position.piecesByCode[ROOK | Them] | position.piecesByCode[QUEEN | Them]) &
                frontSpans[Them][pawn] & getRookAttacks(pawn, position.allPieces);
            if (testSquare(context.attackedBy[Them], pawn) && heavyBehind) hit = path;
            const Bitboard stop = (path & position.piecesByColor[Them]) | hit;
            if (stop) {
                value += (stop & ~defended) ? 6 * k : 10 * k;
            } else {
                value += (path & ~defended) ? 14 * k : 18 * k;
            }
            if (!(path & position.piecesByColor[Us])) value += k;
        }
    }

    if (sameRankNeighbours[pawn] & position.piecesByCode[PAWN | Us]) {
        value += 20 * (rank - 1);
    } else if (testSquare(context.pawnAttacks[Us], pawn)) {
        value += 12 * (rank - 1);
    }

    // A knight is bad at stopping a rook pawn; a rook or queen is good at it.
    if (isRookFile(pawn)) {
        if (defenderPieces == 2 && position.piecesByCode[KNIGHT | Them]) {
            value += value / 4;
        } else if (hasRookOrQueen(position, Them)) {
            value -= value / 4;
        }
    }

    const int opening = 20 * k * scale / 256;
    const int endgame = value * scale / 256;
    context.kingDanger[Them] = std::max({context.kingDanger[Them], opening, endgame});
    return score + S(opening, endgame);
}

template <Color Us>
PackedScore scorePassedPawns(const Position& position, EvaluationContext& context) {
    PackedScore score = 0;
    for (Bitboard passed = context.passedPawns[Us]; passed;) {
        score += scorePassedPawn<Us>(position, context, popHighestSquare(passed));
    }
    return score;
}

// Squares in our part of the centre that enemy pawns do not attack and we hold at least as well as
// the enemy, counted twice where our pawns cover them from in front.
template <Color Us>
int countSpace(const Position& position, const EvaluationContext& context) {
    constexpr Color Them = opponentColor(Us);
    const Bitboard pawns = position.piecesByCode[PAWN | Us];
    const Bitboard space = spaceZone[Us] & ~(context.pawnAttacks[Them] | pawns |
                                             (context.attackedBy[Them] & ~context.attackedBy[Us]));
    const Bitboard behind = Us == WHITE ? (pawns >> 8 | pawns >> 16) : (pawns << 8 | pawns << 16);
    return countBits(space) + countBits(space & behind);
}

}  // namespace

int getPassedPawnRankWeight(int rank) {
    return (passedPawnRankWeights[rank] * UNSTOPPABLE_PAWN_VALUE + 128) / 256;
}

bool isKingLeadingPawn(const Position& position, Square pawn, Color color) {
    const Square king = position.kingSquare[color];
    const Square enemyKing = position.kingSquare[opponentColor(color)];
    const int kingRank = relativeRank(color, king);
    const int files = fileDistance[king][pawn];
    if (!isRookFile(pawn)) {
        if (kingRank < 5 || kingRank > 6 || kingRank <= relativeRank(color, pawn) || files > 1) return false;
    } else if (kingRank < 6 || files != 1) {
        return false;
    }
    if (squareDistance[king][pawn] > 2) return false;
    return !(position.activeColor != color && squareDistance[king][pawn] != 1 &&
             squareDistance[enemyKing][pawn] < 2);
}

void evaluateBlockedPawns(const Position& position, EvaluationContext& context) {
    const int white = countBits(position.piecesByCode[WHITE_PAWN] & position.allPieces >> 8);
    const int black = countBits(position.piecesByCode[BLACK_PAWN] & position.allPieces << 8);
    context.balance -= (white - black) * BLOCKED_PAWN_PENALTY;
}

void evaluatePassedPawns(const Position& position, EvaluationContext& context) {
    const PackedScore white = scorePassedPawns<WHITE>(position, context);
    const PackedScore black = scorePassedPawns<BLACK>(position, context);
    context.balance += white - black;
}

bool hasRookOrQueen(const Position& position, Color color) {
    return (position.piecesByCode[ROOK | color] | position.piecesByCode[QUEEN | color]) != 0;
}

bool isWeakerKingEnding(const Position& position, Color color) {
    const Color other = opponentColor(color);
    return position.pawnCount[WHITE] == 0 && position.pawnCount[BLACK] == 0 &&
           getNonPawnCount(position, color) <= 2 &&
           getMaterialWeight(position, color) < getMaterialWeight(position, other);
}

int getWeakerKingPenalty(const Position& position, Color color) {
    const Color other = opponentColor(color);
    const Square king = position.kingSquare[color];
    // A bishop without heavy pieces mates only in the corner of its own colour.
    const int* table = kingEdgeTable;
    const Bitboard bishops = position.piecesByCode[BISHOP | other];
    if (!hasRookOrQueen(position, other) && bishops) {
        if (!(bishops & lightSquares)) {
            table = darkCornerTable;
        } else if (!(bishops & darkSquares)) {
            table = lightCornerTable;
        }
    }
    return 15 * table[king] - 5 * squareDistance[king][position.kingSquare[other]] + 35;
}

void evaluateOccupation(const Position& position, EvaluationContext& context) {
    // All sixteen men of a side in the enemy half count as fifteen: no game reaches it.
    constexpr int mostCounted = 15;
    const int white = std::min(countBits(position.piecesByColor[WHITE] & upperHalf), mostCounted);
    const int black = std::min(countBits(position.piecesByColor[BLACK] & lowerHalf), mostCounted);
    context.balance += (white + context.occupationCount[WHITE]) * occupationBonus[white] -
                       (black + context.occupationCount[BLACK]) * occupationBonus[black];
}

int getSpaceWeight(const Position& position) {
    const int minors = countBits(position.piecesByCode[WHITE_KNIGHT] | position.piecesByCode[BLACK_KNIGHT] |
                                 position.piecesByCode[WHITE_BISHOP] | position.piecesByCode[BLACK_BISHOP]);
    return minors * minors;
}

int getSpaceCount(const Position& position, const EvaluationContext& context, Color color) {
    return color == WHITE ? countSpace<WHITE>(position, context) : countSpace<BLACK>(position, context);
}

void addWhiteDoubleThreatBonus(EvaluationContext& context) {
    if (context.threatCount[WHITE] > 1) context.balance += DOUBLE_THREAT_BONUS;
}

void addBlackDoubleThreatBonus(EvaluationContext& context) {
    if (context.threatCount[BLACK] > 1) context.balance -= DOUBLE_THREAT_BONUS;
}

}  // namespace velmorant
