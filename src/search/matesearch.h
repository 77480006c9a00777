// The mate search: forced mates in 1, 2, ... N moves, found with minimal windows just below the mate
// score of each length and without evaluation. The attacker's last move must give check and mates
// when the defender has no way out; every other node searches all legal moves. It collects the root
// moves that mate and keeps no clock of its own; a stop request ("stop", "quit" or the next search)
// ends it at its next node, every node then returning at once: a root move whose search was cut
// short is not recorded, and the mates found before stand.
#pragma once

#include "board/movepicker.h"
#include "board/position.h"
#include "board/variation.h"

namespace velmorant {

// The longest mate searched: a mate in n goes 2n - 1 plies deep, and every ply needs its record.
constexpr int LONGEST_MATE = MAX_PLY / 2;

// Searches for mates in up to `mateDepth` moves (at most LONGEST_MATE); every root move that mates within an
// iteration's length is appended to the list, with its value, once per iteration.
void runMateSearch(Variation& v, MovePicker& list, int mateDepth);
// Depths in plies: 2n - 1 for a mate in n, the attacker moving at odd depths.
int searchMateRoot(Variation& v, int alpha, int beta, int depth, MovePicker& list);
int searchMate(Variation& v, int alpha, int beta, int ply, int depth, PrincipalVariation& pv);
// The side to move, in check, has a legal way out. A defence by a pinned piece is not seen, so such
// a check counts as mate; the search only ever errs towards finding too few escapes there.
bool hasCheckEscape(const Position& position);

}  // namespace velmorant
