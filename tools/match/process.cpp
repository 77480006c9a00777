/*
 * Runs a child program over two pipes and keeps all its state in one ChildProcess. startProcess
 * fills in the pid and the runner's pipe ends, writeLine and readLine use them, and endProcess
 * closes them and collects the child. readLine keeps surplus bytes in pending, so reading the
 * output elsewhere would lose or split lines. endProcess and describeExit both learn of the exit
 * through tryReap, which stores the status once. Nothing here locks, so two threads must not use
 * one ChildProcess at the same time.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace velmorant::match {

namespace {

constexpr std::string_view DEBIAN_GAMES_DIRECTORY = "/usr/games";
constexpr size_t READ_CHUNK = 4096;
constexpr int64_t LONGEST_POLL = 60'000;  // milliseconds
constexpr auto REAP_POLL_INTERVAL = std::chrono::milliseconds(5);

// Directories often pass the X_OK test too, as it then means searchable, hence the check for a
// regular file.
bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path as execv needs it, found before fork: the child of a threaded program may do
// little more than exec.
std::string resolveProgram(const std::string& name) {
    // Not checked here: a bad path shows up when execv fails, and startProcess then reports the
    // system's reason.
    if (name.find('/') != std::string::npos) return name;
    std::string directories = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    directories += ':';
    directories += DEBIAN_GAMES_DIRECTORY;
    size_t start = 0;
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        // An empty entry means the current directory: "/usr/bin::/usr/games" is tried as
        // "/usr/bin", "." and "/usr/games".
        const std::string directory = end > start ? directories.substr(start, end - start) : ".";
        const std::string candidate = directory + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// True once there is nothing left to wait for. A reaped pid is not waited for again, since the
// system may give it to another process.
bool tryReap(ChildProcess& child) {
    if (child.reaped || child.pid < 0) return true;
    int status = 0;
    const pid_t result = waitpid(child.pid, &status, WNOHANG);
    // ECHILD means the system has no such child to report, so waiting on would be endless; the
    // stored status is then 0.
    if (result == child.pid || (result < 0 && errno == ECHILD)) {
        child.reaped = true;
        child.exitStatus = status;
    }
    return child.reaped;
}

// Polls, as waitpid takes no timeout. The first try comes before the deadline check, so a wait of
// 0 still reaps a child that has already left.
bool waitForExit(ChildProcess& child, std::chrono::milliseconds wait) {
    const auto deadline = SteadyClock::now() + wait;
    while (!tryReap(child)) {
        if (SteadyClock::now() >= deadline) return false;
        std::this_thread::sleep_for(REAP_POLL_INTERVAL);
    }
    return true;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : commandLine) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            // Set by the quote itself, so that "" gives an empty word. Quotes may also stand
            // inside a word: a"b c"d becomes the one word ab cd.
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

bool startProcess(ChildProcess& child, const std::vector<std::string>& words, std::string& error) {
    // Overwrites the old pid and descriptors without closing them, so an earlier child must have
    // gone through endProcess first.
    child = ChildProcess{};
    if (words.empty()) {
        error = "empty command line";
        return false;
    }
    const std::string program = resolveProgram(words[0]);
    if (program.empty()) {
        error = "not found in PATH or " + std::string(DEBIAN_GAMES_DIRECTORY);
        return false;
    }
    // The pointers lead into words, which outlives the exec. The array is built before fork
    // because allocating in the child could hang on a lock another thread held.
    std::vector<char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    // Close-on-exec, so that the engines of other games, started by other threads, hold no end of
    // these pipes and a dead child's output really reaches end of file.
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    // A program that cannot be run (no such file, no permission, no executable format) is told
    // apart from one that runs and fails: the child writes the reason of a failed exec to this
    // pipe, which a successful exec closes unwritten.
    int execFailure[2];
    if (pipe2(execFailure, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            close(fd);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        for (const int fd :
             {toChild[0], toChild[1], fromChild[0], fromChild[1], execFailure[0], execFailure[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        // dup2 leaves close-on-exec off on the copies, so standard input and output survive the
        // exec while the original pipe ends close.
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execv(program.c_str(), arguments.data());
        const int reason = errno;
        [[maybe_unused]] const ssize_t ignored = write(execFailure[1], &reason, sizeof reason);
        // Not exit, which would run the runner's exit handlers and flush its copied output buffers
        // a second time.
        _exit(127);
    }
    // The child's ends must go: while the runner held a write end itself, neither the read below
    // nor readLine would ever see end of file.
    close(toChild[0]);
    close(fromChild[1]);
    close(execFailure[1]);
    child.pid = pid;
    child.input = toChild[1];
    child.output = fromChild[0];
    int reason = 0;
    ssize_t count = 0;
    // Blocks until the exec is decided: 0 bytes when it succeeded, a whole int when it failed.
    do {
        count = read(execFailure[0], &reason, sizeof reason);
    } while (count < 0 && errno == EINTR);
    close(execFailure[0]);
    if (count == static_cast<ssize_t>(sizeof reason)) {
        error = std::strerror(reason);
        endProcess(child, std::chrono::milliseconds(0));
        return false;
    }
    return true;
}

// The false for a child that has left is reached only if SIGPIPE does not end the runner first.
bool writeLine(ChildProcess& child, std::string_view line) {
    if (child.input < 0) return false;
    std::string text(line);
    text += '\n';
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(child.input, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

ReadStatus readLine(ChildProcess& child, std::string& line, SteadyClock::time_point deadline) {
    for (;;) {
        // Buffered lines come first, even after the deadline or the end of the output. With
        // "a\nb\nc" pending, two calls return a and b; c stays until its newline arrives.
        const size_t end = child.pending.find('\n');
        if (end != std::string::npos) {
            line = child.pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            child.pending.erase(0, end + 1);
            return ReadStatus::Line;
        }
        if (child.closed || child.output < 0) return ReadStatus::Closed;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        // The count is cut toward zero, so 0.4 ms left gives 0 and still polls for 1 ms; Timeout
        // comes once the deadline is a full millisecond past.
        if (left < 0) return ReadStatus::Timeout;
        pollfd request{child.output, POLLIN, 0};
        // Rounds the wait up, so a deadline a fraction of a millisecond away is not a busy loop; a
        // far deadline is waited for in slices, as poll takes an int.
        const int ready = poll(&request, 1, static_cast<int>(std::min<int64_t>(left, LONGEST_POLL)) + 1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            child.closed = true;
            continue;
        }
        if (ready == 0) continue;
        char buffer[READ_CHUNK];
        const ssize_t count = read(child.output, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            child.closed = true;
        } else if (count == 0) {
            child.closed = true;
        } else {
            child.pending.append(buffer, static_cast<size_t>(count));
        }
    }
}

void endProcess(ChildProcess& child, std::chrono::milliseconds grace) {
    // Makes a second call, or one after a failed start, do nothing.
    if (child.pid < 0) return;
    if (child.input >= 0) {
        close(child.input);
        child.input = -1;
    }
    if (!waitForExit(child, grace)) {
        // The pid is still the child's own here, as an unreaped child keeps it. The kill takes a
        // moment to show, hence the second wait.
        kill(child.pid, SIGKILL);
        waitForExit(child, std::chrono::milliseconds(1000));
    }
    if (child.output >= 0) {
        close(child.output);
        child.output = -1;
    }
    child.pid = -1;
}

std::string describeExit(ChildProcess& child, std::chrono::milliseconds wait) {
    // The output can reach end of file shortly before the process is gone; the wait lets such a
    // child be reported by its real status.
    if (!waitForExit(child, wait)) return "closed its output";
    const int status = child.exitStatus;
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        // Null for a signal without a description. An abort reads "killed by signal 6 (Aborted)".
        const char* name = sigdescr_np(WTERMSIG(status));
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + (name ? name : "?") + ")";
    }
    return "left with status " + std::to_string(status);
}

}  // namespace velmorant::match
