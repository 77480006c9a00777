#include "renamefault.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace velmorant::testing {

RenameHook renameHook = nullptr;

}  // namespace velmorant::testing

// The program's own calls reach this definition before the C library's, which it then does itself.
extern "C" int rename(const char* from, const char* to) {
    if (velmorant::testing::renameHook != nullptr) {
        if (const int error = velmorant::testing::renameHook(from, to); error != 0) {
            errno = error;
            return -1;
        }
    }
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}
