#include "frontend/startup.h"

namespace velmorant {

void initializeModules() {
    // The chain grows as modules are built; each keeps its fixed place.
}

}  // namespace velmorant
