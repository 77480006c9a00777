#include "evaluation/passedpawns.h"

namespace velmorant {

// Not built yet: blocked pawns contribute nothing.
void evaluateBlockedPawns(const Position&, EvaluationContext&) {}

// Not built yet: passed pawns contribute nothing and raise no king danger.
void evaluatePassedPawns(const Position&, EvaluationContext&) {}

// Not built yet: no ending is taken as one where the weaker king must be driven to the edge.
bool isWeakerKingEnding(const Position&, Color) {
    return false;
}

// Not built yet: no penalty for the weaker king.
int getWeakerKingPenalty(const Position&, Color) {
    return 0;
}

// Not built yet: occupation of the enemy half contributes nothing.
void evaluateOccupation(const Position&, EvaluationContext&) {}

// Not built yet: a weight of 0 leaves space out of the score.
int getSpaceWeight(const Position&) {
    return 0;
}

// Not built yet: no square counts as space.
int getSpaceCount(const Position&, const EvaluationContext&, Color) {
    return 0;
}

// Not built yet: the two-threats bonus contributes nothing.
void addWhiteDoubleThreatBonus(EvaluationContext&) {}

// Not built yet: the two-threats bonus contributes nothing.
void addBlackDoubleThreatBonus(EvaluationContext&) {}

}  // namespace velmorant
