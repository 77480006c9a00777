// The tablebase probe: the exact value of a position of at most five men (six where such tables
// are registered) as an engine score, read from the registered tables.
//
// The position becomes two square lists and ten material counts; the material names the table and
// whether the colours must be swapped to fit it; the table's index function gives the position's
// number, and the block cache the stored value. Everything from the registered test to the stored
// value runs under one spin lock, because the cache and the open files are shared by all search
// threads.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "board/types.h"

namespace velmorant {

struct Position;

// The probe has no answer.
constexpr int tablebaseNoValue = 0x8000;
// The stored value of a position the table does not know.
constexpr int tableValueUnknown = 32767;

extern pthread_spinlock_t tablebaseProbeLock;

// Holds the probe lock for a scope.
struct ProbeLockGuard {
    ProbeLockGuard() { pthread_spin_lock(&tablebaseProbeLock); }
    ~ProbeLockGuard() { pthread_spin_unlock(&tablebaseProbeLock); }
    ProbeLockGuard(const ProbeLockGuard&) = delete;
    ProbeLockGuard& operator=(const ProbeLockGuard&) = delete;
};

// tablebaseNoValue, 0 for a draw, else a mate-distance score for the side to move from this
// position: a win in n moves is a mate at ply 2n - 1, a loss in m moves being mated at ply 2m. The
// caller adds its ply.
// Safe to call from several search threads at once.
int probeTablebase(const Position* position);

// The same from the board's parts, for callers without a Position: the bitboards by piece code,
// the side to move, the en passant square (NO_SQUARE for none) and the castling rights.
int probeTablebaseMen(const Bitboard* piecesByCode, Color activeColor, Square enPassantSquare,
                      uint8_t castlingRights);

// The stored value of one position of a table half, as the table's value scale has it (the
// 16-bit scale; tableValueUnknown when there is none). Called under the probe lock.
int readTableValue(int id, int side, uint64_t index);

// The probe's result for a stored value: tablebaseNoValue for an unknown value, and for one that
// would not land among the mate scores with the stored value's sign.
int tableValueToScore(int value);

// n > 0: a win in n moves; n <= 0: a loss in -n moves.
constexpr int mateDistanceToScore(int n) {
    return n > 0 ? mateScoreAt(2 * n - 1) : matedScoreAt(-2 * n);
}

}  // namespace velmorant
