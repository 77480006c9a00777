#include "frontend/boardreports.h"

#include <unistd.h>

#include <cstdio>

#include "common/messages.h"
#include "common/pieceletters.h"
#include "frontend/uci/movetext.h"

namespace velmorant {

std::string formatBoardDiagram(const Position& position) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file)
            text += pieceSymbols[position.board[makeSquare(file, rank)]];
        text += '\n';
    }
    text += position.activeColor == WHITE ? "White to move" : "Black to move";
    return text;
}

void logMoveWithValue(Move move) {
    printMessage("%s (%d)\n", formatMoveLong(move).c_str(), getMoveValue(move));
}

void logBoard(const Position& position) {
    logMessage("%s\n", formatBoardDiagram(position).c_str());
}

void haltProgram() {
    // Only a user at a terminal can read the message and press a key; a script or an interface
    // that holds a pipe open would wait for ever.
    if (!isatty(STDIN_FILENO)) return;
    printMessage("\nProgram halted. Hit RETURN to continue.");
    // The batch modes do not flush their messages; the user must see why the program waits. At the
    // end of standard input the read returns at once.
    std::fflush(stdout);
    std::getchar();
}

void haltWithBoard(const Position& position) {
    logBoard(position);
    haltProgram();
}

}  // namespace velmorant
