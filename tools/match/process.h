// A UCI program run as a child process: its standard input and output are pipes to the runner, its
// standard error stays the runner's, so a sanitizer's report or an engine's complaint is seen.
// Reading waits for a whole line up to a deadline, so a hung or dead engine is noticed in time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::match {

using SteadyClock = std::chrono::steady_clock;

struct ChildProcess {
    pid_t pid = -1;
    int input = -1;       // the child's standard input, written by the runner
    int output = -1;      // the child's standard output, read by the runner
    std::string pending;  // bytes read past the last whole line
    bool closed = false;  // end of file on its output: it has exited or closed it
    int exitStatus = 0;   // as waitpid gives it, once reaped
    bool reaped = false;
};

// Splits a command line into words at blanks; single or double quotes keep blanks in a word.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// Starts the program named by the first word with the other words as its arguments. A name without
// a slash is looked up in PATH and then in /usr/games, where Debian installs chess programs but
// which not every user's PATH has. Returns false with a reason when it cannot be run: not found,
// or the system's reason why it cannot be executed ("Permission denied", "Exec format error").
bool startProcess(ChildProcess& child, const std::vector<std::string>& words, std::string& error);

// Writes one line; false when the child no longer reads (it has exited).
bool writeLine(ChildProcess& child, std::string_view line);

enum class ReadStatus { Line, Timeout, Closed };

// Reads the next whole line (without its end of line) that arrives before the deadline.
ReadStatus readLine(ChildProcess& child, std::string& line, SteadyClock::time_point deadline);

// Ends the child: closes its input, waits up to grace for it to leave by itself (after "quit"
// written by the caller, or on the end of its input), then kills it, and reaps it.
void endProcess(ChildProcess& child, std::chrono::milliseconds grace);

// How a child that closed its output left: "exited with status N", "killed by signal N (NAME)",
// or "closed its output" while it still runs. Reaps it if it has left.
std::string describeExit(ChildProcess& child, std::chrono::milliseconds wait);

}  // namespace velmorant::match
