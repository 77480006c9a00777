#include "frontend/games/pgntext.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "board/attacktests.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movepicker.h"
#include "common/text.h"
#include "frontend/games/san.h"
#include "search/preparation.h"

namespace velmorant {

namespace {

constexpr size_t PGN_LINE_WIDTH = 79;
// A token of the move text ends at white space, or where a variation, comment or glyph follows it
// without a blank ("e4{best}", "e4(d4)", "e4$1").
constexpr std::string_view TOKEN_ENDS = "(){};$ \t\n\v\f\r";
constexpr std::string_view ANNOTATION_MARKS = "!?";
constexpr std::string_view EN_PASSANT_MARK = "e.p.";
constexpr std::string_view NULL_MOVE = "--";
constexpr std::array<std::string_view, 3> RESULTS{"1-0", "0-1", "1/2-1/2"};
constexpr std::string_view UNFINISHED = "*";
constexpr std::string_view SETUP_FROM_FEN = "1";
constexpr std::string_view SETUP_INITIAL = "0";

// The SAN writer lists replies to tell a mate from a check; their order does not matter, so the
// history values that order them stay zero.
uint16_t sanHistoryValues[HISTORY_TABLE_SIZE];

bool isTagNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A '%' in the first column hides its line from PGN readers.
bool isEscapeLine(std::string_view text, size_t at) {
    return text[at] == '%' && (at == 0 || text[at - 1] == '\n');
}

size_t lineEnd(std::string_view text, size_t at) {
    return std::min(text.find('\n', at), text.size());
}

void skipBlanks(std::string_view text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
}

// One tag pair `[Name "value"]` from its '['. A pair without its quotes or its ']' is skipped to the
// end of its line and gives nothing.
std::optional<std::pair<std::string_view, std::string>> readTagPair(std::string_view text, size_t& at) {
    const size_t end = lineEnd(text, at);
    const auto malformed = [&] {
        const size_t close = text.find(']', at);
        at = close < end ? close + 1 : end;
        return std::nullopt;
    };
    ++at;
    skipBlanks(text, at);
    const size_t nameStart = at;
    while (at < end && isTagNameCharacter(text[at]))
        ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    skipBlanks(text, at);
    if (name.empty() || at >= end || text[at] != '"') return malformed();
    std::string value;
    for (++at; at < end && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < end) ++at;
        value += text[at];
    }
    if (at >= end) return malformed();
    ++at;
    skipBlanks(text, at);
    if (at >= end || text[at] != ']') return malformed();
    ++at;
    if (value.size() > PGN_TAG_VALUE_LIMIT) value.resize(PGN_TAG_VALUE_LIMIT);
    return std::pair{name, std::move(value)};
}

// The tag pairs at the start of a game's text, each handed to onTag; at ends where the move text
// begins. Escape lines between them are passed over.
template <class OnTag>
void readTagSection(std::string_view text, size_t& at, OnTag onTag) {
    while (at < text.size()) {
        if (isWhitespace(text[at])) {
            ++at;
        } else if (isEscapeLine(text, at)) {
            at = lineEnd(text, at);
        } else if (text[at] == '[') {
            if (auto pair = readTagPair(text, at)) onTag(pair->first, std::move(pair->second));
        } else {
            break;
        }
    }
}

std::string_view fenPlacement(std::string_view fen) {
    // Board, side to move, castling rights, en passant square: the counters do not change the start.
    size_t end = 0;
    for (int field = 0; field < 4 && end != std::string_view::npos; ++field) {
        end = fen.find_first_not_of(' ', end);
        if (end != std::string_view::npos) end = fen.find(' ', end);
    }
    return fen.substr(0, std::min(end, fen.size()));
}

// Why SetUp and FEN give no start position; empty when they give one. A SetUp of "0" (or none) means
// the initial position: a FEN tag that names another one contradicts it, and guessing which of the
// two the moves were played from would read one of them wrong.
std::string startPositionFault(const Game& game) {
    const std::string& setUp = game.tags[TAG_SETUP];
    const std::string& fen = game.tags[TAG_FEN];
    if (setUp == SETUP_FROM_FEN) return fen.empty() ? "its SetUp tag is \"1\" but it has no FEN tag" : "";
    if (!setUp.empty() && setUp != SETUP_INITIAL)
        return "its SetUp tag \"" + setUp + "\" is neither \"0\" nor \"1\"";
    if (!fen.empty() && fenPlacement(fen) != fenPlacement(INITIAL_POSITION_FEN))
        return "its FEN tag \"" + fen + "\" comes without SetUp \"1\"";
    return "";
}

// "move 12 (Black to move)": where in the game the move text stopped.
std::string placeOf(const Position& position) {
    return "at move " + std::to_string(position.moveNumber) +
           (position.activeColor == WHITE ? " (White to move)" : " (Black to move)");
}

std::string describeSanFault(std::string_view token, SanFault fault) {
    std::string quoted(1, '"');
    quoted.append(token);
    quoted += '"';
    switch (fault) {
        case SanFault::ILLEGAL:
            return quoted + " is not a legal move";
        case SanFault::AMBIGUOUS:
            return quoted + " does not say which of its pieces moves";
        default:
            return quoted + " is not a move in SAN";
    }
}

int countAlternatives(const MoveNode& node) {
    int count = 0;
    for (const MoveNode* alternative = node.alternative.get(); alternative;
         alternative = alternative->alternative.get())
        ++count;
    return count;
}

// From just after a '(' to just after its matching ')', comments included; false when the text
// ends first.
bool skipVariation(std::string_view text, size_t& at) {
    int open = 1;
    while (at < text.size() && open > 0) {
        const char c = text[at++];
        if (c == '{') {
            const size_t close = text.find('}', at);
            at = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == ';') {
            at = lineEnd(text, at);
        } else if (c == '(') {
            ++open;
        } else if (c == ')') {
            --open;
        }
    }
    return open == 0;
}

void addGlyph(MoveNode& node, std::string_view glyph) {
    if (!node.nag.empty()) node.nag += ' ';
    node.nag += glyph;
}

// A move number ("12.", "12...", "1." of "1.e4", or bare digits): its length, 0 when the token is
// not one.
size_t moveNumberLength(std::string_view token) {
    size_t length = 0;
    while (length < token.size() && isDigit(token[length]))
        ++length;
    if (length == token.size()) return length;
    if (length == 0 || token[length] != '.') return 0;
    while (length < token.size() && token[length] == '.')
        ++length;
    return length;
}

// One line of moves; depth counts the variations it lies in, and those before it on the same move.
std::unique_ptr<MoveNode> readLine(std::string_view text, size_t& at, const Position& start, int depth,
                                   PgnReading& reading) {
    auto variation = std::make_unique<Variation>();
    setVariationPosition(*variation, start);
    prepareVariation(*variation);
    std::unique_ptr<MoveNode> first;
    MoveNode* previous = nullptr;
    const auto fail = [&](const std::string& what) {
        reading.fault = PgnFault::MOVE_TEXT;
        reading.reason = placeOf(variation->position) + ": " + what;
        reading.position = variation->position;
        return std::move(first);
    };
    while (at < text.size()) {
        const char c = text[at];
        if (isWhitespace(c)) {
            ++at;
        } else if (isEscapeLine(text, at)) {
            at = lineEnd(text, at);
        } else if (c == ';' || c == '{') {
            // A comment belongs to the move before it; one before the first move is dropped.
            const size_t close = c == ';' ? lineEnd(text, at) : text.find('}', at + 1);
            if (close == std::string_view::npos) return fail("a comment \"{\" is never closed");
            std::string comment(text.substr(at + 1, close - at - 1));
            if (c == ';') trimWhitespace(comment);
            if (previous) previous->comment = std::move(comment);
            at = c == ';' ? close : close + 1;
        } else if (c == '(') {
            // The variation replaces the previous move, so it starts where that move was played.
            if (!previous) return fail("a variation \"(\" stands before the move it could replace");
            ++at;
            const int level = depth + 1 + countAlternatives(*previous);
            if (level > PGN_VARIATION_DEPTH_LIMIT) {
                // Told once for all the variations of one move.
                const std::string note = placeOf(previous->position) + ": variations nested deeper than " +
                                         std::to_string(PGN_VARIATION_DEPTH_LIMIT) + " levels are left out";
                if (reading.notes.empty() || reading.notes.back() != note) reading.notes.push_back(note);
                if (!skipVariation(text, at)) return fail("a variation \"(\" is never closed");
                continue;
            }
            std::unique_ptr<MoveNode> line = readLine(text, at, previous->position, level, reading);
            if (reading.fault != PgnFault::NONE) return first;
            if (line) appendAlternative(*previous, std::move(line));
        } else if (c == '}') {
            return fail("a \"}\" closes no comment");
        } else if (c == ')') {
            if (depth == 0) return fail("a \")\" closes no variation");
            ++at;
            return first;
        } else if (c == '$') {
            size_t end = at + 1;
            while (end < text.size() && isDigit(text[end]))
                ++end;
            if (end == at + 1) return fail("a glyph \"$\" has no number");
            if (previous) addGlyph(*previous, text.substr(at, end - at));
            at = end;
        } else {
            const std::string_view token =
                text.substr(at, std::min(text.find_first_of(TOKEN_ENDS, at), text.size()) - at);
            if (const size_t number = moveNumberLength(token)) {
                at += number;
                continue;
            }
            at += token.size();
            const bool annotation = token.find_first_not_of(ANNOTATION_MARKS) == std::string_view::npos;
            if (token == UNFINISHED || std::find(RESULTS.begin(), RESULTS.end(), token) != RESULTS.end() ||
                (previous && (token == EN_PASSANT_MARK || annotation))) {
                continue;
            }
            if (token == NULL_MOVE) {
                // A side that passes is no move of chess: what follows it cannot be a line of the game.
                reading.notes.push_back(placeOf(variation->position) +
                                        ": the null move \"--\" and the rest of " +
                                        (depth == 0 ? "the game" : "its variation") + " are left out");
                if (depth == 0) {
                    at = text.size();
                } else if (!skipVariation(text, at)) {
                    return fail("a variation \"(\" is never closed");
                }
                return first;
            }
            Position& position = variation->position;
            const SanReading san = readSanMove(token, position);
            if (san.fault != SanFault::NONE) {
                at -= token.size();
                return fail(describeSanFault(token, san.fault));
            }
            const Move move = san.move;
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
        }
    }
    if (depth > 0) return fail("a variation \"(\" is never closed");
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

PgnReading parseGame(std::string_view text, Game& game) {
    PgnReading reading;
    std::array<bool, GAME_TAG_COUNT> found{};
    for (std::string& tag : game.tags)
        tag.clear();
    size_t at = 0;
    readTagSection(text, at, [&](std::string_view name, std::string value) {
        for (int tag = 0; tag < GAME_TAG_COUNT; ++tag) {
            // A tag given twice keeps its first value.
            if (name != gameTagNames[tag] || found[tag]) continue;
            found[tag] = true;
            game.tags[tag] = std::move(value);
            return;
        }
    });
    game.moveText = std::string(text.substr(at));
    trimWhitespace(game.moveText);
    game.firstNode.reset();
    game.lastNode = nullptr;
    // Moves read from a position that is not there would be nonsense.
    const std::string fault = startPositionFault(game);
    auto start = std::make_unique<Variation>();
    if (!fault.empty() || prepareSearchPosition(*start, game) != 0) {
        reading.fault = PgnFault::START_POSITION;
        reading.reason =
            fault.empty() ? "its FEN tag \"" + game.tags[TAG_FEN] + "\" is no position to play from" : fault;
        return reading;
    }
    if (game.moveText.empty()) return reading;
    game.firstNode = parseMoveText(game.moveText, start->position, reading);
    if (reading.fault != PgnFault::NONE) game.firstNode.reset();
    return reading;
}

std::string parsePgnTag(std::string_view text, std::string_view name) {
    std::optional<std::string> found;
    size_t at = 0;
    readTagSection(text, at, [&](std::string_view tag, std::string value) {
        if (tag == name && !found) found = std::move(value);
    });
    return found.value_or("");
}

std::unique_ptr<MoveNode> parseMoveText(std::string_view text, const Position& start, PgnReading& reading) {
    size_t at = 0;
    return parseMoveSequence(text, at, start, reading);
}

std::unique_ptr<MoveNode> parseMoveSequence(std::string_view text, size_t& readPosition,
                                            const Position& start, PgnReading& reading) {
    return readLine(text, readPosition, start, 0, reading);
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
        // PGN escapes the quote and the backslash inside a value.
        for (const char c : game.tags[tag]) {
            if (c == '"' || c == '\\') appendText(buffer, "\\");
            appendText(buffer, std::string_view(&c, 1));
        }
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
