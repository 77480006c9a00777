#include "frontend/batch/batchfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/messages.h"
#include "common/samefile.h"
#include "frontend/batch/book.h"
#include "frontend/batch/moduletests.h"

namespace velmorant {

namespace {

struct NamedFile {
    const char* role;
    const char* name;
};

// Why the input cannot be read as it stands, as errno gives it, or 0. Nothing is opened: opening a
// named pipe would meet a writer that waits for its reader, and closing it then would leave that
// writer writing to no one.
int unreadableCause(const char* name) {
    struct stat status {};
    if (stat(name, &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (access(name, R_OK) != 0) return errno;
    return 0;
}

}  // namespace

int refuseUnfitInputs(const CommandLine& line) {
    // In the order the run reads them, so that the message names the first it would have failed on.
    std::vector<NamedFile> inputs;
    if (line.moduleTest) inputs.push_back({"module test file", MODULE_TEST_PGN_FILE});
    if (line.testFile != nullptr) inputs.push_back({"test suite file", line.testFile});
    if (line.bookFile != nullptr) inputs.push_back({"book games file", line.bookFile});
    std::vector<NamedFile> outputs{{"the log, which every run empties at start-up", LOG_FILE_NAME}};
    if (line.bookFile != nullptr) {
        outputs.push_back({"the book index, which the book replaces", BOOK_INDEX_FILE_NAME});
        outputs.push_back({"the book moves, which the book replaces", BOOK_MOVE_FILE_NAME});
    }
    for (const NamedFile& input : inputs) {
        if (const int cause = unreadableCause(input.name); cause != 0) {
            std::fprintf(stderr, "### The %s '%s' cannot be read (%s): nothing was run. ###\n", input.role,
                         input.name, std::strerror(cause));
            return -1;
        }
        for (const NamedFile& output : outputs) {
            if (!isSameFile(input.name, output.name)) continue;
            std::fprintf(stderr, "### The %s '%s' is the same file as '%s', %s: nothing was run. ###\n",
                         input.role, input.name, output.name, output.role);
            return -1;
        }
    }
    return 0;
}

}  // namespace velmorant
