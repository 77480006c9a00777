// A file written whole under its name or not at all: what stands under the name afterwards, and what
// is left beside it.
#include "common/wholefile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace velmorant {
namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmorant-whole-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { fs::remove_all(directory_); }

    fs::path path(const std::string& name) const { return directory_ / name; }

    // Every name in the directory with what it holds, a link by where it leads.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory_)) {
            const std::string name = entry.path().filename().string();
            if (fs::is_symlink(entry.symlink_status())) {
                files[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (fs::is_directory(entry.status())) {
                files[name] = "/";
            } else {
                std::ifstream file(entry.path(), std::ios::binary);
                files[name] =
                    std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
        }
        return files;
    }

    std::string write(const std::string& name, const std::string& bytes) const {
        return writeWholeFile(path(name).string(), bytes.data(), bytes.size());
    }

  private:
    fs::path directory_;
};

// A new file, and one that replaces another, is readable as any file the user makes; a link of the
// name is replaced itself, and the file it led to, perhaps another table, is left as it was.
TEST_F(WholeFile, ReplacesTheFileOrTheLinkOfItsName) {
    ASSERT_EQ(write("table", "old"), "");
    ASSERT_EQ(write("table", "new bytes"), "");
    fs::create_symlink("table", path("link"));
    ASSERT_EQ(write("link", "instead of the link"), "");
    EXPECT_EQ(contents(),
              (std::map<std::string, std::string>{{"link", "instead of the link"}, {"table", "new bytes"}}));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(path("table")).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

// A write that cannot be made says what failed and why, and leaves the directory as it was.
TEST_F(WholeFile, FailuresNameTheReasonAndLeaveNothing) {
    fs::create_directory(path("folder"));
    ASSERT_EQ(write("table", "whole"), "");
    const std::map<std::string, std::string> before = contents();
    EXPECT_EQ(write("missing/table", "x"), "cannot create a file beside " + path("missing/table").string() +
                                               ": No such file or directory");
    EXPECT_EQ(write("folder", "x"), "cannot put in place " + path("folder").string() + ": Is a directory");
    EXPECT_EQ(contents(), before);
}

}  // namespace
}  // namespace velmorant
