// The kinds of rows datacheck compares, one file each; every one takes the words after its name.
#pragma once

namespace velmorant::datacheck {

// FILE of FEN;depth;nodes rows: legal move sequences counted through the staged generators.
int runPerft(char** arguments);
// FILE of FEN;score rows: the static evaluation for the side to move, with empty caches.
int runEval(char** arguments);
// DIR FILE of FEN;value rows: the endgame-table value read from the tables in DIR, as signed moves
// to mate for the side to move (0 a draw).
int runDistance(char** arguments);

// FILE of FEN;table;half;index rows: the endgame table, the half read and the index within it that
// the probe computes for the position (no table file needed).
int runIndex(char** arguments);

// FILE of blocks "fen FEN" followed by "depth D seldepth S nodes N pv MOVES score SCORE" lines: the
// principal variations that a fresh one-thread search without time limit reports, in order.
int runSearch(char** arguments);

}  // namespace velmorant::datacheck
