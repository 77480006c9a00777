// Boards and moves in the batch reports, and the halt after a move that cannot be played in a PGN
// file's move text.
#pragma once

#include <string>

#include "board/position.h"
#include "board/types.h"

namespace velmorant {

// Eight lines from rank 8 down to rank 1, files a to h, then who is to move (no final newline).
std::string formatBoardDiagram(const Position& position);

// The move in long form with its ordering key or score: "e2-e4 (35)".
void logMoveWithValue(Move move);

void logBoard(const Position& position);

// Tells a user at a terminal that the program stops, and waits for one key so that the message can
// be read; when standard input is no terminal it returns at once. The caller then ends the process.
void haltProgram();
void haltWithBoard(const Position& position);

}  // namespace velmorant
