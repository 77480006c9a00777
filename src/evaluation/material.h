// Material classes and endgame scale factors. Each side's material reduces to a 9-bit class; the
// table of every pair of classes gives each side the share of its endgame score it keeps (in
// sixteenths: 16 all of it, 0 a draw) and, for endgames whose result depends on where the men
// stand, a code that lets getDrawScaleFactor look at the board.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace velmorant {

// The whole endgame score counts.
constexpr int FULL_SCALE = 16;
constexpr int MATERIAL_CLASSES = 512;

struct MaterialInfo {
    uint8_t scale[2];
    uint32_t specialCode[2];  // 0: the scale needs no look at the board
};

// Index: White's class + 512 x Black's class.
extern MaterialInfo materialInfoTable[MATERIAL_CLASSES * MATERIAL_CLASSES];

// The class pair of the position, the index into materialInfoTable.
int getMaterialClassIndex(const Position& position);
void initializeMaterialInfo();
// The scale of the side ahead, which owns the code, after looking at where the men stand.
int getDrawScaleFactor(const Position& position, uint32_t code, Color side);

}  // namespace velmorant
