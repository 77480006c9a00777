#include "board/perft.h"

#include "board/attacktests.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace velmorant {

namespace {

// History values of a fresh search: every quiet key is the same, only the order is generated.
uint16_t emptyHistory[HISTORY_TABLE_SIZE];

}  // namespace

int collectStagedMoves(Position& position, Move* moves) {
    MovePicker picker;
    picker.position = &position;
    picker.plyRecord = nullptr;
    picker.hashMove = NO_MOVE;
    picker.history = emptyHistory;
    picker.moveCount = picker.deferredCount = picker.nextMove = picker.pieceTargetCount = 0;
    picker.killerUsed[0] = picker.killerUsed[1] = picker.killerUsed[2] = picker.killerUsed[3] = 0;
    int count = 0;
    if (!isActiveKingSafe(position)) {
        generateEvasions(picker);
        for (int i = 0; i < picker.moveCount; ++i)
            moves[count++] = picker.moves[i];
        return count;
    }
    generateCapturesAndAttacks(picker);
    for (int i = 0; i < picker.moveCount; ++i)
        moves[count++] = picker.moves[i];
    generateQuietMoves(picker);
    for (int i = 0; i < picker.moveCount; ++i)
        moves[count++] = picker.moves[i];
    for (int i = 0; i < picker.deferredCount; ++i)
        moves[count++] = picker.deferredMoves[i];
    return count;
}

uint64_t countLegalMoveSequences(Variation& variation, int depth) {
    if (depth <= 0) return 1;
    Move moves[STAGED_MOVE_CAPACITY];
    const int count = collectStagedMoves(variation.position, moves);
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        saveUndoState(variation);
        if (makeMove(variation, moves[i]) == 0 && isOpponentKingSafe(variation.position)) {
            total += countLegalMoveSequences(variation, depth - 1);
        }
        unmakeMove(variation);
    }
    return total;
}

}  // namespace velmorant
