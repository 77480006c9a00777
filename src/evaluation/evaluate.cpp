#include "evaluation/evaluate.h"

#include <algorithm>
#include <atomic>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "common/checked.h"
#include "common/options.h"
#include "evaluation/bitbase.h"
#include "evaluation/material.h"
#include "evaluation/passedpawns.h"
#include "evaluation/pieces.h"
#include "evaluation/poison.h"
#include "evaluation/tables.h"

namespace velmorant {

namespace {

constexpr PackedScore KNIGHT_PAWN_BONUS = makeScore(2, 14);      // a knight per pawn above five
constexpr PackedScore ROOK_PAWN_PENALTY = makeScore(11, 3);      // a rook per pawn above five
constexpr PackedScore ROOK_PAIR_PENALTY = makeScore(7, 21);      // two rooks do the same work
constexpr PackedScore MAJOR_PAIR_PENALTY = makeScore(2, 7);      // a rook and a queen likewise
constexpr PackedScore MINOR_MAJORITY_BONUS = makeScore(22, 14);  // more knights and bishops
constexpr PackedScore BOTH_HALVES = makeScore(1, 1);
constexpr int PHASE_ENDGAME = 256;
// A side with four pieces besides its king (this many men besides its pawns) is never scaled down.
constexpr int UNSCALED_NON_PAWN_COUNT = 5;

// The pawn facts a hash entry keeps, copied between the entry and the evaluation context (both
// directions use the same field names).
template <typename From, typename To>
void copyPawnStructure(const From& from, To& to) {
    for (Color color : {WHITE, BLACK}) {
        to.pawnAttacks[color] = from.pawnAttacks[color];
        to.passedPawns[color] = from.passedPawns[color];
        to.holes[color] = from.holes[color];
        to.pawnAttackReach[color] = from.pawnAttackReach[color];
        to.hasPassedOrCandidate[color] = from.hasPassedOrCandidate[color];
        to.pawnWeightOnLight[color] = from.pawnWeightOnLight[color];
        to.pawnWeightOnDark[color] = from.pawnWeightOnDark[color];
    }
}

// The pawn structure from the thread's pawn hash, or analysed afresh and stored. A position without
// pawns has key 0, which never hits, so it is analysed every time.
void evaluatePawnStructure(const Position& position, EvaluationContext& context, PawnHashEntry* pawnHash) {
    const uint64_t key = position.pawnHashValue;
    PawnHashEntry& entry = pawnHash[key & PAWN_HASH_INDEX_MASK];
    if (entry.key == key && key != 0) {
        copyPawnStructure(entry, context);
        context.balance = entry.score;
        return;
    }
    analysePawnStructure(position, context);
    evaluatePawns(position, context);
    entry.key = key;
    copyPawnStructure(context, entry);
    entry.score = context.balance;
}

// Steps shared by both entry points: a fresh context, pawns, the bitbase draw, the terms, the blend.
// The context is not cleared: every field is written before it is read (see its header).
int computeEvaluation(const Position& position, EvaluationContext& context, PawnHashEntry* pawnHash,
                      KingSafetyHashEntry* kingSafetyHash, PackedScore bishopPair) {
    resetEvaluationContext(context, kingSafetyHash);
    evaluatePawnStructure(position, context, pawnHash);
    // A drawn king-and-pawn ending is exactly 0; a won one is left to the evaluation.
    if (isKpkpPosition(position) && probeKpkpBitbase(position) == KPKP_DRAW_VALUE) return 0;
    evaluatePositionalTerms(position, context);
    return getEvaluationSum(position, context, bishopPair);
}

// A fresh evaluation; in the checked build under every poison fill of the context, which must agree.
int evaluateFresh(const Position& position, EvaluationContext& context, PawnHashEntry* pawnHash,
                  KingSafetyHashEntry* kingSafetyHash, PackedScore bishopPair) {
    if constexpr (CHECKED_BUILD) {
        return evaluateUnderPoison(position, context, pawnHash[position.pawnHashValue & PAWN_HASH_INDEX_MASK],
                                   [&](EvaluationContext& poisoned) {
                                       return computeEvaluation(position, poisoned, pawnHash, kingSafetyHash,
                                                                bishopPair);
                                   });
    }
    return computeEvaluation(position, context, pawnHash, kingSafetyHash, bishopPair);
}

// The evaluation cache's key: the position's, changed by the bishop-pair bonus, so that a value
// stored before the bonus changed is never read after.
uint64_t getEvaluationHashKey(const Position& position, PackedScore bishopPair) {
    constexpr uint64_t SPREAD = 0x9E3779B97F4A7C15;  // odd, its bits spread evenly
    return position.hashValue ^ (static_cast<uint32_t>(bishopPair) * SPREAD);
}

template <Color Us>
void prepareAttackSets(const Position& position, EvaluationContext& context) {
    constexpr Color Them = opponentColor(Us);
    const Bitboard ownMen = position.piecesByColor[Us];
    context.mobilityArea[Us] = ~(ownMen | context.pawnAttacks[Them]);
    context.undefendedPieces[Us] = ownMen & ~context.pawnAttacks[Us];
    context.attackedBy[Us] = context.pawnAttacks[Us];
    context.knightAttacks[Us] = context.bishopAttacks[Us] = context.rookAttacks[Us] = 0;
    context.queenAttacks[Us] = context.discoveredCheckers[Us] = 0;
    context.threatCount[Us] = context.occupationCount[Us] = 0;
    context.kingAttackUnits[Us] = context.kingAdjacentAttacks[Us] = 0;
    // Around the king and one rank further toward the enemy, where the attack on it gathers.
    const Bitboard around = getKingAttacks(position.kingSquare[Us]);
    context.kingZone[Us] = around | (Us == WHITE ? around << 8 : around >> 8);
    // Only an enemy with a queen and at least two more men besides its king can mount an attack.
    context.kingSafetyRelevant[Us] =
        position.piecesByCode[QUEEN | Them] != 0 && getNonPawnCount(position, Them) >= 3;
}

PackedScore majorPairPenalty(int rooks, int queens) {
    if (rooks >= 2) return ROOK_PAIR_PENALTY;
    if (rooks + queens >= 2) return MAJOR_PAIR_PENALTY;
    return 0;
}

template <Color Us>
void joinPieceAttacks(EvaluationContext& context) {
    context.attackedBy[Us] |= context.knightAttacks[Us] | context.bishopAttacks[Us] | context.rookAttacks[Us];
}

}  // namespace

int evaluate(Variation* variation, int ply) {
    int kingDanger = 0;
    return evaluateWithKingDanger(variation, ply, kingDanger);
}

int evaluateWithKingDanger(Variation* variation, int ply, int& kingDanger) {
    PlyRecord& record = variation->plyRecords[ply];
    kingDanger = 0;
    if (record.evaluationCached) return record.evaluationValue;
    const Position& position = variation->position;
    const PackedScore bishopPair = getBishopPairBonus();
    const uint64_t key = getEvaluationHashKey(position, bishopPair);
    EvaluationHashEntry& entry = variation->evaluationHash[key & EVALUATION_HASH_INDEX_MASK];
    int value;
    if (entry.key == key) {
        value = entry.value;
        kingDanger = entry.kingDanger;
    } else {
        EvaluationContext context;
        value = evaluateFresh(position, context, variation->pawnHash, variation->kingSafetyHash, bishopPair);
        kingDanger = context.kingDanger[position.activeColor];
        entry = {key, value, kingDanger};
    }
    record.evaluationValue = value;
    record.evaluationCached = 1;
    return value;
}

int evaluatePosition(const Position& position, EvaluationContext& context, PawnHashEntry* pawnHash,
                     KingSafetyHashEntry* kingSafetyHash) {
    return evaluateFresh(position, context, pawnHash, kingSafetyHash, getBishopPairBonus());
}

void prefetchEvaluationEntries(const Variation& variation) {
    const Position& position = variation.position;
    const uint64_t evaluationKey = getEvaluationHashKey(position, getBishopPairBonus());
    __builtin_prefetch(&variation.evaluationHash[evaluationKey & EVALUATION_HASH_INDEX_MASK]);
    const PawnHashEntry* pawnEntry = &variation.pawnHash[position.pawnHashValue & PAWN_HASH_INDEX_MASK];
    // An entry spans two cache lines at most.
    __builtin_prefetch(pawnEntry);
    __builtin_prefetch(reinterpret_cast<const char*>(pawnEntry + 1) - 1);
    for (Color color : {WHITE, BLACK}) {
        const uint64_t key = getKingSafetyHashKey(position, color);
        __builtin_prefetch(&variation.kingSafetyHash[key & KING_SAFETY_HASH_INDEX_MASK]);
    }
}

void clearEvaluationHash(EvaluationHashEntry* table) {
    for (int index = 0; index < EVALUATION_HASH_ENTRIES; ++index) {
        table[index].key = 0;
    }
}

void resetEvaluationContext(EvaluationContext& context, KingSafetyHashEntry* kingSafetyHash) {
    context.balance = 0;
    context.kingDanger[WHITE] = context.kingDanger[BLACK] = 0;
    context.kingSafetyHash = kingSafetyHash;
}

void evaluatePositionalTerms(const Position& position, EvaluationContext& context) {
    prepareAttackSets<WHITE>(position, context);
    prepareAttackSets<BLACK>(position, context);

    evaluatePieces(position, context);
    joinPieceAttacks<WHITE>(context);
    joinPieceAttacks<BLACK>(context);

    const int whiteKing = evaluateKingSafety(position, context, WHITE);
    context.balance -= whiteKing;
    context.kingDanger[WHITE] = std::max(context.kingDanger[WHITE], whiteKing);
    const int blackKing = evaluateKingSafety(position, context, BLACK);
    context.balance += blackKing;
    context.kingDanger[BLACK] = std::max(context.kingDanger[BLACK], blackKing);
    for (Color color : {WHITE, BLACK}) {
        context.attackedBy[color] |= context.queenAttacks[color];
    }

    evaluateBlockedPawns(position, context);
    if (context.passedPawns[WHITE] | context.passedPawns[BLACK]) evaluatePassedPawns(position, context);

    if (isWeakerKingEnding(position, WHITE)) {
        context.balance -= getWeakerKingPenalty(position, WHITE) * BOTH_HALVES;
    } else if (isWeakerKingEnding(position, BLACK)) {
        context.balance += getWeakerKingPenalty(position, BLACK) * BOTH_HALVES;
    }

    evaluateOccupation(position, context);

    if (const int weight = getSpaceWeight(position); weight > 0) {
        context.balance +=
            weight * (getSpaceCount(position, context, WHITE) - getSpaceCount(position, context, BLACK)) / 4;
    }

    addWhiteDoubleThreatBonus(context);
    addBlackDoubleThreatBonus(context);
}

int getEvaluationSum(const Position& position, const EvaluationContext& context, PackedScore bishopPair) {
    const PackedScore sum = getMaterialBalance(position, bishopPair) + context.balance +
                            position.pieceSquareSum + tempoBonus[position.activeColor];
    const int value = getScaledPhaseValue(sum, position);
    return position.activeColor == WHITE ? value : -value;
}

PackedScore getBishopPairBonus() {
    return makeScore(valueBishopPairOpening, valueBishopPairEndgame);
}

PackedScore getMaterialBalance(const Position& position, PackedScore bishopPair) {
    const int whitePawns = position.pawnCount[WHITE];
    const int blackPawns = position.pawnCount[BLACK];
    const int whiteKnights = getPieceCount(position, WHITE_KNIGHT);
    const int blackKnights = getPieceCount(position, BLACK_KNIGHT);
    const int whiteRooks = getPieceCount(position, WHITE_ROOK);
    const int blackRooks = getPieceCount(position, BLACK_ROOK);
    const int whiteQueens = getPieceCount(position, WHITE_QUEEN);
    const int blackQueens = getPieceCount(position, BLACK_QUEEN);
    const int whiteMinors = whiteKnights + getPieceCount(position, WHITE_BISHOP);
    const int blackMinors = blackKnights + getPieceCount(position, BLACK_BISHOP);

    PackedScore balance =
        ((whitePawns - 5) * whiteKnights - (blackPawns - 5) * blackKnights) * KNIGHT_PAWN_BONUS;
    balance -= ((whitePawns - 5) * whiteRooks - (blackPawns - 5) * blackRooks) * ROOK_PAWN_PENALTY;

    if (hasBishopPair(position, WHITE)) balance += bishopPair;
    if (hasBishopPair(position, BLACK)) balance -= bishopPair;

    balance -= majorPairPenalty(whiteRooks, whiteQueens) - majorPairPenalty(blackRooks, blackQueens);

    if (whiteMinors > blackMinors) balance += MINOR_MAJORITY_BONUS;
    if (whiteMinors < blackMinors) balance -= MINOR_MAJORITY_BONUS;
    return balance;
}

bool hasBishopPair(const Position& position, Color color) {
    const Bitboard bishops = position.piecesByCode[BISHOP | color];
    return (bishops & lightSquares) != 0 && (bishops & darkSquares) != 0;
}

int getScaledPhaseValue(PackedScore value, const Position& position) {
    const int opening = getOpeningValue(value);
    const int endgame = getEndgameValue(value);
    // The side ahead in the endgame half decides whose scale applies; when that half is level, the
    // opening half does.
    const int lead = endgame != 0 ? endgame : opening;
    return blendPhase(opening, endgame, position.gamePhase, getMaterialScale(position, lead));
}

int blendPhase(int opening, int endgame, int phase, int scale) {
    return (endgame * phase * scale + opening * (PHASE_ENDGAME - phase) * ((3 * scale + 16) / 4)) / 4096;
}

int getMaterialScale(const Position& position, int lead) {
    const Color side = lead < 0 ? BLACK : WHITE;
    if (getNonPawnCount(position, side) >= UNSCALED_NON_PAWN_COUNT ||
        getPieceCount(position, WHITE_QUEEN) >= 2 || getPieceCount(position, BLACK_QUEEN) >= 2) {
        return FULL_SCALE;
    }
    const MaterialInfo& info = materialInfoTable[getMaterialClassIndex(position)];
    int scale = info.scale[side];
    if (const uint32_t code = info.specialCode[side]; code != 0) {
        scale = std::min(scale, getDrawScaleFactor(position, code, side));
    }
    return scale;
}

int getMaterialWeight(const Position& position, Color color) {
    // Every piece once, rooks once more and queens three times more.
    const int pieces = getNonPawnCount(position, color) - 1;
    return pieces + getPieceCount(position, ROOK | color) + 3 * getPieceCount(position, QUEEN | color);
}

}  // namespace velmorant
