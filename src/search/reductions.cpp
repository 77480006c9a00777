#include "search/reductions.h"

#include <cmath>

namespace velmorant {

int32_t pvReductions[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];
int32_t nonPvReductions[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];
int32_t moveCountLimits[MOVE_COUNT_LIMIT_SIZE];

void initializeModuleSearch() {
    initializeReductionTables();
}

void initializeReductionTables() {
    for (int depth = 0; depth < REDUCTION_TABLE_SIZE; ++depth) {
        for (int moves = 0; moves < REDUCTION_TABLE_SIZE; ++moves) {
            pvReductions[depth][moves] = 0;
            nonPvReductions[depth][moves] = 0;
            if (depth == 0 || moves == 0) continue;
            // Later moves in deeper nodes are reduced more; on the principal variation half as much.
            const double x = std::log(static_cast<double>(depth)) * std::log(static_cast<double>(moves));
            if (x / 6 + 0.5 >= 1) pvReductions[depth][moves] = static_cast<int32_t>(std::floor(x / 3 + 1));
            if (x / 3 + 0.5 >= 1)
                nonPvReductions[depth][moves] = static_cast<int32_t>(std::floor(2 * x / 3 + 1));
        }
    }
    // Deeper nodes may search exponentially more quiet moves before the late ones are pruned.
    for (int depth = 0; depth < MOVE_COUNT_LIMIT_SIZE; ++depth) {
        moveCountLimits[depth] = (1 << (3 * depth / 8)) + 3;
    }
}

}  // namespace velmorant
