// What the front end does to a running search before it changes what the search threads use.
#pragma once

namespace velmorant {

// Stops the running search, if any, and joins all its threads. Every option action that frees or
// reallocates memory the threads read (the transposition table, the tablebases) calls it first.
void stopAndJoinSearch();

}  // namespace velmorant
