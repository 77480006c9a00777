// The engine as a chess interface sees it: a child process spoken to through its standard input and
// output. Replies are awaited as they come, never for a fixed time; a generous limit only turns a
// hung engine into a failed test instead of a hung test run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::testing {

class EngineProcess {
  public:
    // Starts build/<preset>/velmorant in the given working directory; with a core count, on that
    // many of the processor cores this process may use, as a machine with few cores runs it.
    explicit EngineProcess(const std::filesystem::path& workingDirectory,
                           const std::vector<std::string>& arguments = {}, int cores = 0);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void send(std::string_view line);
    // Ends the engine's standard input, as an interface that goes away does.
    void closeInput();

    // The next line of standard output, or nothing at its end (or when the engine hangs).
    std::optional<std::string> readLine();
    // Every line up to and including the first that begins with the prefix; empty when the output
    // ended (or hung) before such a line.
    std::vector<std::string> readUntil(std::string_view prefix);
    // All remaining lines up to the end of standard output.
    std::vector<std::string> readToEnd();

    // Sends the engine a signal, as a user's interrupt or a system's shutdown does.
    void sendSignal(int number);
    // Waits for the engine to end; its exit status, or -1 when it did not exit normally.
    int waitForExit();
    // The signal that ended the engine, after waitForExit; 0 when it exited.
    int endingSignal() const { return endingSignal_; }
    // What the engine wrote on standard error, after it ended (the whole of it at every call).
    std::string errorOutput();
    // Whether a read gave up at the limit because the engine wrote nothing and did not end.
    bool hung() const { return hung_; }

  private:
    bool fillBuffer(std::string& buffer, int descriptor);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::string outputBuffer_;
    std::string errorText_;
    bool outputEnded_ = false;
    bool hung_ = false;
    int exitStatus_ = -2;
    int endingSignal_ = 0;
};

// Long enough for any reply of a sanitizer build on a busy machine.
inline constexpr std::chrono::seconds REPLY_LIMIT{120};

// Whether standard error holds a report of one of the sanitizers (address, leak, undefined
// behaviour, thread), which halt the engine or print their findings only as it ends.
bool holdsSanitizerReport(std::string_view errors);

// Ends the engine as an interface does: "quit" (nothing, when its input is closed already), then
// its output to the end. The test fails unless the engine ends with status 0 and a standard error
// free of sanitizer reports: a race or a fault found while the engine stops, or after the last
// line a test awaited, shows only here. Every test that drives a search ends its engine so, once
// (the searching tests' fixture does it as each test ends).
void expectCleanQuit(EngineProcess& engine);

}  // namespace velmorant::testing
