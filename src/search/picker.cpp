/*
 * Hands out moves through a small state machine: stageLists holds runs of stage codes, a picker
 * walks one run with stageIndex, and nextMove walks the moves buffered for the current stage.
 * getNextMove drains that buffer, weighing some moves by the exchange, then steps to the next code
 * and has startStage refill it. initializeMoveSelectionTables must run before a picker is set up,
 * since startList reads the starts it writes. The rest maintains killers and history and sorts or
 * searches move lists.
 */
#include "search/picker.h"

#include <algorithm>

#include "board/attacktests.h"
#include "board/exchange.h"
#include "board/movegen.h"
#include "board/position.h"

namespace velmorant {

// The five lists take 6, 3, 4, 3 and 4 codes, which fill the array exactly and start at 0, 6, 9,
// 13 and 16; another code needs a larger STAGE_LIST_LENGTH.
int32_t stageLists[STAGE_LIST_LENGTH];
int32_t stageListStarts[STAGE_LIST_COUNT];

namespace {

// Keys of the killers: this ply's two first, then those of two plies earlier.
constexpr int KILLER_KEYS[4] = {4, 3, 2, 1};

void appendStageList(int& next, StageList list, std::initializer_list<int32_t> codes) {
    stageListStarts[list] = next;
    for (const int32_t code : codes)
        stageLists[next++] = code;
}

void startList(MovePicker& picker, Position& position, PlyRecord* plyRecord, uint16_t* history, Move hashMove,
               StageList list) {
    picker.position = &position;
    picker.plyRecord = plyRecord;
    picker.history = history;
    picker.hashMove = hashMove;
    picker.moveCount = 0;
    picker.deferredCount = 0;
    picker.nextMove = 0;
    picker.pieceTargetCount = 0;
    picker.stageIndex = stageListStarts[list];
}

// A killer is worth trying only as the same quiet move of the same piece, and not twice.
bool isKillerPlayable(const MovePicker& picker, int32_t killer) {
    const Position& position = *picker.position;
    const Move move = getMoveCode(static_cast<Move>(killer));
    const Square from = getFromSquare(move);
    const Square to = getToSquare(move);
    const Piece piece = position.board[from];
    // An en passant capture also lands on an empty square, hence its own test; the hash move has
    // already been handed out.
    return isPseudoLegalMove(position, move) && position.board[to] == NO_PIECE && piece == (killer >> 16) &&
           !(pieceType(piece) == PAWN && to == position.enPassantSquare) &&
           !isSameMove(move, picker.hashMove);
}

void startKillerStage(MovePicker& picker) {
    std::fill(std::begin(picker.killerUsed), std::end(picker.killerUsed), 0);
    picker.moveCount = 0;
    picker.nextMove = 0;
    const int32_t* killers = picker.plyRecord->killers;
    const auto offer = [&](int slot) {
        if (!isKillerPlayable(picker, killers[slot])) return;
        // The ordering key replaces the piece code in bits 16-31. If slot 0 is unplayable and slot
        // 1 playable, moves[0] holds slot 1's move with key 3 and only killerUsed[1] is set.
        picker.moves[picker.moveCount++] =
            getMoveCode(static_cast<Move>(killers[slot])) | static_cast<Move>(KILLER_KEYS[slot]) << 16;
        picker.killerUsed[slot] = 1;
    };
    offer(0);
    offer(1);
    // The killers of two plies earlier stand in only when neither of this ply's own can be played.
    if (picker.moveCount == 0) {
        offer(2);
        offer(3);
    }
}

// The captures return in the order takeCapture set them aside, without a second exchange, as
// getNextMove filters only under other stage codes. A list without STAGE_LOSING_CAPTURES never
// copies them back.
void startLosingCaptures(MovePicker& picker) {
    std::copy_n(picker.deferredMoves, picker.deferredCount, picker.moves);
    picker.moveCount = picker.deferredCount;
    picker.nextMove = 0;
}

void startStage(MovePicker& picker, int32_t code) {
    switch (code) {
        case STAGE_CAPTURES_AND_ATTACKS:
            generateCapturesAndAttacks(picker);
            break;
        case STAGE_CAPTURES:
            generateCaptures(picker);
            break;
        case STAGE_KILLERS:
            startKillerStage(picker);
            break;
        case STAGE_QUIET:
            generateQuietMoves(picker);
            break;
        case STAGE_LOSING_CAPTURES:
            startLosingCaptures(picker);
            break;
        case STAGE_EVASIONS:
            generateEvasions(picker);
            break;
        case STAGE_CHECKS:
            generateChecks(picker, 1);
            break;
        case STAGE_QUIET_CHECKS:
            generateChecks(picker, 0);
            break;
        default:
            break;
    }
}

// A capture of a piece worth at least the capturer cannot lose; any other capture is weighed by
// the exchange on its square, and one that loses material waits until the quiet moves are done.
bool takeCapture(MovePicker& picker, Move move) {
    Position& position = *picker.position;
    const Piece attacker = position.board[getFromSquare(move)];
    const Piece victim = position.board[getToSquare(move)];
    if (basicPieceValues[victim] >= basicPieceValues[attacker]) return true;
    if (evaluateExchange(position, move) >= 0) return true;
    picker.deferredMoves[picker.deferredCount++] = move;
    return false;
}

}  // namespace

void initializeMoveSelectionTables() {
    int next = 0;
    appendStageList(next, STAGE_LIST_MAIN,
                    {STAGE_START, STAGE_CAPTURES_AND_ATTACKS, STAGE_KILLERS, STAGE_QUIET,
                     STAGE_LOSING_CAPTURES, STAGE_END});
    appendStageList(next, STAGE_LIST_EVASIONS, {STAGE_START, STAGE_EVASIONS, STAGE_END});
    appendStageList(next, STAGE_LIST_QUIESCENCE_CHECKS,
                    {STAGE_START, STAGE_CAPTURES_AND_ATTACKS, STAGE_QUIET_CHECKS, STAGE_END});
    appendStageList(next, STAGE_LIST_QUIESCENCE_CAPTURES, {STAGE_START, STAGE_CAPTURES, STAGE_END});
    appendStageList(next, STAGE_LIST_MATE_LAST_PLY,
                    {STAGE_START, STAGE_CAPTURES_AND_ATTACKS, STAGE_CHECKS, STAGE_END});
}

void initializeMovePicker(MovePicker& picker, Position& position, PlyRecord* plyRecord, uint16_t* history,
                          Move hashMove, bool inCheck) {
    startList(picker, position, plyRecord, history, hashMove,
              inCheck ? STAGE_LIST_EVASIONS : STAGE_LIST_MAIN);
    // In check the evasion generator puts the hash move first itself.
    if (!inCheck && hashMove != NO_MOVE) {
        // The hash move waits in the buffer while stageIndex still rests on STAGE_START, so
        // getNextMove returns it before a generator has run.
        picker.moves[0] = hashMove;
        picker.moveCount = 1;
    }
}

void initializeQuiescencePicker(MovePicker& picker, Position& position, PlyRecord* plyRecord,
                                uint16_t* history, int qDepth, bool inCheck) {
    // A qDepth of 0 still gets quiet checks, -1 only captures; being in check overrides both.
    const StageList list = inCheck       ? STAGE_LIST_EVASIONS
                           : qDepth >= 0 ? STAGE_LIST_QUIESCENCE_CHECKS
                                         : STAGE_LIST_QUIESCENCE_CAPTURES;
    startList(picker, position, plyRecord, history, NO_MOVE, list);
    // None of these lists has STAGE_KILLERS, the stage that resets the flags in the main list.
    std::fill(std::begin(picker.killerUsed), std::end(picker.killerUsed), 0);
}

void initializeMateSearchPicker(MovePicker& picker, Position& position, uint16_t* history) {
    // The record may be null because startKillerStage, which reads it, has no place in this list.
    startList(picker, position, nullptr, history, NO_MOVE, STAGE_LIST_MATE_LAST_PLY);
    std::fill(std::begin(picker.killerUsed), std::end(picker.killerUsed), 0);
}

Move getNextMove(MovePicker& picker) {
    for (;;) {
        while (picker.nextMove < picker.moveCount) {
            const Move move = picker.moves[picker.nextMove++];
            switch (getCurrentStage(picker)) {
                case STAGE_CAPTURES_AND_ATTACKS:
                case STAGE_CAPTURES:
                    if (takeCapture(picker, move)) return move;
                    break;
                case STAGE_QUIET_CHECKS:
                    // A quiet check that hangs the checking piece is no use in the quiescence search.
                    if (evaluateExchange(*picker.position, move) >= 0) return move;
                    break;
                default:
                    return move;
            }
        }
        // The index moves before the stage starts, so that getCurrentStage names the stage of the
        // buffered moves. An empty stage just sends the loop round again. A caller stops at
        // NO_MOVE: the index then stands on STAGE_END, and another call would step beyond this
        // list.
        const int32_t code = stageLists[++picker.stageIndex];
        if (code == STAGE_END) return NO_MOVE;
        startStage(picker, code);
    }
}

void pushKillerMove(PlyRecord& plyRecord, int32_t killerWord) {
    // Pushing the newest killer again must not fill both slots with it. Pushing the older one
    // swaps the two.
    if (killerWord == plyRecord.killers[0]) return;
    plyRecord.killers[1] = plyRecord.killers[0];
    plyRecord.killers[0] = killerWord;
}

namespace {

void halveRoundingUp(uint16_t* table) {
    // Rounding up turns 5 into 3 and leaves 1 at 1, so ageing never wipes out a nonzero entry. The
    // sum is computed as int, so 65535 gives 32768 instead of wrapping to 0.
    for (int i = 0; i < HISTORY_TABLE_SIZE; ++i)
        table[i] = static_cast<uint16_t>((table[i] + 1) / 2);
}

}  // namespace

void ageHistoryCounters(Variation& variation) {
    halveRoundingUp(variation.historyTried);
    halveRoundingUp(variation.historyCut);
}

void ageHistoryTable(Variation& variation) {
    halveRoundingUp(variation.historyValues);
}

void clearHistoryTable(Variation& variation) {
    std::fill_n(variation.historyValues, HISTORY_TABLE_SIZE, 0);
}

void sortMovesByValue(Move* moves, int count) {
    // With keys 7 and 4 the comparison gives 4 - 7 = -3, so the 7 goes first. Equal keys must
    // compare false both ways, which the strict test ensures.
    std::stable_sort(moves, moves + count, [](Move a, Move b) { return compareMovesByValue(a, b) < 0; });
}

// The scan covers the whole buffer up to moveCount, moves already handed out included; an empty
// list gives false.
bool isMoveInList(const MovePicker& list, Move move) {
    return std::any_of(list.moves, list.moves + list.moveCount,
                       [move](Move entry) { return isSameMove(entry, move); });
}

}  // namespace velmorant
