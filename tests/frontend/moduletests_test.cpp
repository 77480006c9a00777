// The module self tests run as a user runs them, "velmorant -m" in a directory that holds (or lacks)
// the suite "moduletest.pgn".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batchrun.h"
#include "scratchdirectory.h"

namespace velmorant {
namespace {

using testing::BatchRun;
using testing::runBatch;
using testing::ScratchDirectory;

const std::vector<std::string> MODULES = {"Io",  "Tools",          "Coordination", "Bitboard",   "Position",
                                          "Fen", "Movegeneration", "Hash",         "Matesearch", "Search",
                                          "Pgn", "Evaluation",     "Xboard",       "Tablebase",  "Test"};

std::vector<std::string> moduleLines(const BatchRun& run) {
    std::vector<std::string> modules;
    for (const std::string& line : run.lines) {
        if (line.starts_with("Module ")) modules.push_back(line);
    }
    return modules;
}

std::vector<std::string> reportsOf(size_t count) {
    std::vector<std::string> reports;
    for (size_t i = 0; i < count; ++i)
        reports.push_back("Module " + MODULES[i] + " tested successfully.");
    return reports;
}

void copyModuleTestSuite(const ScratchDirectory& directory) {
    std::filesystem::copy_file(VELMORANT_TEST_DATA "/moduletest.pgn", directory.path() / "moduletest.pgn");
}

TEST(ModuleTests, EveryModuleIsReportedInOrderAndTheSuiteSolved) {
    ScratchDirectory directory;
    copyModuleTestSuite(directory);
    const BatchRun run = runBatch(directory.path(), {"-m"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(moduleLines(run), reportsOf(MODULES.size()));
    EXPECT_TRUE(run.hasLine("Processing file 'moduletest.pgn' [3 game(s)]"));
    EXPECT_TRUE(run.hasLine("1 (3): Back rank-Weak"));
    EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [](const std::string& line) {
        return line.starts_with("Testsuite 'moduletest.pgn': 3/3 solved, ");
    }));
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_EQ(run.lines.end()[-3], "");
    EXPECT_EQ(run.lines.end()[-2], "Moduletest finished successfully.");
    EXPECT_EQ(run.lines.back(), "Main thread terminated.");
    // Only the suite's report goes to the log as well.
    EXPECT_NE(run.log.find("Testsuite 'moduletest.pgn': 3/3 solved"), std::string::npos);
    EXPECT_EQ(run.log.find("Module "), std::string::npos);
}

// The Test module's suite is the one input of the self tests: without it nothing runs, neither the
// self tests nor the book builder of the same command line, and no file is made.
TEST(ModuleTests, MissingSuiteFailsTheRunWithStatus255) {
    ScratchDirectory directory;
    const BatchRun run = runBatch(directory.path(), {"-m", "-b", VELMORANT_TEST_DATA "/book.pgn"});
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(run.errors,
              "### The module test file 'moduletest.pgn' cannot be read (No such file or directory): nothing "
              "was run. ###\n");
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// With tables registered from "-e", the Tablebase module probes them; the answers are not compared,
// only the probes must come through (the sanitizer builds watch them).
TEST(ModuleTests, TablebaseTestProbesTheTablesOfTheCommandLine) {
    ScratchDirectory directory;
    copyModuleTestSuite(directory);
    const std::filesystem::path tables = directory.path() / "tables";
    std::filesystem::create_directory(tables);
    const std::string solve = std::string(VELMORANT_BINARY_DIR) + "/tbsolve '" + tables.string() + "' krk";
    ASSERT_EQ(std::system(solve.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(tables / "krk.nbw"));
    const BatchRun run = runBatch(directory.path(), {"-e", tables.string(), "-m"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(moduleLines(run), reportsOf(MODULES.size()));
}

}  // namespace
}  // namespace velmorant
