// The engine's option values, each default written once here. The front end sets them from
// "setoption", also while a search runs; the search threads read them without a lock, so each is a
// relaxed value: a change takes effect at the next read, and a read one change late does no harm.
#pragma once

#include <cstdint>

#include "common/relaxed.h"

namespace velmorant {

constexpr int32_t MAXIMUM_SEARCH_THREADS = 8;

constexpr int32_t DEFAULT_THREADS = 1;
constexpr int32_t DEFAULT_PAWN_OPENING = 88;
constexpr int32_t DEFAULT_PAWN_ENDGAME = 112;
constexpr int32_t DEFAULT_KNIGHT_OPENING = 353;
constexpr int32_t DEFAULT_KNIGHT_ENDGAME = 352;
constexpr int32_t DEFAULT_BISHOP_OPENING = 329;
constexpr int32_t DEFAULT_BISHOP_ENDGAME = 352;
constexpr int32_t DEFAULT_ROOK_OPENING = 528;
constexpr int32_t DEFAULT_ROOK_ENDGAME = 560;
constexpr int32_t DEFAULT_QUEEN_OPENING = 1078;
constexpr int32_t DEFAULT_QUEEN_ENDGAME = 1120;
constexpr int32_t DEFAULT_BISHOP_PAIR_OPENING = 52;
constexpr int32_t DEFAULT_BISHOP_PAIR_ENDGAME = 67;
constexpr int32_t DEFAULT_THREAT_LIMIT = 20;

inline Relaxed<int32_t> numberOfThreads{DEFAULT_THREADS};
inline Relaxed<int32_t> valuePawnOpening{DEFAULT_PAWN_OPENING};
inline Relaxed<int32_t> valuePawnEndgame{DEFAULT_PAWN_ENDGAME};
inline Relaxed<int32_t> valueKnightOpening{DEFAULT_KNIGHT_OPENING};
inline Relaxed<int32_t> valueKnightEndgame{DEFAULT_KNIGHT_ENDGAME};
inline Relaxed<int32_t> valueBishopOpening{DEFAULT_BISHOP_OPENING};
inline Relaxed<int32_t> valueBishopEndgame{DEFAULT_BISHOP_ENDGAME};
inline Relaxed<int32_t> valueRookOpening{DEFAULT_ROOK_OPENING};
inline Relaxed<int32_t> valueRookEndgame{DEFAULT_ROOK_ENDGAME};
inline Relaxed<int32_t> valueQueenOpening{DEFAULT_QUEEN_OPENING};
inline Relaxed<int32_t> valueQueenEndgame{DEFAULT_QUEEN_ENDGAME};
inline Relaxed<int32_t> valueBishopPairOpening{DEFAULT_BISHOP_PAIR_OPENING};
inline Relaxed<int32_t> valueBishopPairEndgame{DEFAULT_BISHOP_PAIR_ENDGAME};
inline Relaxed<int32_t> threatLimit{DEFAULT_THREAT_LIMIT};

}  // namespace velmorant
