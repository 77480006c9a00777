/*
 * Makes the calling thread's SSE arithmetic treat denormals as zero; builds for other processors
 * do nothing.
 */
#include "frontend/floatingpoint.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace velmorant {

void setFloatingPointMode() {
#if defined(__x86_64__)
    constexpr unsigned int FLUSH_TO_ZERO = 1u << 15;
    // Applies to operands read, where flush-to-zero applies to results.
    constexpr unsigned int DENORMALS_ARE_ZERO = 1u << 6;
    _mm_setcsr(_mm_getcsr() | FLUSH_TO_ZERO | DENORMALS_ARE_ZERO);
#endif
}

}  // namespace velmorant
