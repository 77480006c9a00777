// Test suites: every game of a PGN file is one test position (its start position) with its solution
// moves (the game's first move and the first moves of its variations). Each position is searched,
// or mate-searched when the White tag marks a mate problem ("[#3]"), and the report gives the
// progress of each search, how many positions were solved, the total node count and the numbers of
// the positions a search did not solve. With "-d" each position is only evaluated. All output goes
// to the log and, in batch mode, to standard output.
#pragma once

#include <cstdint>
#include <string>

#include "board/types.h"
#include "board/variation.h"

namespace velmorant {

// Each position may take this long; a solution held over a few iterations ends a search earlier.
constexpr int64_t TEST_POSITION_TIME_MS = 60000;

// Runs the suite of the PGN file: 0, or -1 when the file cannot be opened (nothing is printed then).
int runTestSuite(const char* fileName);

void runSearchAndWait(SearchTask& task);
// The search's best move is one of the solutions.
bool isSolvedBySearch(SearchTask& task);
// The mate search found exactly the solution moves, each once: a second mating move makes the
// problem unsound, and a mate found again at a greater depth means the problem's depth is wrong.
bool isMateProblemSolved(SearchTask& task);
// Evaluates the task's position once, for timing the evaluation alone. Returns 1.
int evaluateTestPosition(SearchTask& task);

// The runner's search event callback, called on search thread 0 while the main thread waits.
int onTestSearchEvent(int32_t event, Variation* variation);
// "7: 00:00:03 1. Qh5 Nf6 2. Qxf7# (#2) 1,234,567", the score from White's point of view.
void logSearchProgress(int iteration, int64_t elapsedMs, const std::string& pvText, int score, uint64_t nodes,
                       Color sideToMove);
// Up to 8 moves of the principal variation in SAN, from the Variation's root.
std::string formatPvSan(const Variation& variation);

}  // namespace velmorant
