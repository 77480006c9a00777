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

// One side's material as the endgame rules see it; counts above the field's width saturate.
using MaterialClass = int32_t;
constexpr MaterialClass CLASS_QUEEN = 1;              // one queen or more
constexpr MaterialClass CLASS_ROOK = 1 << 1;          // two bits: 0 to 3 rooks
constexpr MaterialClass CLASS_LIGHT_BISHOP = 1 << 3;  // a bishop on a light square
constexpr MaterialClass CLASS_DARK_BISHOP = 1 << 4;   // a bishop on a dark square
constexpr MaterialClass CLASS_KNIGHT = 1 << 5;        // two bits: 0 to 3 knights
constexpr MaterialClass CLASS_PAWN = 1 << 7;          // two bits: 0 to 3 pawns

// Endgames whose scale depends on where the men stand, by what the side ahead has.
enum SpecialEndgameCode : uint32_t {
    NO_SPECIAL_ENDGAME = 0,
    PAWNS_ONLY = 1,
    KNIGHTS_AGAINST_PAWNS = 2,
    BISHOP_AND_PAWNS = 3,
    ROOK_PAWN_AGAINST_BISHOP = 4,
    ROOK_AND_PAWN = 5,
    ROOK_AND_TWO_PAWNS = 6,
    QUEEN_AND_PAWN = 7,
    QUEEN_AND_TWO_PAWNS = 8,
};

struct MaterialInfo {
    uint8_t scale[2];
    uint32_t specialCode[2];  // 0: the scale needs no look at the board
};

// Index: White's class + 512 x Black's class.
extern MaterialInfo materialInfoTable[MATERIAL_CLASSES * MATERIAL_CLASSES];

// Fills the table from a side's piece counts to its class (without the bishop bits); the start-up
// chain calls it right after the Position module.
void initializeMaterialSignatureIndex();
// The class pair of the position, the index into materialInfoTable.
int getMaterialClassIndex(const Position& position);
// Fills materialInfoTable for every pair of classes.
void initializeMaterialInfo();

// Whether the side with class x can win against class y, and the special ending it plays.
struct MaterialVerdict {
    bool canWin;
    uint32_t code;
};
MaterialVerdict classifyMaterial(MaterialClass x, MaterialClass y);
// Takes off pairs of like material that cancel out (never pawns) until none is left.
void reduceMaterial(MaterialClass& x, MaterialClass& y);
int getPawnScale(MaterialClass x, MaterialClass y);
int getPawnlessScale(MaterialClass x, MaterialClass y);

// The scale of the side ahead, which owns the code, after looking at where the men stand.
int getDrawScaleFactor(const Position& position, uint32_t code, Color side);

}  // namespace velmorant
