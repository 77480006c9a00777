// Renames as the tests of this program may arrange them. Every rename of the program passes through
// the hook while a test has set one: the hook may act as the rename begins (send a signal) or make it
// fail, and so reaches the moments between the opening book's renames that no input reaches. Only a
// death test's child, which ends with the test, should set it.
#pragma once

namespace velmorant::testing {

// 0 lets the rename go ahead; any other value fails it with that errno.
using RenameHook = int (*)(const char* from, const char* to);
extern RenameHook renameHook;

}  // namespace velmorant::testing
