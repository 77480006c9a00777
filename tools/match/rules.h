// The match runner's own rules of the game: the clock each side plays on and the ends of a game that
// the referee's answers do not give directly (the fifty-move rule, threefold repetition and
// insufficient material). Everything here is worked out from the referee's FEN of each position, so
// the runner needs no board of its own. Header-only, so the unit test uses it without the runner.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::match {

// One side's clock in microseconds: what is left and what each move adds.
struct GameClock {
    int64_t remaining = 0;
    int64_t increment = 0;
};

// Charges one move's thinking time to the clock. Returns false when the side overran what it had
// left by more than the tolerance, which loses on time. A move made within the tolerance after the
// flag leaves the clock at zero before the increment: the tolerance absorbs the delay of pipes and
// scheduling, it is no extra thinking time to carry forward.
inline bool chargeMove(GameClock& clock, int64_t elapsed, int64_t tolerance) {
    if (elapsed > clock.remaining + tolerance) {
        clock.remaining -= elapsed;
        return false;
    }
    clock.remaining = std::max<int64_t>(clock.remaining - elapsed, 0) + clock.increment;
    return true;
}

// How a game ended.
enum class Ending {
    Checkmate,
    Stalemate,
    FiftyMoves,
    Repetition,
    InsufficientMaterial,
    TimeForfeit,
    IllegalMove,
    Crash,
    RunnerFault,
};

// The whitespace-separated fields of a FEN: board, side to move, castling, en passant, half-move
// clock, move number.
inline std::vector<std::string_view> splitFenFields(std::string_view fen) {
    std::vector<std::string_view> fields;
    size_t start = fen.find_first_not_of(' ');
    while (start != std::string_view::npos) {
        const size_t end = fen.find(' ', start);
        fields.push_back(fen.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? end : fen.find_first_not_of(' ', end);
    }
    return fields;
}

// A position repeats when the pieces, the side to move, the castling rights and the en passant
// square are all the same: the FEN without its two counters.
inline std::string repetitionKey(std::string_view fen) {
    const std::vector<std::string_view> fields = splitFenFields(fen);
    std::string key;
    for (size_t i = 0; i < fields.size() && i < 4; ++i) {
        if (i > 0) key += ' ';
        key += fields[i];
    }
    return key;
}

// Half moves since the last capture or pawn move; 0 when the FEN has no such field.
inline int halfmoveClock(std::string_view fen) {
    const std::vector<std::string_view> fields = splitFenFields(fen);
    if (fields.size() < 5) return 0;
    int clock = 0;
    for (const char c : fields[4]) {
        if (c < '0' || c > '9') return 0;
        clock = clock * 10 + (c - '0');
    }
    return clock;
}

// No sequence of legal moves can mate: bare kings, a single minor piece, or bishops only, all on
// squares of one colour (on either side). Two knights, or knight against bishop, can still mate
// with help, so they play on.
inline bool hasInsufficientMaterial(std::string_view fen) {
    const std::vector<std::string_view> fields = splitFenFields(fen);
    const std::string_view board = fields.empty() ? std::string_view() : fields[0];
    int knights = 0;
    int bishopsOnLight = 0;
    int bishopsOnDark = 0;
    int rank = 7;
    int file = 0;
    for (const char c : board) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            switch (c) {
                case 'N':
                case 'n':
                    ++knights;
                    break;
                case 'B':
                case 'b':
                    // a1 is dark: a square is dark when its file and rank have the same parity.
                    ((file + rank) % 2 == 0 ? bishopsOnDark : bishopsOnLight)++;
                    break;
                case 'K':
                case 'k':
                    break;
                default:
                    return false;  // a pawn, rook or queen can still mate
            }
            ++file;
        }
    }
    const int bishops = bishopsOnLight + bishopsOnDark;
    if (knights == 0) return bishopsOnLight == 0 || bishopsOnDark == 0;
    return knights == 1 && bishops == 0;
}

// The end of the game in the position just reached, if it has come: from the referee's count of
// legal moves and check, then the draws by rule. keys holds the repetition key of every position of
// the game so far, the current one included. Mate comes first: a mate on the hundredth half move
// still wins.
inline std::optional<Ending> findEnding(size_t legalMoveCount, bool inCheck, std::string_view fen,
                                        const std::vector<std::string>& keys) {
    if (legalMoveCount == 0) return inCheck ? Ending::Checkmate : Ending::Stalemate;
    if (halfmoveClock(fen) >= 100) return Ending::FiftyMoves;
    const std::string key = repetitionKey(fen);
    if (std::count(keys.begin(), keys.end(), key) >= 3) return Ending::Repetition;
    if (hasInsufficientMaterial(fen)) return Ending::InsufficientMaterial;
    return std::nullopt;
}

}  // namespace velmorant::match
