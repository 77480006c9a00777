// Number and score texts of the batch reports (test suites, book builder).
#pragma once

#include <cstdint>
#include <string>

#include "common/score.h"

namespace velmorant {

// Decimal with a ',' between groups of three digits: 1234567 gives 1,234,567.
std::string formatWithThousands(uint64_t value);

// The moves to mate of a score beyond LARGEST_PAWN_SCORE, counted for whichever side mates: a mate
// found at ply n scores MATE_SCORE - n, so a mate at ply 1 and being mated at ply 2 both give 1.
int getMateMoves(int score);

// Pawns with two decimals (35 centipawns gives 0.35), or a mate as "#n" / "-#n" in moves.
std::string formatScorePawns(int score);

// hh:mm:ss; the hours wrap at 60.
std::string formatElapsedTime(int64_t seconds);

}  // namespace velmorant
