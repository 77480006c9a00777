// The kinds of rows datacheck compares, one file each; every one takes the words after its name.
#pragma once

namespace velmorant::datacheck {

// FILE of FEN;depth;nodes rows: legal move sequences counted through the staged generators.
int runPerft(char** arguments);

}  // namespace velmorant::datacheck
