// The records a search runs on. A Variation is one thread's self-contained working record: the
// position being searched and its start copy, one PlyRecord per ply (killers, the move made from that
// ply with its undo data, a cached evaluation), the principal variation, the keys for repetition
// detection, the thread's tables, the clocks and the flags through which the thread is stopped. A
// SearchTask says what the threads are asked to do and holds their results.
//
// The transposition table and the evaluation caches belong to the search and the evaluation;
// here they are only named.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/movepicker.h"
#include "board/position.h"
#include "board/types.h"
#include "common/relaxed.h"

namespace velmorant {

struct Hashtable;
struct PawnHashEntry;
struct KingSafetyHashEntry;
struct EvaluationHashEntry;
struct Variation;

// Plies a search can reach; the records have two more for the lookahead of the last ply.
constexpr int MAX_PLY = 64;
constexpr int PLY_RECORD_COUNT = 66;
// keyHistory: the game's earlier positions in slots 0..99 (newest last), ply p's key in slot 100 + p.
constexpr int GAME_KEY_HISTORY = 100;
constexpr int KEY_HISTORY_SIZE = GAME_KEY_HISTORY + PLY_RECORD_COUNT;

struct PrincipalVariation {
    uint16_t moves[PLY_RECORD_COUNT];  // the low 16 bits of each move word
    int32_t length;
    int32_t value;  // written only in the Variation's own pv
};

struct PlyRecord {
    // [0] and [1] this ply's killers, newest first; [2] and [3] copies of those two plies earlier.
    // Each is the move in bits 0-15 and the code of the piece that made it in bits 16-31.
    int32_t killers[4];
    Move currentMove;  // the move made from this ply; 0 for the null move
    int32_t historyIndex;
    uint8_t moveGivesCheck;
    // Undo data, written by the save step and make move, read back by unmake move.
    int32_t capturedPiece;
    int32_t restorePiece;
    int32_t rookTargetPiece;
    int32_t savedEnPassantSquare;
    int32_t restoreSquare;
    int32_t rookTargetSquare;
    int32_t savedKingSquare;
    uint8_t savedCastlingRights;
    int32_t savedHalfMoveClock;
    Bitboard savedAllPieces;
    Bitboard savedPiecesByColor[2];
    uint64_t savedHashValue;
    uint64_t savedPawnHashValue;
    PackedScore savedPieceSquareSum;
    // The static evaluation of the position at this ply, while evaluationCached is set.
    int32_t evaluationValue;
    uint8_t evaluationCached;
    uint8_t quietMove;
};

// Event codes of the search callback.
constexpr int32_t SEARCH_EVENT_FINISHED = 1;
constexpr int32_t SEARCH_EVENT_DEPTH = 2;
constexpr int32_t SEARCH_EVENT_NEW_PV = 3;
constexpr int32_t SEARCH_EVENT_CURRENT_MOVE = 4;
constexpr int32_t SEARCH_EVENT_STATISTICS = 5;

// Receives search events from thread 0; its result is not used.
using SearchEventCallback = int (*)(int32_t event, Variation* variation);

// What a search thread is asked to end with, and the status it is in; their values and the whole
// rule are in search/searchend.h, through which every reader and writer goes.
enum class SearchRequest : uint8_t;
enum class SearchStatus : int32_t;

// Each search thread has one and writes it at every node; whole lines, so that no two threads
// write the same line.
struct alignas(CACHE_LINE_BYTES) Variation {
    int32_t ply;
    int32_t iteration;
    int32_t selectiveDepth;
    int32_t numberOfRootMoves;
    int32_t currentRootMoveNumber;
    int32_t currentRootMove;
    int32_t bestMove;  // the move in bits 0-15, its value as a signed 16-bit number in bits 16-31
    Position position;
    Position startPosition;
    PlyRecord plyRecords[PLY_RECORD_COUNT];
    PrincipalVariation pv;
    Hashtable* hashtable;
    PawnHashEntry* pawnHash;
    KingSafetyHashEntry* kingSafetyHash;
    EvaluationHashEntry* evaluationHash;
    uint64_t keyHistory[KEY_HISTORY_SIZE];
    // Read by the front end and the other threads' statistics while the thread counts.
    Relaxed<uint64_t> nodeCount;
    uint16_t* historyValues;
    uint16_t* historyTried;
    uint16_t* historyCut;
    int64_t startTime;
    int64_t targetTime;
    int64_t maximumTime;  // 0: no limit
    int64_t finishTime;
    int64_t lastClockReading;
    int64_t startCpuTime;
    int64_t finishCpuTime;
    uint64_t tbHits;
    SearchEventCallback callback;  // null for a Variation that does not report
    Relaxed<SearchStatus> searchStatus;
    int32_t drawValue[2];
    uint8_t easyMove;
    uint8_t bestMoveChanged;
    Relaxed<SearchRequest> endRequest;
    Relaxed<uint8_t> isPondering;
    Relaxed<uint8_t> timeUpWhilePondering;
    Relaxed<uint8_t> scoreFalling;  // read by "ponderhit" on the front-end thread
    int32_t lastIterationValue;
    int32_t previousMoveValue;
    uint64_t pvLineCount;
    int32_t threadIndex;
};

// What the search threads are asked to do.
constexpr int32_t TASK_BEST_MOVE = 0;
constexpr int32_t TASK_TEST_POSITION = 1;
constexpr int32_t TASK_MATE = 2;
constexpr int32_t TASK_TEST_MATE = 3;

struct SearchTask {
    int32_t type;
    Variation* variation;  // the prepared Variation every thread copies
    int32_t mateDepth;
    MovePicker solutions;    // only moves and moveCount used
    MovePicker mateResults;  // only moves and moveCount used
    Relaxed<int32_t> bestMove;
    Relaxed<uint64_t> totalNodes;
};

// out becomes m followed by the child's moves; out's value is left alone.
void prependPvMove(const PrincipalVariation& child, PrincipalVariation& out, Move move);

}  // namespace velmorant
