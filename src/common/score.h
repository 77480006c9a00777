// Scores: centipawns from the side to move's point of view, and mates counted in plies from the root.
// A mate delivered at ply n scores MATE_SCORE - n and being mated at ply n scores n - MATE_SCORE, so
// a nearer mate is always the better score. The thresholds below split the range between ordinary
// values and mates; each is a separate decision and they must not be merged.
//
// Kept here, below the board, so that the text of a score can be written without the engine.
#pragma once

namespace velmorant {

constexpr int MATE_SCORE = 30000;
// Worse than every score a search can return: the start of a node's best value.
constexpr int NO_VALUE = -MATE_SCORE;

// At or beyond this either way a value is a mate the search itself found (within 100 plies of the
// root): the transposition table stores it as counted from the node, and the pruning steps leave a
// window near it alone.
constexpr int MATE_BOUND = 29900;
// Beyond this either way a report tells the score as moves to mate rather than in pawns.
constexpr int LARGEST_PAWN_SCORE = 29500;
// A won or lost tablebase score is at least this far from zero: a mate in at most 500 moves, beyond
// every table and beyond every evaluation.
constexpr int TABLEBASE_MATE_BOUND = 29000;

// The score of delivering mate at the given ply from the root.
constexpr int mateScoreAt(int ply) {
    return MATE_SCORE - ply;
}
// The score of being mated at the given ply from the root.
constexpr int matedScoreAt(int ply) {
    return ply - MATE_SCORE;
}

}  // namespace velmorant
