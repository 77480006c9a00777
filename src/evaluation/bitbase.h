// The king-and-pawn bitbase: positions in which each side has its king and at most one pawn are
// looked up as won, lost or drawn; the evaluation uses it to score the drawn ones exactly 0.
#pragma once

#include "board/position.h"

namespace velmorant {

// What probeKpkpBitbase gives for a position the side to move wins or loses; no caller uses them.
constexpr int KPKP_WIN_VALUE = 800;
constexpr int KPKP_DRAW_VALUE = 0;

// Each side has its king and at most one pawn, and no en passant capture is pending.
bool isKpkpPosition(const Position& position);
// 0 for a draw, 800 when the side to move wins, -800 when it loses.
int probeKpkpBitbase(const Position& position);

}  // namespace velmorant
