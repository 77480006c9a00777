// Starting and stopping searches from the command loop.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/variation.h"

namespace velmorant {

// Asks every search thread to stop (or to abort); the result is then reported, even of a ponder
// search or a "go infinite".
void stopSearch(SearchRequest request);

// Stops the running search, if any, and joins all its threads, letting thread 0 report its result
// meanwhile; a ponder search or a "go infinite" holds it until "ponderhit" or "stop", as if it had
// ended by itself. Called with the I/O mutex held. Every option action that frees or reallocates
// memory the threads read (the transposition table, the tablebases) calls it first.
void stopAndJoinSearch();

// For "quit": ends the running search at its next node at any depth, once a root move has its
// value to answer with, and joins all its threads.
void quitSearch();

// The interface has gone: a search with a limit of its own (a clock, a depth, a node count) runs to
// its end and reports, so that piped commands get their answer; one that would never end ("go
// infinite", pondering) is stopped. Either way all threads are joined, and a held answer is sent,
// before the program ends.
void finishSearchAtEndOfInput();

void handleGoCommand(std::string_view line);
void handleStopCommand();
void handlePonderHitCommand();

}  // namespace velmorant
