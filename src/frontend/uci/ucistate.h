// What the front end remembers between commands: the clocks of the last "go", the game the interface
// set up, and the root Variation that each search starts from. Whether the last "go" still owes its
// "bestmove" is in answerhold.h.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "board/variation.h"
#include "frontend/games/game.h"
#include "search/timecontrol.h"

namespace velmorant {

// Searches without a time limit ("depth", "nodes", "mate", "infinite" alone) and those with a clock
// or a fixed time per move.
constexpr int32_t SEARCH_MODE_UNLIMITED = 2;
constexpr int32_t SEARCH_MODE_TIMED = 4;

constexpr int64_t DEFAULT_CLOCK_MS = 300000;

struct UciState {
    SideClock white{0, DEFAULT_CLOCK_MS, 0, 0, DEFAULT_CLOCK_MS};
    SideClock black{0, DEFAULT_CLOCK_MS, 0, 0, DEFAULT_CLOCK_MS};
    int32_t searchMode = SEARCH_MODE_TIMED;
    Color colorToMove = WHITE;  // in the root position of the last "go"; selects the clock
    Move ponderMove = NO_MOVE;  // the second move of the last reported principal variation
};

inline UciState uciState;
// The position of the last "position" command.
inline Game uciGame;
// Prepared by "go"; every search thread starts from a copy.
inline Variation rootVariation{};
inline SearchTask uciSearchTask{};
// Moves applied by the last "position" command that had a move list. A list shorter by two plies or
// more is a new game: the interface has started over.
inline int32_t lastHistoryLength = 1000;

// Maximum time of the root Variation until the first "go" sets one.
constexpr int64_t ROOT_MAXIMUM_TIME_MS = 5000;

// The last initialiser of the start-up chain: clocks, game, root Variation and its callback.
int initializeUciState();

}  // namespace velmorant
