// The MovePicker record, which the staged generators fill and the search's picker walks, the
// ordering tables that key the generated moves, and the history index of a quiet move. The record
// also serves as a plain move list (only moves and moveCount used) for the root and task lists.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"

namespace velmorant {

struct PlyRecord;

// Enough for every position a game can reach; the generators never write past them.
constexpr int MOVE_LIST_CAPACITY = 250;
constexpr int PIECE_TARGET_CAPACITY = 16;

// Stage codes of the picker's stage lists.
constexpr int32_t STAGE_START = 0;
constexpr int32_t STAGE_END = 1;
constexpr int32_t STAGE_CAPTURES_AND_ATTACKS = 2;
constexpr int32_t STAGE_CAPTURES = 3;
constexpr int32_t STAGE_KILLERS = 4;
constexpr int32_t STAGE_QUIET = 5;
constexpr int32_t STAGE_LOSING_CAPTURES = 6;
constexpr int32_t STAGE_EVASIONS = 7;
constexpr int32_t STAGE_CHECKS = 8;
constexpr int32_t STAGE_QUIET_CHECKS = 9;

// A piece of the side to move with the squares it attacks, recorded by the capture stage so that
// the quiet and check stages need not compute them again.
struct PieceTargets {
    int32_t square;
    Bitboard targets;
};

struct MovePicker {
    Position* position;
    PlyRecord* plyRecord;  // whose killers the killer stage reads; null for the mate search's last ply
    Move hashMove;         // handed out first; NO_MOVE for none
    Move moves[MOVE_LIST_CAPACITY];
    Move deferredMoves[MOVE_LIST_CAPACITY];  // losing captures and under-promotions, for later
    uint8_t killerUsed[4];
    PieceTargets pieceTargets[PIECE_TARGET_CAPACITY];
    int32_t moveCount;
    int32_t deferredCount;
    int32_t nextMove;
    int32_t stageIndex;
    int32_t pieceTargetCount;
    uint16_t* history;  // the history values that key quiet moves
};

// The ordering rank of each piece code, both colours: pawn 1 up to king 6, no piece 0.
constexpr int32_t pieceOrderRank[16] = {0, 0, 0, 0, 6, 6, 4, 4, 2, 2, 3, 3, 1, 1, 5, 5};

// The base key of a promotion by the new piece's code: a queen first among the captures, the
// under-promotions far behind every other move.
constexpr int32_t promotionOrderBase[16] = {
    0, 0, 0, 0, 0, 0, -27996, -27996, -27998, -27998, -27997, -27997, 0, 0, 4000, 4000,
};

// Entries of each history table: one block of 4096 per piece code.
constexpr int HISTORY_TABLE_SIZE = 0xC000;

// The part of a history index that the number of pieces other than king and pawns of each side
// gives (seven standing for seven or more): the same for every move of a position.
inline int getHistoryCountOffset(const Position& position) {
    const auto officers = [&](Color color) {
        const int count = getNonPawnCount(position, color) - 1;
        return count < 7 ? count : 7;
    };
    return 64 * officers(WHITE) + 512 * officers(BLACK);
}

// The history index of a move: the moving piece's block, then the counts' group, then the target
// square.
inline int getHistoryIndex(Move move, const Position& position) {
    return pieceHistoryBase[position.board[getFromSquare(move)]] + getToSquare(move) +
           getHistoryCountOffset(position);
}

// History values that give every quiet move the same key: for move lists made outside the search,
// where only the order of generation counts.
inline uint16_t uniformHistory[HISTORY_TABLE_SIZE];

// A picker ready for the staged generators outside the search: no hash move, no killers.
inline void startPlainMovePicker(MovePicker& picker, Position& position) {
    picker.position = &position;
    picker.plyRecord = nullptr;
    picker.hashMove = NO_MOVE;
    picker.history = uniformHistory;
    picker.moveCount = picker.deferredCount = picker.nextMove = picker.pieceTargetCount = 0;
    picker.killerUsed[0] = picker.killerUsed[1] = picker.killerUsed[2] = picker.killerUsed[3] = 0;
}

}  // namespace velmorant
