// The staged move picker: a node takes its moves one at a time, and the moves of a stage are only
// generated when the node gets that far. First the hash move, then the captures that win or keep
// material, the killers, the quiet moves by history and last the losing captures; in check only the
// evasions; in the quiescence search captures and, at its first ply, quiet checks that lose nothing.
// Also the killer and history rules that the searches apply at the end of a node.
#pragma once

#include <cstdint>

#include "board/movepicker.h"
#include "board/variation.h"

namespace velmorant {

// The stage lists, each a run of stage codes from STAGE_START to STAGE_END.
enum StageList : int32_t {
    STAGE_LIST_MAIN,                 // nodes not in check, the root list, the mate search above its last ply
    STAGE_LIST_EVASIONS,             // every position in check
    STAGE_LIST_QUIESCENCE_CHECKS,    // the first quiescence ply
    STAGE_LIST_QUIESCENCE_CAPTURES,  // deeper quiescence plies
    STAGE_LIST_MATE_LAST_PLY,        // the last ply of the mate search
    STAGE_LIST_COUNT,
};
constexpr int STAGE_LIST_LENGTH = 20;
extern int32_t stageLists[STAGE_LIST_LENGTH];
extern int32_t stageListStarts[STAGE_LIST_COUNT];

// Builds the stage lists; a module initialiser of the start-up chain.
void initializeMoveSelectionTables();

void initializeMovePicker(MovePicker& picker, Position& position, PlyRecord* plyRecord, uint16_t* history,
                          Move hashMove, bool inCheck);
void initializeQuiescencePicker(MovePicker& picker, Position& position, PlyRecord* plyRecord,
                                uint16_t* history, int qDepth, bool inCheck);
void initializeMateSearchPicker(MovePicker& picker, Position& position, uint16_t* history);

// The next move word, its ordering key in bits 16-31, or NO_MOVE once the list is exhausted.
Move getNextMove(MovePicker& picker);

// The stage code under which the last move was handed out.
inline int32_t getCurrentStage(const MovePicker& picker) {
    return stageLists[picker.stageIndex];
}

// A killer word is the move in bits 0-15 and the moving piece's code in bits 16-31, so that a killer
// is not tried once another piece stands on its from square.
constexpr int32_t makeKillerWord(Move move, Piece piece) {
    return static_cast<int32_t>(getMoveCode(move) | static_cast<Move>(piece) << 16);
}
void pushKillerMove(PlyRecord& plyRecord, int32_t killerWord);
// Slots 2 and 3 of a ply take the killers of two plies earlier, the same side's quiet moves that
// cut there; the first two plies have none to take.
inline void inheritKillers(Variation& variation, int ply) {
    PlyRecord& record = variation.plyRecords[ply];
    if (ply >= 2) {
        record.killers[2] = variation.plyRecords[ply - 2].killers[0];
        record.killers[3] = variation.plyRecords[ply - 2].killers[1];
    } else {
        record.killers[2] = record.killers[3] = static_cast<int32_t>(NO_MOVE);
    }
}

// History values and counters live in 16 bits; halving keeps their ratios while making room.
constexpr int HISTORY_MAXIMUM = 16384;
void ageHistoryCounters(Variation& variation);
void ageHistoryTable(Variation& variation);
void clearHistoryTable(Variation& variation);

// For a descending sort by key: positive when b's key is higher.
inline int compareMovesByValue(Move a, Move b) {
    return getMoveValue(b) - getMoveValue(a);
}
// Sorts by descending key; equal keys keep their order.
void sortMovesByValue(Move* moves, int count);

// True when the move (from, to, promotion) is one of the list's moves.
bool isMoveInList(const MovePicker& list, Move move);

}  // namespace velmorant
