// Reading the program's switches into the CommandLine record.
#pragma once

#include "common/commandline.h"

namespace velmorant {

// Each word is compared whole and case-sensitively; "-t", "-e" and "-b" take the next word, which is
// then not read as a switch. Unknown words, and a value switch as the last word, are ignored; a
// switch given twice takes the later value.
void parseCommandLine(int argumentCount, char** arguments, CommandLine& record);

}  // namespace velmorant
