// What the fuzz targets share: the engine's start-up chain run once, protocol replies kept off the
// fuzzer's own output, and a scratch directory for the files a target writes and reads back.
#pragma once

#include <string>

namespace velmorant::fuzzing {

// Runs the start-up chain on the first call, in UCI mode, so that engine messages go to the log.
void initializeEngineOnce();

// A directory of this process's own, created on the first call; the log of the run lives there too.
const std::string& scratchDirectory();

// Writes the bytes to the named file of the scratch directory and returns its path.
std::string writeScratchFile(const std::string& name, const char* data, size_t size);

}  // namespace velmorant::fuzzing
