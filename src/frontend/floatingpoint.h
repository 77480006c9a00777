// The processor's floating-point mode for the whole run. Floating point only builds start-up tables
// and formats reports; flushing denormals to zero keeps those fast and the same on every run.
#pragma once

namespace velmorant {

// x86-64: sets flush-to-zero and denormals-are-zero in the SSE control word, keeping its other bits.
// The 32-bit build computes on the x87 unit, and nothing is set there.
void setFloatingPointMode();

}  // namespace velmorant
