// A fresh empty directory for one test, removed with everything in it at the end, so that tests that
// run at the same time never share a log file.
#pragma once

#include <filesystem>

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

}  // namespace velmorant::testing
