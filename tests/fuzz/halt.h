// Thrown where the program would halt and wait for a key (see halt.cpp).
#pragma once

namespace velmorant::fuzzing {

struct ProgramHalted {};

}  // namespace velmorant::fuzzing
