#include "frontend/games/pgntext.h"

#include <cctype>
#include <cstdlib>

#include "board/attacktests.h"
#include "board/makemove.h"
#include "board/movepicker.h"
#include "common/messages.h"
#include "common/text.h"
#include "frontend/boardreports.h"
#include "frontend/games/san.h"
#include "search/preparation.h"

namespace velmorant {

namespace {

constexpr size_t PGN_LINE_WIDTH = 79;
// The move text begins at the first blank line.
constexpr std::string_view BLANK_LINE = "\n\n";
constexpr std::string_view BLANK_LINE_CRLF = "\r\n\r\n";
// A glyph ("$14") runs up to the next blank, line end or ')'.
constexpr std::string_view GLYPH_ENDS = " )\r\n";
// What is left of a move token after its SAN (check signs, "!?") runs up to white space, or up to a
// variation or comment that follows without a blank.
constexpr std::string_view MOVE_TOKEN_ENDS = " \t\n\v\f\r)({";
constexpr std::string_view MOVE_STARTS = "KQRBNOabcdefgh";

// The SAN writer lists replies to tell a mate from a check; their order does not matter, so the
// history values that order them stay zero.
uint16_t sanHistoryValues[HISTORY_TABLE_SIZE];

bool isTagNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every later move would be read in the wrong position, so the reading cannot go on.
[[noreturn]] void haltOnIllegalMove(std::string_view rest, Move move, const Position& position) {
    const std::string text(rest);
    printMessage("### Illegal move: %s\n", text.c_str());
    logMoveWithValue(move);
    haltWithBoard(position);
    std::exit(ILLEGAL_PGN_MOVE_STATUS);
}

int countAlternatives(const MoveNode& node) {
    int count = 0;
    for (const MoveNode* alternative = node.alternative.get(); alternative;
         alternative = alternative->alternative.get())
        ++count;
    return count;
}

// From just after a '(' to just after its matching ')', comments included.
void skipVariation(std::string_view text, size_t& at) {
    int open = 1;
    while (at < text.size() && open > 0) {
        const char c = text[at++];
        if (c == '{') {
            const size_t close = text.find('}', at);
            at = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == '(') {
            ++open;
        } else if (c == ')') {
            --open;
        }
    }
}

void addGlyph(MoveNode& node, std::string_view glyph) {
    if (!node.nag.empty()) node.nag += ' ';
    node.nag += glyph;
}

// One line of moves; depth counts the variations it lies in, and those before it on the same move.
std::unique_ptr<MoveNode> readLine(std::string_view text, size_t& at, const Position& start, int depth) {
    auto variation = std::make_unique<Variation>();
    setVariationPosition(*variation, start);
    prepareVariation(*variation);
    std::unique_ptr<MoveNode> first;
    MoveNode* previous = nullptr;
    while (at < text.size()) {
        const char c = text[at];
        if (isWhitespace(c) || isDigit(c) || c == '.') {
            // Move numbers vanish this way, and so do results such as 1-0 with the rule below.
            ++at;
        } else if (c == '{') {
            // A comment belongs to the move before it; one before the first move is dropped.
            const size_t close = text.find('}', at + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close;
            if (previous) previous->comment = std::string(text.substr(at + 1, end - at - 1));
            at = end;
        } else if (c == '(') {
            ++at;
            if (!previous) continue;
            const int level = depth + 1 + countAlternatives(*previous);
            if (level > PGN_VARIATION_DEPTH_LIMIT) {
                printMessage("### Variation nested deeper than %d levels skipped. ###\n",
                             PGN_VARIATION_DEPTH_LIMIT);
                skipVariation(text, at);
                continue;
            }
            // The variation replaces the previous move, so it starts where that move was played.
            if (auto line = readLine(text, at, previous->position, level))
                appendAlternative(*previous, std::move(line));
        } else if (c == ')') {
            ++at;
            return first;
        } else if (c == '$') {
            const size_t end = std::min(text.find_first_of(GLYPH_ENDS, at), text.size());
            if (previous) addGlyph(*previous, text.substr(at, end - at));
            at = end;
        } else if (MOVE_STARTS.find(c) != std::string_view::npos) {
            Position& position = variation->position;
            const Move move = parseSanMove(text.substr(at), position);
            if (!isLegalMove(position, move)) haltOnIllegalMove(text.substr(at), move, position);
            std::unique_ptr<MoveNode> node = newMoveNode(position, previous);
            node->from = getFromSquare(move);
            node->to = getToSquare(move);
            node->promotion = getPromotionPiece(move);
            MoveNode* added = node.get();
            (previous ? previous->next : first) = std::move(node);
            previous = added;
            makeMoveGeneric(*variation, move);
            // Black's move completes the move: the numbers written back must go on counting.
            if (position.activeColor == WHITE) ++position.moveNumber;
            const Position after = position;
            setVariationPosition(*variation, after);
            at = std::min(text.find_first_of(MOVE_TOKEN_ENDS, at), text.size());
        } else {
            // '*', '-', '/', a stray '}' and the like.
            ++at;
        }
    }
    return first;
}

void appendMoveLine(TextBuffer& buffer, Variation& writer, const MoveNode* first) {
    bool lineStart = true;
    for (const MoveNode* node = first; node; node = node->next.get()) {
        const Position& position = node->position;
        // A line that starts with Black's move, and Black's move after a variation, get their number.
        if (lineStart && position.activeColor == BLACK)
            appendFormatted(buffer, " %d...", position.moveNumber);
        lineStart = false;
        setVariationPosition(writer, position);
        const std::string san = formatMoveSan(writer, getNodeMove(*node));
        if (position.activeColor == WHITE) {
            appendFormatted(buffer, " %d. %s", position.moveNumber, san.c_str());
        } else {
            appendFormatted(buffer, " %s", san.c_str());
        }
        if (!node->nag.empty()) appendFormatted(buffer, " %s", node->nag.c_str());
        if (!node->comment.empty()) appendFormatted(buffer, " {%s}", node->comment.c_str());
        if (node->alternative) {
            TextBuffer alternative;
            appendMoveLine(alternative, writer, node->alternative.get());
            trimWhitespace(alternative.text);
            appendFormatted(buffer, " (%s)", alternative.text.c_str());
            lineStart = true;
        }
    }
}

}  // namespace

void parseGame(std::string_view text, Game& game) {
    for (int tag = 0; tag < GAME_TAG_COUNT; ++tag)
        game.tags[tag] = parsePgnTag(text, gameTagNames[tag]);
    game.moveText.clear();
    game.firstNode.reset();
    game.lastNode = nullptr;
    auto start = std::make_unique<Variation>();
    const bool startReadable = prepareSearchPosition(*start, game) == 0;
    size_t moveText = text.find(BLANK_LINE);
    if (moveText == std::string_view::npos) moveText = text.find(BLANK_LINE_CRLF);
    if (moveText == std::string_view::npos) return;
    game.moveText = std::string(text.substr(moveText));
    trimWhitespace(game.moveText);
    // Moves read from a position that is not there would be nonsense.
    if (startReadable) game.firstNode = parseMoveText(game.moveText, start->position);
}

std::string parsePgnTag(std::string_view text, std::string_view name) {
    size_t at = text.find('[');
    // The whole name: "[WhiteElo" is not the White tag.
    while (at != std::string_view::npos &&
           !(text.substr(at + 1).starts_with(name) && at + 1 + name.size() < text.size() &&
             !isTagNameCharacter(text[at + 1 + name.size()]))) {
        at = text.find('[', at + 1);
    }
    if (at == std::string_view::npos) return {};
    const size_t open = text.find('"', at);
    if (open == std::string_view::npos) return {};
    const size_t close = text.find("\"]", open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(text.substr(open + 1, std::min(close - open - 1, PGN_TAG_VALUE_LIMIT)));
}

std::unique_ptr<MoveNode> parseMoveText(std::string_view text, const Position& start) {
    size_t at = 0;
    return parseMoveSequence(text, at, start);
}

std::unique_ptr<MoveNode> parseMoveSequence(std::string_view text, size_t& readPosition,
                                            const Position& start) {
    return readLine(text, readPosition, start, 0);
}

void appendAlternative(MoveNode& node, std::unique_ptr<MoveNode> variation) {
    MoveNode* last = &node;
    while (last->alternative)
        last = last->alternative.get();
    variation->previous = last->previous;
    last->alternative = std::move(variation);
}

std::string formatGamePgn(const Game& game) {
    return formatPgnTags(game) + "\n" + formatMoveText(game.firstNode.get(), game.tags[TAG_RESULT]);
}

std::string formatPgnTags(const Game& game) {
    TextBuffer buffer;
    for (int tag = 0; tag < GAME_TAG_COUNT; ++tag) {
        if (game.tags[tag].empty()) continue;
        // Appended as plain text: a '%' in a value is a character, not a format directive.
        appendText(buffer, "[");
        appendText(buffer, gameTagNames[tag]);
        appendText(buffer, " \"");
        appendText(buffer, game.tags[tag]);
        appendText(buffer, "\"]\n");
    }
    return std::move(buffer.text);
}

std::string formatMoveText(const MoveNode* first, std::string_view result) {
    auto writer = std::make_unique<Variation>();
    writer->historyValues = sanHistoryValues;
    TextBuffer buffer;
    appendMoveLine(buffer, *writer, first);
    if (!result.empty()) {
        appendText(buffer, " ");
        appendText(buffer, result);
    }
    trimWhitespace(buffer.text);
    // Wrapped once as a whole, so that no line of a long variation is broken twice.
    wrapText(buffer.text, PGN_LINE_WIDTH);
    return std::move(buffer.text);
}

}  // namespace velmorant
