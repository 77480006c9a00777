// The yes/no questions the search node asks before it prunes, reduces or extends a move.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace velmorant {

// The piece on pieceSquare is a pawn that no enemy pawn can stop or take on its way from spanSquare.
bool isPassedPawnSquare(Square pieceSquare, Square spanSquare, const Position& position);
bool isPassedPawn(const Position& position, Square square, Color color);

// Moves of the colour's unpinned knights, bishops, rooks and queens, counted only up to
// SAFE_MOVES_FOR_NULL_MOVE: a side with fewer is too cramped to risk passing its turn.
constexpr int SAFE_MOVES_FOR_NULL_MOVE = 6;
int countSafeMoves(const Position& position, Color color);

// The quiet move defends against the threat that the null move revealed.
bool answersThreat(Move move, Move threat, Position& position);
// The threat was made possible by the opponent's previous move, so reducing that move hid it.
bool isThreatConnected(Move previous, Move threat, const Position& position);

}  // namespace velmorant
