// The search threads and what they share: one to eight threads search the same position, each in
// its own copy of the prepared Variation, and meet only in the shared transposition table.
#pragma once

namespace velmorant {

// The Coordination module's start-up: the shared table of 2^18 entries, cleared.
void initializeModuleCoordination();

}  // namespace velmorant
