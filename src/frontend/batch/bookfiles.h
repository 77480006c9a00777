// What a build of the opening book has on disk besides the user's book: the new index and move files
// while they are written beside the old ones, and the old index while it is kept aside under a name
// of its own as the new files take their places. One record owns them: it removes what it still owns
// when the build ends, when the program exits in the middle of it (a game whose moves cannot be read
// halts it), and when a termination signal arrives; and it knows what the book's two names hold, so
// that the message after a failure says what truly stands on disk.
//
// The names are held in fixed storage and whether each is still owned in a lock-free flag, since a
// signal handler may read them but can neither allocate nor look into a string being changed.
#pragma once

#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "frontend/batch/book.h"

namespace velmorant {

// "book.idx.XXXXXX": a book file's name with the six characters that make it unique, and its end.
inline constexpr size_t UNIQUE_SUFFIX_LENGTH = 7;
inline constexpr size_t BOOK_FILE_NAME_CAPACITY =
    std::max(std::string_view(BOOK_INDEX_FILE_NAME).size(), std::string_view(BOOK_MOVE_FILE_NAME).size()) +
    UNIQUE_SUFFIX_LENGTH + 1;

struct OwnedFileName {
    std::array<char, BOOK_FILE_NAME_CAPACITY> text{};
    std::atomic<bool> owned{false};  // the file is the build's own, to be removed unless given away
};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the flags");

struct BookFiles {
    OwnedFileName newIndex;
    OwnedFileName newMoves;
    // An empty placeholder while owned; once the old index is renamed onto it, the user's old index,
    // which is never removed unless the new index has taken its place.
    OwnedFileName keptIndex;
    bool building = false;         // a build has begun and not ended
    bool indexAside = false;       // the old index stands under keptIndex's name
    bool newIndexInPlace = false;  // BOOK_INDEX_FILE_NAME is the new index
    bool newMovesInPlace = false;  // BOOK_MOVE_FILE_NAME is the new move file

    // The three names, for whatever looks at each in turn (the signal handler too).
    std::array<OwnedFileName*, 3> names() { return {&newIndex, &newMoves, &keptIndex}; }

    BookFiles() = default;
    BookFiles(const BookFiles&) = delete;
    BookFiles& operator=(const BookFiles&) = delete;
};

// The record of the program's book build, the one the termination signals' handler reads, and the
// one that a build that has not ended when the program exits is ended on, as a failed one.
extern BookFiles bookFiles;

// Starts the build of bookFiles: nothing owned yet, and the termination signals that are not
// ignored remove what it owns before they end the program.
void beginBookBuild();
// A new empty file for reading and writing beside the one it is to replace, under a name no other
// file has, owned by the record from its creation; null when it cannot be made (errno tells why).
std::FILE* createOwnedBeside(OwnedFileName& name, const char* finalName);
// Removes the file if it is still owned, and owns it no more.
void removeOwned(OwnedFileName& name);
// Removes every file the record still owns.
void removeAllOwned(BookFiles& files);
// Ends the build of bookFiles: removes what it still owns, gives the termination signals back their
// earlier handling, and tells what the book's two files hold unless the new book is wholly in place.
void endBookBuild();
// What the book's two files hold after a build that did not put the new book wholly in place.
std::string describeBookOnDisk(const BookFiles& files);

// Holds the termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) back while it lives, so that the
// steps that put the new book in place are not left half done; a signal sent meanwhile arrives when
// it ends.
struct HeldTerminationSignals {
    sigset_t previous{};
    HeldTerminationSignals();
    ~HeldTerminationSignals();
    HeldTerminationSignals(const HeldTerminationSignals&) = delete;
    HeldTerminationSignals& operator=(const HeldTerminationSignals&) = delete;
};

}  // namespace velmorant
