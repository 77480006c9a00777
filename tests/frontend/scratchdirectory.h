// A fresh empty directory for one test, removed with everything in it at the end, so that tests that
// run at the same time never share a log file; and the bytes of a file, to compare what a run left.
#pragma once

#include <filesystem>
#include <string>

namespace velmorant::testing {

class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The whole of the file, byte for byte; empty when there is none.
std::string textOf(const std::filesystem::path& path);

}  // namespace velmorant::testing
