/*
 * Puts the front end's shared state into its starting condition and ties the search task and the
 * report callback to the one root Variation.
 */
#include "frontend/uci/ucistate.h"

#include "frontend/uci/reports.h"

namespace velmorant {

int initializeUciState() {
    uciState = UciState{};
    resetGame(uciGame);
    rootVariation.maximumTime = ROOT_MAXIMUM_TIME_MS;
    rootVariation.isPondering = 0;
    rootVariation.previousMoveValue = 0;
    rootVariation.callback = reportSearchInfo;
    uciSearchTask.type = TASK_BEST_MOVE;
    uciSearchTask.variation = &rootVariation;
    return 0;
}

}  // namespace velmorant
