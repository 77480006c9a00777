// The king-and-pawn bitbase: positions in which each side has its king and at most one pawn are
// looked up as won, lost or drawn; the evaluation uses it to score the drawn ones exactly 0.
//
// The table holds two bits per position with White to move and White's king on files a to d; other
// positions are first turned into such a one by exchanging the colours or mirroring the board. Its
// contents are data made by tools/bitbasesolver.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace velmorant {

// What probeKpkpBitbase gives for a position the side to move wins or loses; no caller uses them.
constexpr int KPKP_WIN_VALUE = 800;
constexpr int KPKP_DRAW_VALUE = 0;

// The entry values, for the side to move.
constexpr int KPKP_DRAW = 0;
constexpr int KPKP_WIN = 1;
constexpr int KPKP_LOSS = 2;

// Stands for the pawn of a side that has none.
constexpr Square KPKP_NO_PAWN = 56;
// White king on files a to d (32 squares), Black king (64), each pawn on ranks 2 to 7 or none (49).
constexpr int KPKP_ENTRIES = 32 * 64 * 49 * 49;
constexpr int KPKP_BITBASE_WORDS = KPKP_ENTRIES * 2 / 64;

// Entry e at bit 2e, read as little-endian 64-bit words.
extern const uint64_t kpkpBitbase[KPKP_BITBASE_WORDS];

// Each side has its king and at most one pawn, and no en passant capture is pending.
bool isKpkpPosition(const Position& position);
// file + 4 x rank of a square on files a to d.
int getKpkpKingIndex(Square square);
// The bit offset of the entry of White's king, Black's king and the two pawns (KPKP_NO_PAWN when
// absent), White to move and White's king on files a to d.
int getKpkpEntryBit(Square whiteKing, Square blackKing, Square whitePawn, Square blackPawn);
// The bit offset of the position's entry.
int getKpkpIndex(const Position& position);
// 0 for a draw, 800 when the side to move wins, -800 when it loses.
int probeKpkpBitbase(const Position& position);

}  // namespace velmorant
