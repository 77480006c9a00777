// The tables of late-move reductions and of the move-count limits of late-move pruning, built once
// at start-up.
#pragma once

#include <cstdint>

namespace velmorant {

constexpr int REDUCTION_TABLE_SIZE = 64;
constexpr int MOVE_COUNT_LIMIT_SIZE = 32;

// Reductions in half plies by [plies left][moves searched]; every entry is 0 or at least one ply.
extern int32_t pvReductions[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];
extern int32_t nonPvReductions[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];
// Moves searched in a node of this depth (half plies) beyond which quiet moves are pruned.
extern int32_t moveCountLimits[MOVE_COUNT_LIMIT_SIZE];

// The Search module's start-up.
void initializeModuleSearch();
void initializeReductionTables();

}  // namespace velmorant
