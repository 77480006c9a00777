// Whether two paths name one file: the same inode of the same device, whatever the spelling of the
// paths or the links on the way. A program that reads one file and writes another refuses to run
// when they are one, since the writing would destroy what it reads. A path that leads nowhere is no
// file yet, and so none of the other's.
#pragma once

#include <sys/stat.h>

namespace velmorant {

inline bool isSameFile(const char* first, const char* second) {
    struct stat a {};
    struct stat b {};
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace velmorant
