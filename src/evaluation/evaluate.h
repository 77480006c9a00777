// The static evaluation: the score of a position in centipawns for the side to move.
//
// Every term is summed from White's point of view as a pair of an opening and an endgame value; the
// sum is blended into one number by the game phase, with the endgame half scaled down when the side
// ahead cannot win with its material, and negated when Black is to move. The search evaluates a
// node through the per-ply cache of its Variation, and then through the thread's cache of whole
// evaluations; the pawn structure and the king shelters come from the thread's own caches too.
#pragma once

#include "board/packedscore.h"
#include "board/position.h"
#include "board/variation.h"
#include "evaluation/context.h"
#include "evaluation/kingsafety.h"
#include "evaluation/pawns.h"

namespace velmorant {

// A whole evaluation remembered by its position: the search meets the same position again through
// transpositions and after its null moves, and the score depends on the position alone (and on the
// bishop-pair options, which the key holds too).
struct EvaluationHashEntry {
    uint64_t key;  // 0: empty
    int32_t value;
    int32_t kingDanger;
};

constexpr int EVALUATION_HASH_ENTRIES = 65536;
constexpr uint64_t EVALUATION_HASH_INDEX_MASK = EVALUATION_HASH_ENTRIES - 1;

void clearEvaluationHash(EvaluationHashEntry* table);

// The score of the Variation's current position, computed once per ply and then read from the
// PlyRecord until the search clears its evaluationCached.
int evaluate(Variation* variation, int ply);
// The same, also giving the danger to the own king of the side to move that this evaluation measured
// (0 when the value came from the per-ply cache or the position is a known draw), which the
// quiescence search adds to its pruning margin.
int evaluateWithKingDanger(Variation* variation, int ply, int& kingDanger);
// The same score without the per-ply cache, into the caller's context and with the given caches.
int evaluatePosition(const Position& position, EvaluationContext& context, PawnHashEntry* pawnHash,
                     KingSafetyHashEntry* kingSafetyHash);

// Asks the processor for the evaluation entry, the pawn-hash entry and both king-shelter entries of
// the Variation's position, so that they are on their way while the search does its node work before
// evaluating.
void prefetchEvaluationEntries(const Variation& variation);

void resetEvaluationContext(EvaluationContext& context, KingSafetyHashEntry* kingSafetyHash);
// Every term after the pawn structure, in their fixed order.
void evaluatePositionalTerms(const Position& position, EvaluationContext& context);
// Material, positional balance, piece-square values and tempo, blended and seen from the side to move.
int getEvaluationSum(const Position& position, const EvaluationContext& context, PackedScore bishopPair);

// The bishop-pair bonus the two options give now; each evaluation reads it once.
PackedScore getBishopPairBonus();

// How the material mix is worth more or less than its parts: knights gain and rooks lose with many
// pawns, the bishop pair (worth the given bonus), redundant major pieces, the side with more minor
// pieces.
PackedScore getMaterialBalance(const Position& position, PackedScore bishopPair);
// A bishop on a light square and a bishop on a dark square.
bool hasBishopPair(const Position& position, Color color);
// Blends a White-view pair by the position's phase and the scale of the side it favours.
int getScaledPhaseValue(PackedScore value, const Position& position);
// The blend itself: phase 0 is the opening, 256 the endgame; a scale below 16 shrinks the endgame
// half and, down to a quarter, the opening half.
int blendPhase(int opening, int endgame, int phase, int scale);
// The endgame scale 0..16 of the side that the sign of lead names (negative: Black).
int getMaterialScale(const Position& position, int lead);
// Knights + bishops + 2 x rooks + 4 x queens: 12 at the start.
int getMaterialWeight(const Position& position, Color color);

}  // namespace velmorant
