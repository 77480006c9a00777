#include "frontend/startup.h"

#include "common/pieceletters.h"
#include "search/hashtable.h"
#include "search/threads.h"

namespace velmorant {

void initializeModules() {
    // The chain grows as modules are built; each keeps its fixed place.
    initializeModuleTools();
    initializeModuleCoordination();
    initializeDefaultHashtable();
    initializeSanPieceLetters();
}

}  // namespace velmorant
