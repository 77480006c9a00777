// A table's name read as its material: the men of each side in name order (queens, rooks,
// bishops, knights, pawns), each with its square set kind and its slot in the side's square list.
// The index rules are instantiated from these names at compile time.
#pragma once

#include <cstddef>
#include <string_view>

#include "tablebase/index/framework.h"
#include "tablebase/squarelists.h"

namespace velmorant {

// A table name as a template argument, such as TableName("kbnk").
template <std::size_t Size>
struct TableName {
    char letters[Size]{};
    constexpr TableName(const char (&text)[Size]) {
        for (std::size_t i = 0; i < Size; ++i)
            letters[i] = text[i];
    }
    constexpr std::string_view view() const { return {letters, Size - 1}; }
};

constexpr int TABLE_MEN_PER_SIDE = 4;

// One side's men besides its king.
struct TableSide {
    int count = 0;
    int pawns = 0;
    SquareSetKind kinds[TABLE_MEN_PER_SIDE]{};  // pawns as kindPawn
    int slots[TABLE_MEN_PER_SIDE]{};
    int kindCounts[MATERIAL_KINDS]{};  // pawns, knights, bishops, rooks, queens

    constexpr int pieces() const { return count - pawns; }
};

struct TableMaterial {
    TableSide sides[2];
    bool hasPawns = false;
    bool pawnsOnBothSides = false;
    bool sidesAlike = false;  // both sides hold the same men
};

constexpr int materialKindOf(char letter) {
    switch (letter) {
        case 'n':
            return 1;
        case 'b':
            return 2;
        case 'r':
            return 3;
        case 'q':
            return 4;
        default:
            return 0;
    }
}

constexpr SquareSetKind squareSetKindOf(char letter) {
    switch (letter) {
        case 'n':
            return kindKnight;
        case 'b':
            return kindBishop;
        case 'r':
            return kindRook;
        case 'q':
            return kindQueen;
        default:
            return kindPawn;
    }
}

constexpr int firstSlotOf(char letter) {
    switch (letter) {
        case 'n':
            return KNIGHT_SLOTS;
        case 'b':
            return BISHOP_SLOTS;
        case 'r':
            return ROOK_SLOTS;
        case 'q':
            return QUEEN_SLOTS;
        default:
            return PAWN_SLOTS;
    }
}

// "kbnkp": the first side has a bishop (slot 6) and a knight (slot 3), the second a pawn (slot 0).
constexpr TableMaterial parseTableName(std::string_view name) {
    TableMaterial material;
    int side = -1;
    for (const char letter : name) {
        if (letter == 'k') {
            ++side;
            continue;
        }
        TableSide& men = material.sides[side];
        const int kind = materialKindOf(letter);
        men.kinds[men.count] = squareSetKindOf(letter);
        men.slots[men.count] = firstSlotOf(letter) + men.kindCounts[kind];
        ++men.kindCounts[kind];
        ++men.count;
        if (kind == 0) ++men.pawns;
    }
    material.hasPawns = material.sides[0].pawns + material.sides[1].pawns > 0;
    material.pawnsOnBothSides = material.sides[0].pawns > 0 && material.sides[1].pawns > 0;
    material.sidesAlike = true;
    for (int kind = 0; kind < MATERIAL_KINDS; ++kind) {
        if (material.sides[0].kindCounts[kind] != material.sides[1].kindCounts[kind])
            material.sidesAlike = false;
    }
    return material;
}

// The ten material counts of the table's positions with the first-named side as White.
constexpr TablebaseMaterialCounts tableMaterialCounts(std::string_view name) {
    const TableMaterial material = parseTableName(name);
    TablebaseMaterialCounts counts{};
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < MATERIAL_KINDS; ++kind) {
            counts[side * MATERIAL_KINDS + kind] = material.sides[side].kindCounts[kind];
        }
    }
    return counts;
}

}  // namespace velmorant
