// The positional terms after king safety, in the order the evaluation runs them: blocked pawns,
// passed pawns, the weaker king of pawnless endings, occupation of the enemy half, space and the
// two-threats bonuses.
#pragma once

#include "board/position.h"
#include "evaluation/context.h"

namespace velmorant {

void evaluateBlockedPawns(const Position& position, EvaluationContext& context);
// Scores both sides' passed pawns and raises the defender's kingDanger by the worst of them.
void evaluatePassedPawns(const Position& position, EvaluationContext& context);
// What an unstoppable pawn on that relative rank is worth in the endgame.
int getPassedPawnRankWeight(int rank);
// The side's king stands ahead of its pawn, close enough to escort it home.
bool isKingLeadingPawn(const Position& position, Square pawn, Color color);
bool hasRookOrQueen(const Position& position, Color color);

// The side has no more than one piece besides its king, less material than the other, and no pawn
// stands on the board: its king is to be driven to the edge.
bool isWeakerKingEnding(const Position& position, Color color);
int getWeakerKingPenalty(const Position& position, Color color);

// Own men in the enemy half, weighted by how many stand there (opening half only).
void evaluateOccupation(const Position& position, EvaluationContext& context);

// Space counts only while minor pieces are left to use it: the square of their number.
int getSpaceWeight(const Position& position);
int getSpaceCount(const Position& position, const EvaluationContext& context, Color color);

void addWhiteDoubleThreatBonus(EvaluationContext& context);
void addBlackDoubleThreatBonus(EvaluationContext& context);

}  // namespace velmorant
