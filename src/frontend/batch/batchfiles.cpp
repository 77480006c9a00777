#include "frontend/batch/batchfiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "common/messages.h"
#include "frontend/batch/book.h"
#include "frontend/batch/moduletests.h"

namespace velmorant {

namespace {

struct NamedFile {
    const char* role;
    const char* name;
};

// Two names are one file when they lead to the same inode of the same device; a name that leads
// nowhere is no file yet, so it is none of the others.
bool isSameFile(const char* first, const char* second) {
    struct stat a {};
    struct stat b {};
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int refuseInputsThatAreOutputs(const CommandLine& line) {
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
