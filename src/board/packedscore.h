// An evaluation score pair in one integer: endgame × 65536 + opening, both halves signed 16-bit.
// Adding two pairs adds both halves at once, which is why the position keeps its piece-square sum in
// this form. The piece-square values live here, beside the Position that sums them; the evaluation
// fills them at its start-up.
#pragma once

#include <cstdint>

namespace velmorant {

using PackedScore = int32_t;

// Pairs are written (opening, endgame); (15, 25) stands for 25 x 65536 + 15.
constexpr PackedScore makeScore(int opening, int endgame) {
    return endgame * 65536 + opening;
}

// The low 16 bits read as a signed number.
constexpr int getOpeningValue(PackedScore score) {
    return static_cast<int16_t>(score & 0xFFFF);
}

// The + 0x8000 undoes the borrow that a negative opening half leaves in the upper half.
constexpr int getEndgameValue(PackedScore score) {
    return (score + 0x8000) >> 16;
}

// By piece code and square: each piece's table value plus its material, as a pair, seen from the
// piece's own side (a black row holds the white values of the mirrored squares); rows of the codes 0
// to 3 stay zero.
inline PackedScore pieceSquareValues[16][64];

}  // namespace velmorant
