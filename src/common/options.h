// The engine's option values: plain globals whose initial values are the compiled defaults. The
// front end sets them from "setoption"; the search threads read them without a lock, and a value
// changed mid-search only takes effect at the next read.
#pragma once

#include <cstdint>

namespace velmorant {

inline int32_t numberOfThreads = 1;
inline int32_t valuePawnOpening = 88;
inline int32_t valuePawnEndgame = 112;
inline int32_t valueKnightOpening = 353;
inline int32_t valueKnightEndgame = 352;
inline int32_t valueBishopOpening = 329;
inline int32_t valueBishopEndgame = 352;
inline int32_t valueRookOpening = 528;
inline int32_t valueRookEndgame = 560;
inline int32_t valueQueenOpening = 1078;
inline int32_t valueQueenEndgame = 1120;
inline int32_t valueBishopPairOpening = 52;
inline int32_t valueBishopPairEndgame = 67;
inline int32_t threatLimit = 20;

}  // namespace velmorant
