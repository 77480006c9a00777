// A batch run given a file to read that is not there to be read, or that it would empty or replace,
// refuses to run: an input that is not there yet could be made by the run itself before it is read,
// and the log, emptied at start-up, and the book's two files, replaced by a new book, are compared
// with the inputs as files, whatever their names. Nothing is written, not even to the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "batchrun.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::BatchRun;
using testing::runBatch;
using testing::ScratchDirectory;
using testing::textOf;

// Runs the batch run and expects it refused with the message alone, before it printed anything;
// the command line, for the messages of the checks that follow.
std::string expectRefused(const std::filesystem::path& here, const std::vector<std::string>& arguments,
                          const std::string& message) {
    std::string label;
    for (const std::string& word : arguments)
        label += word + ' ';
    const BatchRun run = runBatch(here, arguments);
    EXPECT_EQ(run.status, 255) << label;
    EXPECT_TRUE(run.lines.empty()) << label;
    EXPECT_EQ(run.errors, message) << label;
    return label;
}

// Every name in the folder, links as links, with what it holds ("->" and the target for a link).
std::map<std::string, std::string> contentsOf(const std::filesystem::path& directory) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            contents[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            contents[name] = "(folder)";
        } else {
            contents[name] = textOf(entry.path());
        }
    }
    return contents;
}

TEST(BatchFiles, InputThatIsAlsoAnOutputIsRefusedBeforeAnythingIsWritten) {
    struct Link {
        const char* name;
        const char* to;
        bool symbolic;
    };
    struct Case {
        std::vector<std::string> arguments;
        std::vector<Link> links;
        std::string message;
    };
    const std::string emptied = "the log, which every run empties at start-up";
    const std::string replacedIndex = "the book index, which the book replaces";
    const std::string replacedMoves = "the book moves, which the book replaces";
    for (const Case& c : std::initializer_list<Case>{
             {{"-t", "velmorant.log"},
              {},
              "test suite file 'velmorant.log' is the same file as 'velmorant.log', " + emptied},
             {{"-t", "./velmorant.log", "-d"},
              {},
              "test suite file './velmorant.log' is the same file as 'velmorant.log', " + emptied},
             {{"-d", "-t", "suite.pgn", "-b", "book.pgn"},
              {{"suite.pgn", "velmorant.log", true}},
              "test suite file 'suite.pgn' is the same file as 'velmorant.log', " + emptied},
             {{"-d", "-t", "book.pgn", "-b", "games.pgn"},
              {{"games.pgn", "velmorant.log", false}},
              "book games file 'games.pgn' is the same file as 'velmorant.log', " + emptied},
             {{"-m", "-b", "book.pgn"},
              {{"moduletest.pgn", "velmorant.log", false}},
              "module test file 'moduletest.pgn' is the same file as 'velmorant.log', " + emptied},
             {{"-d", "-t", "book.pgn", "-b", "book.idx"},
              {},
              "book games file 'book.idx' is the same file as 'book.idx', " + replacedIndex},
             {{"-d", "-t", "book.pgn", "-b", "./book.mov"},
              {},
              "book games file './book.mov' is the same file as 'book.mov', " + replacedMoves},
             {{"-d", "-t", "book.pgn", "-b", "games.pgn"},
              {{"games.pgn", "book.mov", false}},
              "book games file 'games.pgn' is the same file as 'book.mov', " + replacedMoves},
             // The suite runs before the book that would replace it.
             {{"-d", "-t", "book.idx", "-b", "book.pgn"},
              {},
              "test suite file 'book.idx' is the same file as 'book.idx', " + replacedIndex},
         }) {
        ScratchDirectory directory;
        const std::filesystem::path& here = directory.path();
        const std::string game = "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n";
        for (const char* name : {"velmorant.log", "book.idx", "book.mov", "book.pgn"})
            std::ofstream(here / name) << game;
        for (const Link& link : c.links) {
            if (link.symbolic) {
                std::filesystem::create_symlink(link.to, here / link.name);
            } else {
                std::filesystem::create_hard_link(here / link.to, here / link.name);
            }
        }
        const std::string label =
            expectRefused(here, c.arguments, "### The " + c.message + ": nothing was run. ###\n");
        for (const char* name : {"velmorant.log", "book.idx", "book.mov", "book.pgn"})
            EXPECT_EQ(textOf(here / name), game) << name << " after " << label;
    }
}

// What the command line names to read must be there to be read when it is read: later, start-up
// may have made it (the log, through a name or a link), and the run would read its own output.
// The first input the run would read is the one told.
TEST(BatchFiles, InputThatCannotBeReadIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string missing = "cannot be read (No such file or directory): nothing was run. ###\n";
    std::vector<Case> cases{
        {{"-t", "velmorant.log"}, "### The test suite file 'velmorant.log' " + missing},
        {{"-t", "suite.pgn", "-d", "-b", "velmorant.log"},
         "### The book games file 'velmorant.log' " + missing},
        {{"-t", "suite.pgn", "-d", "-b", "log link.pgn"},
         "### The book games file 'log link.pgn' " + missing},
        {{"-t", "suite.pgn", "-d", "-b", "no such games.pgn"},
         "### The book games file 'no such games.pgn' " + missing},
        {{"-m", "-t", "suite.pgn"}, "### The module test file 'moduletest.pgn' " + missing},
        {{"-m", "-t", "no such suite.pgn", "-b", "no such games.pgn"},
         "### The module test file 'moduletest.pgn' " + missing},
        {{"-t", "no such suite.pgn", "-b", "no such games.pgn"},
         "### The test suite file 'no such suite.pgn' " + missing},
        {{"-t", "suite.pgn", "-d", "-b", "folder"},
         "### The book games file 'folder' cannot be read (Is a directory): nothing was run. ###\n"},
        {{"-t", "folder", "-b", "suite.pgn"},
         "### The test suite file 'folder' cannot be read (Is a directory): nothing was run. ###\n"},
    };
    // Whoever may read every file (the system's administrator) reads this one too.
    if (geteuid() != 0) {
        cases.push_back({{"-t", "suite.pgn", "-d", "-b", "private.pgn"},
                         "### The book games file 'private.pgn' cannot be read (Permission denied): nothing "
                         "was run. ###\n"});
    }
    for (const Case& c : cases) {
        ScratchDirectory directory;
        const std::filesystem::path& here = directory.path();
        const std::string game = "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n";
        for (const char* name : {"suite.pgn", "book.idx", "book.mov", "private.pgn"})
            std::ofstream(here / name) << game;
        chmod((here / "private.pgn").c_str(), 0);
        std::filesystem::create_directory(here / "folder");
        std::filesystem::create_symlink("velmorant.log", here / "log link.pgn");
        // The module test file too is what start-up would make.
        std::filesystem::create_symlink("velmorant.log", here / "moduletest.pgn");
        const auto before = contentsOf(here);
        const std::string label = expectRefused(here, c.arguments, c.message);
        EXPECT_EQ(contentsOf(here), before) << "no file made, emptied or replaced by " << label;
    }
}

// Inputs that only share a name's beginning or a folder with an output, and outputs that are not
// there yet, are no clash.
TEST(BatchFiles, DistinctFilesRunAsBefore) {
    ScratchDirectory directory;
    const std::filesystem::path& here = directory.path();
    std::ofstream(here / "book.idx.pgn") << "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n";
    const BatchRun run = runBatch(here, {"-d", "-t", "book.idx.pgn", "-b", "book.idx.pgn"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.lines.back(), "Main thread terminated.");
    EXPECT_TRUE(std::filesystem::exists(here / "book.idx"));
}

}  // namespace
}  // namespace velmorant
