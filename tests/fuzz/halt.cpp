// The halt after an illegal move in PGN move text waits for a key and then ends the program, as it
// must for a user. A fuzz target needs the process to go on, so the wait for the key throws instead,
// and the target catches it: the halt is the expected answer to such a text, not a fault. This file
// includes no C header, so that the definitions are not bound to the library's declarations.
#include "halt.h"

extern "C" {
extern void* stdin;
int fgetc(void* stream);

int getchar() {
    throw velmorant::fuzzing::ProgramHalted{};
}

// The optimised library may read the key through getc.
int getc(void* stream) {
    if (stream == stdin) throw velmorant::fuzzing::ProgramHalted{};
    return fgetc(stream);
}
}
