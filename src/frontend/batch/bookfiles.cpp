#include "frontend/batch/bookfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/messages.h"

namespace velmorant {

BookFiles bookFiles;

namespace {

constexpr mode_t BOOK_FILE_MODE = 0666;
constexpr std::array<int, 4> TERMINATION_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// How each termination signal was handled before the build, to be given back when it ends.
std::array<struct sigaction, TERMINATION_SIGNALS.size()> earlierHandling{};
std::array<bool, TERMINATION_SIGNALS.size()> handledHere{};

// Told by the signal handler, which may only write, so it is made before the handler is set. It says
// what a failed build's last message says while the book's two files are the user's own, which they
// are whenever a signal arrives, since the steps that replace them hold the signals back.
std::array<char, 256> interruptedMessage{};
size_t interruptedLength = 0;

sigset_t terminationSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : TERMINATION_SIGNALS)
        sigaddset(&set, number);
    return set;
}

bool isInPlace(const BookFiles& files) {
    return files.newIndexInPlace && files.newMovesInPlace;
}

}  // namespace

}  // namespace velmorant

// The handler removes the build's own files and then ends the program as the signal would have.
// Everything it calls is async-signal-safe; it reads only the fixed names and their flags.
extern "C" void removeUnfinishedBookOnSignal(int number) {
    using velmorant::bookFiles;
    bool removed = false;
    for (velmorant::OwnedFileName* name : bookFiles.names()) {
        if (!name->owned.load()) continue;
        unlink(name->text.data());
        removed = true;
    }
    if (removed) {
        const ssize_t ignored =
            write(STDERR_FILENO, velmorant::interruptedMessage.data(), velmorant::interruptedLength);
        (void)ignored;
    }
    // The handler was reset to the default action on entry, and every termination signal, this one
    // too, is held while the handler runs: the signal raised again waits, and ends the program with
    // its own status as soon as the handler returns.
    raise(number);
}

namespace velmorant {

namespace {

// A build that has not ended when the program exits (a game whose moves cannot be read halts it)
// ends as a failed one. Defined after the record, so it goes first at exit, while the record is whole.
struct UnfinishedBuildAtExit {
    UnfinishedBuildAtExit() = default;
    UnfinishedBuildAtExit(const UnfinishedBuildAtExit&) = delete;
    UnfinishedBuildAtExit& operator=(const UnfinishedBuildAtExit&) = delete;
    ~UnfinishedBuildAtExit() {
        if (bookFiles.building) endBookBuild();
    }
} unfinishedBuildAtExit;

}  // namespace

void beginBookBuild() {
    for (OwnedFileName* name : bookFiles.names())
        name->owned = false;
    bookFiles.indexAside = false;
    bookFiles.newIndexInPlace = false;
    bookFiles.newMovesInPlace = false;
    bookFiles.building = true;
    const std::string message = "\n### Interrupted. " + describeBookOnDisk(bookFiles) + " ###\n";
    interruptedLength = std::min(message.size(), interruptedMessage.size());
    std::memcpy(interruptedMessage.data(), message.data(), interruptedLength);
    struct sigaction removing {};
    removing.sa_handler = removeUnfinishedBookOnSignal;
    removing.sa_mask = terminationSignalSet();
    removing.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (size_t i = 0; i < TERMINATION_SIGNALS.size(); ++i) {
        handledHere[i] = false;
        if (sigaction(TERMINATION_SIGNALS[i], nullptr, &earlierHandling[i]) != 0) continue;
        // A signal the user chose to ignore (as under nohup) stays ignored.
        if (earlierHandling[i].sa_handler == SIG_IGN) continue;
        handledHere[i] = sigaction(TERMINATION_SIGNALS[i], &removing, nullptr) == 0;
    }
}

std::FILE* createOwnedBeside(OwnedFileName& name, const char* finalName) {
    std::string pattern = std::string(finalName) + ".XXXXXX";
    if (pattern.size() >= name.text.size()) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(name.text.data(), pattern.c_str(), pattern.size() + 1);
    // Held back between the file's creation and its record, so that a signal finds it owned or not
    // yet made, and never removes a file of that name that is another's.
    const HeldTerminationSignals held;
    const int descriptor = mkstemp(name.text.data());
    if (descriptor < 0) return nullptr;
    name.owned = true;
    // mkstemp makes the file private to its owner; a book is as readable as any file the user makes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, BOOK_FILE_MODE & ~mask);
    std::FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        removeOwned(name);
        errno = error;
    }
    return file;
}

void removeOwned(OwnedFileName& name) {
    if (!name.owned) return;
    std::remove(name.text.data());
    name.owned = false;
}

void removeAllOwned(BookFiles& files) {
    for (OwnedFileName* name : files.names())
        removeOwned(*name);
}

void endBookBuild() {
    removeAllOwned(bookFiles);
    bookFiles.building = false;
    for (size_t i = 0; i < TERMINATION_SIGNALS.size(); ++i) {
        if (handledHere[i]) sigaction(TERMINATION_SIGNALS[i], &earlierHandling[i], nullptr);
        handledHere[i] = false;
    }
    if (!isInPlace(bookFiles)) printError("### %s ###\n", describeBookOnDisk(bookFiles).c_str());
}

std::string describeBookOnDisk(const BookFiles& files) {
    const std::string index = BOOK_INDEX_FILE_NAME;
    const std::string moves = BOOK_MOVE_FILE_NAME;
    const std::string kept = files.keptIndex.text.data();
    if (files.newIndexInPlace && !files.newMovesInPlace) {
        std::string text = "No whole book was built: '" + index + "' is the new index, but '" + moves +
                           "' is as it was. The new moves are kept as '" + files.newMoves.text.data() + "'";
        text +=
            files.indexAside ? ", the previous index as '" + kept + "'." : "; there was no previous index.";
        return text;
    }
    if (files.indexAside) {
        return "No book was built, and the previous index could not be put back: it is kept as '" + kept +
               "', and there is no '" + index + "'; '" + moves + "' is as it was.";
    }
    return "No book was built: '" + index + "' and '" + moves + "' are left as they were.";
}

HeldTerminationSignals::HeldTerminationSignals() {
    const sigset_t held = terminationSignalSet();
    pthread_sigmask(SIG_BLOCK, &held, &previous);
}

HeldTerminationSignals::~HeldTerminationSignals() {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace velmorant
