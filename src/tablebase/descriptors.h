// The 440 endgame tables: for each its number, its name (the stronger side's men first, as in
// "kbnk"), the flags that say how its files store values, the count of stored values of each half
// and the two index functions. The table is fixed program data and never changes; what
// registration learns about the files lives beside it, keyed by the same id.
//
// Half 0 is the position with the first-named side to move, half 1 with the second-named side to
// move.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tablebase/squarelists.h"

namespace velmorant {

// Both sides hold the same men: only half 0 has a file, and half 1 is read from it.
constexpr uint8_t SYMMETRIC_TABLE = 1;
// Each value takes two bytes, low byte first.
constexpr uint8_t WIDE_VALUES = 2;
// Each half is stored as several extent files of 2^31 bytes, the last one holding the rest.
constexpr uint8_t SPLIT_TABLE = 4;

constexpr int TABLEBASE_COUNT = 440;
// The first id of each class of tables, in the order of the descriptor table.
constexpr int FIRST_FOUR_MEN_TABLE = 6;
constexpr int FIRST_FIVE_MEN_TABLE = 36;
constexpr int FIRST_SIX_MEN_TABLE = 146;

struct TablebaseDescriptor {
    int id;
    uint8_t flags;
    // [0] with the first-named side to move, [1] with the second-named side; null only for the
    // placeholder row.
    TablebaseIndexFunction indexFunction[2];
    std::string_view name;
    // Stored values per half; a half's index space may be larger, its tail holding only
    // impossible positions, so the file ends early.
    uint64_t entryCounts[2];
};

// Indexed by id; entry 0 is the placeholder "kk", which no position reaches.
extern const std::array<TablebaseDescriptor, TABLEBASE_COUNT + 1> tablebaseDescriptors;

// Men on the board in positions of the table, kings included.
constexpr int tableMenCount(const TablebaseDescriptor& table) {
    return static_cast<int>(table.name.size());
}

inline bool isSymmetricTable(int id) {
    return (tablebaseDescriptors[id].flags & SYMMETRIC_TABLE) != 0;
}
inline bool hasWideValues(int id) {
    return (tablebaseDescriptors[id].flags & WIDE_VALUES) != 0;
}
inline bool isSplitTable(int id) {
    return (tablebaseDescriptors[id].flags & SPLIT_TABLE) != 0;
}
// The half whose files hold the values of the given half: a symmetric table stores only half 0.
inline int storedTableSide(int id, int side) {
    return isSymmetricTable(id) ? 0 : side;
}

}  // namespace velmorant
