// The UCI conversation: one command line at a time from standard input, each handled whole under the
// I/O mutex, so that replies and the search's reports never interleave.
#pragma once

namespace velmorant {

// Returns after "quit" or at the end of standard input.
void runUciLoop();

// Held by the command loop for each command and by the search reports for each event.
void lockIoMutex();
void unlockIoMutex();

}  // namespace velmorant
