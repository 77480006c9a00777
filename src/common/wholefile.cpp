#include "common/wholefile.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmorant {

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;
// The signals that end a program in the middle of a write; SIGXFSZ is the one a file size limit
// sends.
constexpr std::array<int, 5> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// The name of the new file while it is not yet in place, for the signal handler, which may neither
// allocate nor look into a string; set and cleared while the signals are held back.
std::atomic<const char*> unfinishedFile{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "a signal handler reads it");

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : ENDING_SIGNALS)
        sigaddset(&set, number);
    return set;
}

}  // namespace

}  // namespace velmorant

// Removes the unfinished file and ends the program as the signal would have: the handler was reset
// to the default action on entry, and every ending signal, this one too, is held while the handler
// runs, so the signal raised again waits and ends the program as soon as the handler returns.
extern "C" void removeUnfinishedFileOnSignal(int number) {
    if (const char* name = velmorant::unfinishedFile.load()) unlink(name);
    raise(number);
}

namespace velmorant {

namespace {

// While it lives, the new file under its own name is removed by an ending signal; a signal the user
// chose to ignore (as under nohup, or SIGXFSZ so that the write fails instead) stays ignored. The
// signals are held back while the name is made or given up, so a signal finds the file owned or not
// there, and never removes a file of that name that is another's.
class UnfinishedFile {
  public:
    explicit UnfinishedFile(const std::string& finalName) : name_(finalName + ".XXXXXX") {
        const Held held;
        struct sigaction removing {};
        removing.sa_handler = removeUnfinishedFileOnSignal;
        removing.sa_mask = endingSignalSet();
        removing.sa_flags = SA_RESETHAND | SA_NODEFER;
        for (size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            if (sigaction(ENDING_SIGNALS[i], nullptr, &earlier_[i]) != 0) continue;
            if (earlier_[i].sa_handler == SIG_IGN) continue;
            handled_[i] = sigaction(ENDING_SIGNALS[i], &removing, nullptr) == 0;
        }
        descriptor_ = mkstemp(name_.data());
        if (descriptor_ >= 0) {
            unfinishedFile = name_.c_str();
        } else {
            creationError_ = errno;
        }
    }
    ~UnfinishedFile() {
        const Held held;
        if (descriptor_ >= 0) close(descriptor_);
        if (unfinishedFile.load() != nullptr) unlink(name_.c_str());
        unfinishedFile = nullptr;
        for (size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            if (handled_[i]) sigaction(ENDING_SIGNALS[i], &earlier_[i], nullptr);
        }
    }
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    // 0 once the new file is made, else the errno of its making.
    int creationError() const { return creationError_; }

    // Writes, flushes to the disk and closes: 0, or the errno of the first step that failed.
    int finish(const void* bytes, size_t size) {
        // mkstemp makes the file private to its owner; a table is as readable as any file the user
        // makes.
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(descriptor_, NEW_FILE_MODE & ~mask) != 0) return errno;
        for (const auto* next = static_cast<const unsigned char*>(bytes); size > 0;) {
            const ssize_t written = write(descriptor_, next, size);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return written < 0 ? errno : EIO;
            next += written;
            size -= static_cast<size_t>(written);
        }
        if (fsync(descriptor_) != 0) return errno;
        const int closed = close(descriptor_);
        descriptor_ = -1;
        return closed != 0 ? errno : 0;
    }

    // Renames the finished file onto its final name: 0, or the errno of the rename.
    int putInPlace(const std::string& finalName) {
        const Held held;
        if (std::rename(name_.c_str(), finalName.c_str()) != 0) return errno;
        unfinishedFile = nullptr;
        return 0;
    }

  private:
    struct Held {
        sigset_t previous{};
        Held() {
            const sigset_t set = endingSignalSet();
            pthread_sigmask(SIG_BLOCK, &set, &previous);
        }
        ~Held() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
    };

    std::string name_;
    int descriptor_ = -1;
    int creationError_ = 0;
    std::array<struct sigaction, ENDING_SIGNALS.size()> earlier_{};
    std::array<bool, ENDING_SIGNALS.size()> handled_{};
};

std::string failure(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

}  // namespace

std::string writeWholeFile(const std::string& path, const void* bytes, size_t size) {
    UnfinishedFile file(path);
    if (const int error = file.creationError()) return failure("cannot create a file beside", path, error);
    if (const int error = file.finish(bytes, size)) return failure("cannot write", path, error);
    if (const int error = file.putInPlace(path)) return failure("cannot put in place", path, error);
    return "";
}

}  // namespace velmorant
