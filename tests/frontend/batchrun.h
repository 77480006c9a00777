// One run of the program in a batch mode, as a user starts it from a shell: its standard output line
// by line, its standard error, its log file and its exit status, with standard input at its end so
// that a halted program does not wait.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmorant::testing {

struct BatchRun {
    std::vector<std::string> lines;
    std::string errors;
    std::string log;
    int status = -1;

    bool hasLine(const std::string& line) const;
};

BatchRun runBatch(const std::filesystem::path& workingDirectory, const std::vector<std::string>& arguments);

}  // namespace velmorant::testing
