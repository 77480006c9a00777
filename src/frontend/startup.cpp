#include "frontend/startup.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/position.h"
#include "common/pieceletters.h"
#include "evaluation/material.h"
#include "evaluation/tables.h"
#include "frontend/uci/ucistate.h"
#include "search/hashtable.h"
#include "search/picker.h"
#include "search/reductions.h"
#include "search/threads.h"
#include "tablebase/registration.h"

namespace velmorant {

void initializeModules() {
    // The tables every module reads.
    initializeDistanceTables();
    initializeCastlingRightsByColor();
    initializePieceHistoryBase();

    // The module initialisers, in their fixed order: each may read the tables of those above it.
    initializeModuleTools();
    initializeModuleCoordination();
    initializeModuleBitboard();
    initializeModulePosition();
    initializeMaterialSignatureIndex();
    initializeMoveSelectionTables();
    initializeModuleSearch();
    initializeDefaultHashtable();
    initializeSanPieceLetters();
    initializeModuleTablebase();
    initializeModuleEvaluation();
    initializeUciState();
}

}  // namespace velmorant
