/*
 * Creates a uniquely named directory under the system's temporary path, deletes it on destruction,
 * and reads files whole.
 */
#include "scratchdirectory.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

namespace velmorant::testing {

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmorant-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place; if it fails, path_ stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string textOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace velmorant::testing
