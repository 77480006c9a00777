#include "evaluation/material.h"

namespace velmorant {

MaterialInfo materialInfoTable[MATERIAL_CLASSES * MATERIAL_CLASSES];

// Not built yet: every position maps to the first pair of classes.
int getMaterialClassIndex(const Position&) {
    return 0;
}

// Not built yet: every pair of classes keeps its whole endgame score and has no special ending.
void initializeMaterialInfo() {
    for (MaterialInfo& info : materialInfoTable) {
        info = MaterialInfo{{FULL_SCALE, FULL_SCALE}, {0, 0}};
    }
}

// Not built yet: no ending is scaled down by where the men stand.
int getDrawScaleFactor(const Position&, uint32_t, Color) {
    return FULL_SCALE;
}

}  // namespace velmorant
