/*
 * Runs the engine as a child process behind three pipes and gives tests line-based access to it.
 * The constructor forks and execs; send writes to the engine's input, while fillBuffer is the one
 * place that reads, feeding readLine and the functions built on it as well as errorOutput. Two
 * pieces of state steer the rest: exitStatus_ stays at -2 until the child has been waited for, and
 * outputEnded_ latches once a read of standard output fails. expectCleanQuit shows the full order:
 * quit, drain the output, wait, then read standard error.
 */
#include "engineprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>

namespace velmorant::testing {

namespace {

// The first `cores` cores of those this process may run on; all of them when it has fewer.
cpu_set_t firstCores(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    // Stops at the requested count or the end of the set: with cores 2, 3 and 6 allowed and two
    // wanted, it picks 2 and 3. A count of 0 gives an empty set, which the constructor never
    // applies.
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&chosen) < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen);
    }
    return chosen;
}

}  // namespace

EngineProcess::EngineProcess(const std::filesystem::path& workingDirectory,
                             const std::vector<std::string>& arguments, int cores) {
    const cpu_set_t pinned = firstCores(cores);
    int toEngine[2];
    int fromEngine[2];
    int errorsOfEngine[2];
    // On failure pid_ keeps its -1, so started() reports false.
    if (pipe(toEngine) != 0 || pipe(fromEngine) != 0 || pipe(errorsOfEngine) != 0) return;
    const std::string binary = std::string(VELMORANT_BINARY_DIR) + "/velmorant";
    std::vector<std::string> words{binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change or go away before execv.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(toEngine[0], STDIN_FILENO);
        dup2(fromEngine[1], STDOUT_FILENO);
        dup2(errorsOfEngine[1], STDERR_FILENO);
        // The engine must not keep its own copy of toEngine[1], or its standard input would never
        // reach an end when closeInput closes the parent's copy.
        for (int descriptor :
             {toEngine[0], toEngine[1], fromEngine[0], fromEngine[1], errorsOfEngine[0], errorsOfEngine[1]}) {
            close(descriptor);
        }
        // A child that cannot get as far as the engine leaves with 127, which waitForExit returns;
        // started() is true even then.
        if (chdir(workingDirectory.c_str()) != 0) _exit(127);
        if (cores > 0 && sched_setaffinity(0, sizeof pinned, &pinned) != 0) _exit(127);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held a write end of the output or error pipe, reading that pipe would never
    // report its end.
    close(toEngine[0]);
    close(fromEngine[1]);
    close(errorsOfEngine[1]);
    input_ = toEngine[1];
    output_ = fromEngine[0];
    error_ = errorsOfEngine[0];
    // A write to an engine that has died must fail the test, not kill it.
    signal(SIGPIPE, SIG_IGN);
}

EngineProcess::~EngineProcess() {
    closeInput();
    // Once the child has been waited for, its process number may belong to another process, so
    // only an exit status still at -2 permits the kill.
    if (pid_ > 0 && exitStatus_ == -2) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
    if (error_ >= 0) close(error_);
}

void EngineProcess::send(std::string_view line) {
    std::string text(line);
    text += '\n';
    size_t written = 0;
    // A pipe may take only part of the text, so the loop goes on from what was written. An
    // interrupted write is retried; any other failure drops the rest silently, as does an input
    // already closed.
    while (input_ >= 0 && written < text.size()) {
        const ssize_t count = write(input_, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        written += static_cast<size_t>(count);
    }
}

void EngineProcess::closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// Appends one chunk of at most 4096 bytes and returns false on timeout, error or end of the
// stream; only the timeout sets hung_. The limit starts anew with each call, so it bounds a
// silence, not a whole reply.
bool EngineProcess::fillBuffer(std::string& buffer, int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    const int limitMs = static_cast<int>(std::chrono::milliseconds(REPLY_LIMIT).count());
    const int readyCount = poll(&ready, 1, limitMs);
    if (readyCount == 0) hung_ = true;
    if (readyCount <= 0) return false;
    char chunk[4096];
    const ssize_t count = read(descriptor, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(count));
    return true;
}

std::optional<std::string> EngineProcess::readLine() {
    while (true) {
        const size_t end = outputBuffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = outputBuffer_.substr(0, end);
            outputBuffer_.erase(0, end + 1);
            return line;
        }
        // The latch keeps later calls from waiting out the limit again after a hang. Text left
        // without a newline still counts as a line: "a\nb" gives "a", then "b", then nothing.
        if (outputEnded_ || !fillBuffer(outputBuffer_, output_)) {
            outputEnded_ = true;
            if (outputBuffer_.empty()) return std::nullopt;
            std::string rest = std::move(outputBuffer_);
            outputBuffer_.clear();
            return rest;
        }
    }
}

std::vector<std::string> EngineProcess::readUntil(std::string_view prefix) {
    std::vector<std::string> lines;
    while (const auto line = readLine()) {
        lines.push_back(*line);
        if (line->starts_with(prefix)) return lines;
    }
    return {};
}

std::vector<std::string> EngineProcess::readToEnd() {
    std::vector<std::string> lines;
    while (const auto line = readLine())
        lines.push_back(*line);
    return lines;
}

void EngineProcess::sendSignal(int number) {
    // A pid_ of -1 passed to kill would address every process the test may signal, hence the
    // check.
    if (pid_ > 0 && exitStatus_ == -2) kill(pid_, number);
}

int EngineProcess::waitForExit() {
    // A child can be waited for only once, so later calls return the stored status.
    if (exitStatus_ != -2) return exitStatus_;
    closeInput();
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return exitStatus_ = -1;
    // An engine ended by SIGKILL, for example, gives -1 here and 9 in endingSignal_.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    endingSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return exitStatus_;
}

std::string EngineProcess::errorOutput() {
    while (fillBuffer(errorText_, error_)) {
    }
    return errorText_;
}

bool holdsSanitizerReport(std::string_view errors) {
    // Each sanitizer names itself in its report; undefined behaviour is reported line by line as a
    // "runtime error" before any summary.
    constexpr std::array<std::string_view, 5> MARKS{"AddressSanitizer", "LeakSanitizer",
                                                    "UndefinedBehaviorSanitizer", "ThreadSanitizer",
                                                    "runtime error:"};
    for (const std::string_view mark : MARKS) {
        if (errors.find(mark) != std::string_view::npos) return true;
    }
    return false;
}

void expectCleanQuit(EngineProcess& engine) {
    if (!engine.started()) return;
    engine.send("quit");
    // Draining comes before the wait because an engine blocked on a full output pipe could not
    // exit.
    engine.readToEnd();
    // A hung engine is killed when its record goes; waiting for it here would hang the test run.
    if (engine.hung()) {
        ADD_FAILURE() << "the engine did not end after \"quit\"";
        return;
    }
    const int status = engine.waitForExit();
    const std::string errors = engine.errorOutput();
    EXPECT_EQ(status, 0) << "the engine's standard error:\n" << errors;
    EXPECT_FALSE(holdsSanitizerReport(errors)) << errors;
}

}  // namespace velmorant::testing
