// A batch run given a file to read that it would empty or replace refuses to run: the log, emptied
// at start-up, and the book's two files, replaced by a new book, are compared with the inputs as
// files, whatever their names, and nothing is written, not even to the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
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
        std::string label;
        for (const std::string& word : c.arguments)
            label += word + ' ';
        const BatchRun run = runBatch(here, c.arguments);
        EXPECT_EQ(run.status, 255) << label;
        EXPECT_TRUE(run.lines.empty()) << label;
        EXPECT_EQ(run.errors, "### The " + c.message + ": nothing was run. ###\n") << label;
        for (const char* name : {"velmorant.log", "book.idx", "book.mov", "book.pgn"})
            EXPECT_EQ(textOf(here / name), game) << name << " after " << label;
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
