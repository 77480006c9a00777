#include "frontend/uci/positioncommand.h"

#include <string>

#include "board/fen.h"
#include "common/messages.h"
#include "common/text.h"
#include "frontend/games/game.h"
#include "frontend/uci/movetext.h"
#include "frontend/uci/tokens.h"
#include "frontend/uci/ucistate.h"
#include "search/threads.h"

namespace velmorant {

namespace {

constexpr std::string_view FEN_WORD = "fen";
constexpr std::string_view MOVES_WORD = "moves";

// Sets up the FEN text after "fen", up to "moves" or the end of the line; false when it cannot be
// read. The text stays in the game so that a following "go" finds no position to search.
bool setUpFromFen(std::string_view line, size_t fenAt, size_t movesAt) {
    const size_t start = fenAt + FEN_WORD.size();
    const size_t end = movesAt != std::string_view::npos && movesAt > fenAt ? movesAt : line.size();
    std::string fen(line.substr(start, end - start));
    trimWhitespace(fen);
    setStartFromFen(uciGame, fen);
    Position position{};
    if (readFen(fen, position) == 0) return true;
    printMessage("### Invalid FEN in position command: %s ###\n", fen.c_str());
    return false;
}

int appendMoveList(std::string_view moves) {
    int count = 0;
    while (true) {
        const std::string_view token = getNextToken(moves);
        if (token.empty()) return count;
        if (appendGameMove(uciGame, parseUciMove(token)) != 0) return count;
        ++count;
        moves = moves.substr(static_cast<size_t>(token.data() + token.size() - moves.data()));
    }
}

}  // namespace

void handlePositionCommand(std::string_view line) {
    freeGame(uciGame);
    const size_t fenAt = findToken(line, FEN_WORD);
    const size_t movesAt = findToken(line, MOVES_WORD);
    const bool startIsValid = fenAt == std::string_view::npos || setUpFromFen(line, fenAt, movesAt);
    if (movesAt == std::string_view::npos) return;
    const int count = startIsValid ? appendMoveList(line.substr(movesAt + MOVES_WORD.size())) : 0;
    if (count < lastHistoryLength - 1) {
        newGameFlag = true;
        rootVariation.previousMoveValue = 0;
    }
    lastHistoryLength = count;
}

}  // namespace velmorant
