#include "frontend/games/game.h"

#include "board/attacktests.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "search/preparation.h"

namespace velmorant {

namespace {

constexpr int PV_MOVES_IN_GAME = 8;

}  // namespace

MoveNode::~MoveNode() {
    std::unique_ptr<MoveNode> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next);
}

void setStartFromFen(Game& game, std::string fen) {
    game.tags[TAG_FEN] = std::move(fen);
    game.tags[TAG_SETUP].assign(1, '1');
}

void resetGame(Game& game) {
    game.tags[TAG_SETUP].clear();
    game.tags[TAG_FEN].clear();
    game.moveText.clear();
    game.firstNode.reset();
    game.lastNode = nullptr;
}

void freeGame(Game& game) {
    resetGame(game);
}

std::unique_ptr<MoveNode> newMoveNode(const Position& before, MoveNode* previous) {
    auto node = std::make_unique<MoveNode>();
    node->position = before;
    node->previous = previous;
    return node;
}

std::string_view getGameStartFen(const Game& game) {
    // SetUp "0" names the initial position, as no SetUp tag does.
    const bool setUp = !game.tags[TAG_SETUP].empty() && game.tags[TAG_SETUP] != "0";
    return setUp ? std::string_view(game.tags[TAG_FEN]) : INITIAL_POSITION_FEN;
}

Move getNodeMove(const MoveNode& node) {
    return makeMoveCode(node.from, node.to, node.promotion);
}

namespace {

// The position after the game's last appended move, or its start position before the first; false
// when the start cannot be read. Worked out on positions alone: reading a move list needs no search.
bool getGameEndPosition(const Game& game, Position& position) {
    const MoveNode* last = game.lastNode;
    if (last == nullptr) {
        if (readFen(getGameStartFen(game), position) != 0) return false;
        initializePosition(position);
        return true;
    }
    position = positionAfterMove(last->position, getNodeMove(*last));
    if (position.activeColor == WHITE) ++position.moveNumber;
    return true;
}

}  // namespace

int appendGameMove(Game& game, Move move) {
    Position before{};
    if (!getGameEndPosition(game, before) || !isLegalMove(before, move)) return -1;
    std::unique_ptr<MoveNode> node = newMoveNode(before, game.lastNode);
    node->from = getFromSquare(move);
    node->to = getToSquare(move);
    node->promotion = getPromotionPiece(move);
    MoveNode* appended = node.get();
    if (game.lastNode != nullptr) {
        game.lastNode->next = std::move(node);
    } else {
        game.firstNode = std::move(node);
    }
    game.lastNode = appended;
    return 0;
}

void makeGameFromVariation(const Variation& variation, Game& game) {
    freeGame(game);
    setStartFromFen(game, writeFen(variation.startPosition));
    const int count = std::min(variation.pv.length, PV_MOVES_IN_GAME);
    for (int i = 0; i < count; ++i) {
        if (appendGameMove(game, variation.pv.moves[i]) != 0) return;
    }
}

int prepareSearchPosition(Variation& variation, const Game& game) {
    const MoveNode* last = game.lastNode;
    if (last == nullptr) return setupVariationFromFen(variation, getGameStartFen(game));
    setVariationPosition(variation, last->position);
    makeMoveGeneric(variation, getNodeMove(*last));
    if (variation.position.activeColor == WHITE) ++variation.position.moveNumber;
    const Position after = variation.position;
    setVariationPosition(variation, after);
    prepareVariation(variation);
    // The positions before the game's last moves, newest directly before the search's own keys. Slots
    // the game cannot fill are cleared: keys left from an earlier game would be false repetitions.
    int slot = GAME_KEY_HISTORY;
    for (const MoveNode* node = last; node != nullptr && slot > 0; node = node->previous) {
        variation.keyHistory[--slot] = node->position.hashValue;
    }
    while (slot > 0)
        variation.keyHistory[--slot] = 0;
    return 0;
}

}  // namespace velmorant
