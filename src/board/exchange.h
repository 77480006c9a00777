// Static exchange evaluation: the material outcome of a move on its target square when both sides
// then recapture there with their least valuable attacker, each free to stop when recapturing would
// lose. Played on the caller's position itself (the target square's board entry, the occupancy and
// the en passant square), which is restored before returning; no key changes.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace velmorant {

// The attackers of the target square, one set per colour, as the exchange uses them up.
struct ExchangeAttackers {
    Bitboard byColor[2];
};

// The exchange value of the move for the mover, in basicPieceValues, at least -30000.
int evaluateExchange(Position& position, Move move);

// The recursive core: the value of the capture for its side, max(bound, gain - reply). The en
// passant square must be -1 during the call.
int evaluateRecaptures(Position& position, Move capture, ExchangeAttackers& attackers, int bound);

}  // namespace velmorant
