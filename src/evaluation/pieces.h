// Knights, bishops, rooks and queens: mobility, outposts, threats, trapped pieces, and the attack
// sets and counters that king safety, occupation and the two-threats bonus read afterwards.
#pragma once

#include "board/position.h"
#include "evaluation/context.h"

namespace velmorant {

// Scores every piece of both colours into balance and fills the piece attack sets and counters.
void evaluatePieces(const Position& position, EvaluationContext& context);

// What the fixed trap patterns cost the bishops of one colour, from that colour's side: 0 or less.
PackedScore getTrappedBishopScore(const Position& position, Color color);

// No enemy pawn attacks the square now or after one safe advance.
bool isOutOfPawnReach(const EvaluationContext& context, Color color, Square square);

}  // namespace velmorant
