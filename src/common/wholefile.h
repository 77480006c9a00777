// A file written whole under its name, or not at all. The new bytes go to a file of their own beside
// the final name; only once they are written, on the disk and the file closed without an error is it
// renamed onto the name, in one step. Whatever stood under the name before stays whole until then: a
// full disk, a file size limit or a termination signal in the middle leaves it as it was, and
// nothing of the new file is left behind. A symbolic link of that name is replaced itself, and the
// file it led to is left as it was, whatever it is. A table file cut short would make the engine
// refuse every table of its folder at start-up.
#pragma once

#include <cstddef>
#include <string>

namespace velmorant {

// Writes the bytes under `path`: "" once they stand there whole, else what failed with the system's
// reason, as in "cannot write kqkr.nbw: No space left on device".
std::string writeWholeFile(const std::string& path, const void* bytes, size_t size);

}  // namespace velmorant
