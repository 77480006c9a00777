// The start-up chain: the tables every module reads, then each module's initialiser once, in the
// fixed order that lets later modules read what earlier ones built.
#pragma once

namespace velmorant {

// Called exactly once, before anything else of the engine runs.
void initializeModules();

}  // namespace velmorant
