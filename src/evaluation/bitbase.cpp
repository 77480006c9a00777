#include "evaluation/bitbase.h"

namespace velmorant {

bool isKpkpPosition(const Position& position) {
    for (Color color : {WHITE, BLACK}) {
        if (position.pieceCount[color] > 2 || getNonPawnCount(position, color) != 1 ||
            position.pawnCount[color] > 1) {
            return false;
        }
    }
    return position.enPassantSquare == NO_SQUARE;
}

// Not built yet: no position is known to be drawn, so the full evaluation always follows.
int probeKpkpBitbase(const Position&) {
    return KPKP_WIN_VALUE;
}

}  // namespace velmorant
