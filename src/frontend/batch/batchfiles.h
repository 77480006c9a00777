// The files a batch run reads against those it writes. Every run empties the log at start-up, and a
// run that builds a book replaces the book's two files; an input that is one of them (by another
// spelling of its path, or through a link) would be destroyed before or while it is read.
#pragma once

#include "common/commandline.h"

namespace velmorant {

// Refuses a batch run whose test suite, book games or module test file is the log or a book file:
// 0, or -1 after a message on standard error that names both. It runs before start-up empties the
// log and writes nothing, not even to the log, which may be the very file.
int refuseInputsThatAreOutputs(const CommandLine& line);

}  // namespace velmorant
