// What the command line asked for: the mode, the batch steps and the tablebase directories. The
// front end fills it once at start-up; the messages and the batch steps read it.
#pragma once

namespace velmorant {

struct CommandLine {
    bool moduleTest = false;  // "-m": run the module self tests
    bool uciMode = true;      // cleared by "-m" or "-t FILE"; also decides where messages go
    bool debug = false;       // "-d": test suites evaluate each position instead of searching it
    // The words after "-t", "-b" and "-e" point into the program's argument vector; null when absent.
    const char* testFile = nullptr;
    const char* bookFile = nullptr;
    const char* tablebasePath = nullptr;
};

inline CommandLine commandLine;

}  // namespace velmorant
