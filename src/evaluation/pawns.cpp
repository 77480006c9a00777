#include "evaluation/pawns.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "evaluation/tables.h"

namespace velmorant {

namespace {

constexpr PackedScore S(int opening, int endgame) {
    return makeScore(opening, endgame);
}

// By file.
constexpr PackedScore backwardPawnPenalty[8] = {S(7, 9),   S(10, 10), S(12, 10), S(12, 10),
                                                S(12, 10), S(12, 10), S(10, 10), S(7, 9)};
constexpr PackedScore backwardOpenPawnPenalty[8] = {S(11, 13), S(15, 14), S(18, 14), S(18, 14),
                                                    S(18, 14), S(18, 14), S(15, 14), S(11, 13)};
constexpr PackedScore isolatedPawnPenalty[8] = {S(9, 9),   S(13, 11), S(14, 11), S(14, 11),
                                                S(14, 11), S(14, 11), S(13, 11), S(9, 9)};
constexpr PackedScore isolatedOpenPawnPenalty[8] = {S(13, 14), S(19, 16), S(21, 16), S(21, 16),
                                                    S(21, 16), S(21, 16), S(19, 16), S(13, 14)};
constexpr PackedScore doubledPawnPenalty[8] = {S(5, 13), S(7, 15), S(8, 15), S(8, 15),
                                               S(8, 15), S(8, 15), S(7, 15), S(5, 13)};
// Opening half only.
constexpr PackedScore connectedPawnBonus[8] = {S(4, 0), S(5, 0), S(5, 0), S(6, 0),
                                               S(6, 0), S(5, 0), S(5, 0), S(4, 0)};
// By the pawn's rank counted from its own side.
constexpr PackedScore candidatePawnBonus[8] = {S(0, 0),   S(2, 5),   S(2, 5), S(5, 11),
                                               S(13, 26), S(32, 64), S(0, 0), S(0, 0)};
// A weak pawn that stands where two defended enemy pawns hold the squares in front of it.
constexpr PackedScore CRAMPED_WEAK_PAWN_PENALTY = S(2, 3);

// One rank toward the enemy, or back toward the own side.
template <Color Us>
constexpr Bitboard forward(Bitboard set) {
    return Us == WHITE ? set << 8 : set >> 8;
}
template <Color Us>
constexpr Bitboard backward(Bitboard set) {
    return Us == WHITE ? set >> 8 : set << 8;
}

// Each square of the set and the six squares ahead of it on its file.
template <Color Us>
constexpr Bitboard fillForward(Bitboard set) {
    for (int step = 0; step < 6; ++step) {
        set |= forward<Us>(set);
    }
    return set;
}

// The squares beside the pawns on their own rank.
constexpr Bitboard besidePawns(Bitboard pawns) {
    return (pawns & notFileA) >> 1 | (pawns & notFileH) << 1;
}

// The squares that two pawns of the colour attack at once.
template <Color Us>
constexpr Bitboard doublyAttacked(Bitboard pawns) {
    if constexpr (Us == WHITE) {
        return (pawns & notFileA) << 7 & (pawns & notFileH) << 9;
    } else {
        return (pawns & notFileA) >> 9 & (pawns & notFileH) >> 7;
    }
}

// Every set of one side that can be taken from its own pawns and the enemy's fills; the sets that
// need the enemy's pawn attacks follow once both sides have theirs.
template <Color Us>
void analyseOwnPawns(const Position& position, EvaluationContext& context) {
    constexpr Color Them = opponentColor(Us);
    const Bitboard ours = position.piecesByCode[PAWN | Us];
    context.pawnFrontFill[Us] = fillForward<Us>(ours);
    context.pawnRearSpan[Us] = fillForward<Them>(backward<Us>(ours));
    context.pawnAttacks[Us] = getPawnSetAttacks<Us>(ours);
    context.doubledPawns[Us] = ours & context.pawnRearSpan[Us];
}

template <Color Us>
void analyseAgainstEnemyPawns(const Position& position, EvaluationContext& context) {
    constexpr Color Them = opponentColor(Us);
    const Bitboard ours = position.piecesByCode[PAWN | Us];
    const Bitboard theirs = position.piecesByCode[PAWN | Them];
    const Bitboard allPawns = ours | theirs;
    const Bitboard beside = besidePawns(ours);
    const Bitboard theirBeside = besidePawns(theirs);
    // Every square our pawns attack now or could attack after advancing, and the enemy's likewise.
    const Bitboard span = getPawnSetAttacks<Us>(context.pawnFrontFill[Us]);
    const Bitboard theirSpan = getPawnSetAttacks<Them>(context.pawnFrontFill[Them]);
    const Bitboard ourAttacks = context.pawnAttacks[Us];
    const Bitboard theirAttacks = context.pawnAttacks[Them];
    const Bitboard notOurs = ~(context.pawnRearSpan[Us] | context.pawnFrontFill[Them]);

    context.passedPawns[Us] = ours & notOurs & ~theirSpan;
    context.holes[Us] =
        context.pawnFrontFill[Us] & ~(context.pawnRearSpan[Them] | span | allPawns) & holeRegion[Us];
    context.candidatePawns[Us] = ours & ~context.passedPawns[Us] & (beside | span) & notOurs;
    const Bitboard blocked = ours & backward<Us>(theirs);
    context.blockedSupportedPawns[Us] = blocked & (relativeRankMask(Us, 4) | relativeRankMask(Us, 5)) &
                                        ourAttacks & ~(theirSpan | theirBeside);
    context.hasPassedOrCandidate[Us] =
        (context.passedPawns[Us] | context.candidatePawns[Us] | context.blockedSupportedPawns[Us]) != 0;
    context.connectedPawns[Us] = ours & (beside | ourAttacks);

    // Weak: no neighbour on its rank, no own pawn behind on a file beside it that defends it or can
    // come up to, and no neighbour that can step up beside it, by a single or the double step.
    const Bitboard step = backward<Us>(beside & ~(allPawns | theirAttacks));
    const Bitboard doubleStep = backward<Us>(step & relativeRankMask(Us, 2) & ~(allPawns | theirAttacks));
    context.weakPawns[Us] = ours & ~(beside | span | step | doubleStep);

    // Where our pawns can stand and attack from: where they are, and the squares one or two steps
    // ahead that are safe from enemy pawns or defended by our own.
    const Bitboard one = forward<Us>(ours) & ~allPawns;
    const Bitboard two = forward<Us>(one & relativeRankMask(Us, 2) & ~theirAttacks) & ~allPawns;
    const Bitboard stand =
        ours | (one & ~theirAttacks) | (one & ourAttacks) | (two & ~theirAttacks) | (two & ourAttacks);
    context.pawnAttackReach[Us] = getPawnSetAttacks<Us>(stand);

    // Squares held by two enemy pawns that are both defended and that none of ours can ever attack,
    // with the five squares behind each.
    Bitboard cramped = doublyAttacked<Them>(theirs & theirAttacks) & ~span;
    cramped |= backward<Us>(cramped);
    const Bitboard twoBack = backward<Us>(backward<Us>(cramped));
    context.crampedPawnZone[Us] = cramped | twoBack | backward<Us>(backward<Us>(twoBack));

    // Pawns weigh on the colour of their squares, a blocked pawn twice.
    context.pawnWeightOnLight[Us] = context.pawnWeightOnDark[Us] = 0;
    for (Bitboard rest = ours; rest;) {
        const Square square = popHighestSquare(rest);
        const int weight = pawnSquareWeight[square] * (testSquare(blocked, square) ? 2 : 1);
        if (testSquare(lightSquares, square)) {
            context.pawnWeightOnLight[Us] += weight;
        } else {
            context.pawnWeightOnDark[Us] += weight;
        }
    }
}

// The penalties and bonuses of one side's pawns, from White's point of view.
template <Color Us>
PackedScore scorePawns(const Position& position, const EvaluationContext& context) {
    constexpr Color Them = opponentColor(Us);
    const Bitboard ours = position.piecesByCode[PAWN | Us];
    const Bitboard theirs = position.piecesByCode[PAWN | Them];
    PackedScore score = 0;

    for (Bitboard weak = context.weakPawns[Us]; weak;) {
        const Square square = popHighestSquare(weak);
        const int file = fileOf(square);
        // Open: no enemy pawn ahead on the file, and not the rear pawn of a doubled pair.
        const bool open = !testSquare(context.pawnFrontFill[Them] | context.doubledPawns[Us], square);
        if (adjacentFiles[square] & ours) {
            score -= open ? backwardOpenPawnPenalty[file] : backwardPawnPenalty[file];
        } else {
            score -= open ? isolatedOpenPawnPenalty[file] : isolatedPawnPenalty[file];
        }
        if (testSquare(context.crampedPawnZone[Us], square)) score -= CRAMPED_WEAK_PAWN_PENALTY;
    }

    // A candidate becomes passed when it has as many helpers as there are enemy pawns to stop it,
    // and it can advance to where they stand without being won.
    for (Bitboard candidates = context.candidatePawns[Us]; candidates;) {
        const Square square = popHighestSquare(candidates);
        const int supporters = countBits(ours & supportSpans[Us][square]);
        const int sentries = countBits(theirs & attackSpans[Us][square]);
        if (supporters < sentries) continue;
        // The pawn rows of the other colour name the squares from which a pawn attacks this one.
        const int defenders = countBits(ours & pieceAttacks[PAWN | Them][square]);
        const int attackers = countBits(theirs & pieceAttacks[PAWN | Us][square]);
        if (defenders >= attackers) {
            score += candidatePawnBonus[Us == WHITE ? rankOf(square) : 7 - rankOf(square)];
        }
    }

    for (Bitboard connected = context.connectedPawns[Us]; connected;) {
        score += connectedPawnBonus[fileOf(popHighestSquare(connected))];
    }
    for (Bitboard doubled = context.doubledPawns[Us]; doubled;) {
        score -= doubledPawnPenalty[fileOf(popHighestSquare(doubled))];
    }
    return Us == WHITE ? score : -score;
}

}  // namespace

void clearPawnHash(PawnHashEntry* table) {
    for (int index = 0; index < PAWN_HASH_ENTRIES; ++index) {
        table[index].key = 0;
    }
}

void analysePawnStructure(const Position& position, EvaluationContext& context) {
    analyseOwnPawns<WHITE>(position, context);
    analyseOwnPawns<BLACK>(position, context);
    analyseAgainstEnemyPawns<WHITE>(position, context);
    analyseAgainstEnemyPawns<BLACK>(position, context);
}

void evaluatePawns(const Position& position, EvaluationContext& context) {
    context.balance += scorePawns<WHITE>(position, context) + scorePawns<BLACK>(position, context);
}

}  // namespace velmorant
