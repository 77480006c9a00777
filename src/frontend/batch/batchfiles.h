// The files a batch run reads, checked before start-up touches any file. Every run empties the log
// at start-up, and a run that builds a book replaces the book's two files: an input that is not
// there yet could be one of them by the time it is read, made by the run itself, and an input that
// is one of them (by another spelling of its path, or through a link) would be destroyed before or
// while it is read.
#pragma once

#include "common/commandline.h"

namespace velmorant {

// Refuses a batch run whose module test file, test suite or book games file cannot be read as it
// stands (it is not there, it is a directory, it may not be read), or is the log or a book file:
// 0, or -1 after a message on standard error that names the file and why. It runs before start-up
// empties the log and writes nothing, not even to the log, which may be the very file.
int refuseUnfitInputs(const CommandLine& line);

}  // namespace velmorant
