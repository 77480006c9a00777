// What the search node knows of a move before it makes it: whether it is quiet, and whether it
// takes back what the opponent's last move took, which the extensions reward.
#pragma once

#include "board/attacktests.h"
#include "board/movepicker.h"
#include "board/position.h"
#include "board/types.h"
#include "board/variation.h"

namespace velmorant {

struct MoveClass {
    int historyIndex = 0;
    bool quiet = false;
    bool capturedNonPawn = false;
    bool recapture = false;      // on the square where the previous move captured
    bool pieceForPiece = false;  // a recapture of a piece that took a piece
};

// The move from the Variation's position at `ply`, whose previous move is in the ply record below.
inline MoveClass classifyMove(const Variation& v, int ply, Move move) {
    const Position& position = v.position;
    const PlyRecord& previous = v.plyRecords[ply - 1];
    const Move previousMove = previous.currentMove;
    const Square to = getToSquare(move);
    const Piece victim = position.board[to];
    MoveClass info;
    info.historyIndex = getHistoryIndex(move, position);
    info.quiet = isQuietMove(move, position) != 0;
    if (victim != NO_PIECE) {
        info.capturedNonPawn = pieceType(victim) != PAWN;
        // A null move captured nothing, whatever its ply record still holds from an earlier move.
        info.recapture = previousMove != NULL_MOVE && to == getToSquare(previousMove) &&
                         (previous.capturedPiece != NO_PIECE ||
                          (pieceType(victim) == PAWN && to == previous.savedEnPassantSquare));
        info.pieceForPiece = info.recapture && info.capturedNonPawn && previous.capturedPiece != NO_PIECE &&
                             pieceType(previous.capturedPiece) != PAWN;
    }
    return info;
}

}  // namespace velmorant
