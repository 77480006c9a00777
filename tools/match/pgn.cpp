#include "pgn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "openings.h"

namespace velmorant::match {

namespace {

constexpr size_t MOVETEXT_WIDTH = 79;

// PGN escapes backslashes and quotes inside a tag value.
std::string tagValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A comment ends at the first closing brace, so none may stand inside it.
std::string comment(std::string_view detail) {
    std::string text(1, '{');
    for (const char c : detail)
        text += c == '}' ? ')' : c;
    text += '}';
    return text;
}

// PGN's own words for how a game ended; the comment at the end says the rest.
const char* terminationOf(Ending ending) {
    switch (ending) {
        case Ending::TimeForfeit:
            return "time forfeit";
        case Ending::IllegalMove:
            return "rules infraction";
        case Ending::Crash:
            return "abandoned";
        case Ending::RunnerFault:
            return "unterminated";
        default:
            return "normal";
    }
}

// Appends a token to the movetext, breaking lines before the width.
void appendToken(std::string& text, size_t& lineLength, const std::string& token) {
    if (lineLength > 0 && lineLength + 1 + token.size() > MOVETEXT_WIDTH) {
        text += '\n';
        lineLength = 0;
    } else if (lineLength > 0) {
        text += ' ';
        ++lineLength;
    }
    text += token;
    lineLength += token.size();
}

// The longest end of a text that decides whether it ends in a blank line: "\r\n\r\n".
constexpr off_t BLANK_LINE_TAIL = 4;

}  // namespace

std::string formatPgn(const GameRecord& record, const MatchSettings& settings) {
    std::string text;
    const auto tag = [&text](std::string_view name, std::string_view value) {
        text += '[';
        text += name;
        text += " \"";
        text += tagValue(value);
        text += "\"]\n";
    };
    tag("Event", "Match");
    tag("Site", "?");
    tag("Date", record.date);
    tag("Round", std::to_string(record.round));
    tag("White", record.names[0]);
    tag("Black", record.names[1]);
    tag("Result", record.result);
    tag("Termination", terminationOf(record.ending));
    tag("TimeControl", settings.timeControl);
    tag("Opening", openings[record.opening].name);
    text += '\n';

    size_t lineLength = 0;
    bool afterComment = false;
    for (size_t ply = 0; ply < record.sanMoves.size(); ++ply) {
        // Black's move needs its number again when a comment stands between it and white's.
        // The move number stays on the line of its move.
        std::string token;
        if (ply % 2 == 0) {
            token = std::to_string(ply / 2 + 1) + ". ";
        } else if (afterComment) {
            token = std::to_string(ply / 2 + 1) + "... ";
        }
        token += record.sanMoves[ply];
        appendToken(text, lineLength, token);
        afterComment = ply + 1 == record.openingPlies && ply + 1 < record.sanMoves.size();
        if (afterComment) appendToken(text, lineLength, "{end of opening}");
    }
    appendToken(text, lineLength, comment(record.detail));
    appendToken(text, lineLength, record.result);
    text += "\n\n";
    return text;
}

int openGamesFile(const std::string& path) {
    constexpr mode_t READ_AND_WRITE_FOR_ALL = 0666;  // less the user's umask, as any new file
    return open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, READ_AND_WRITE_FOR_ALL);
}

bool addToGamesFile(int file, std::string_view text) {
    struct stat status {};
    const bool regular = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(file, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            const int reason = count < 0 ? errno : ENOSPC;
            if (regular && written > 0) {
                [[maybe_unused]] const int ignored = ftruncate(file, status.st_size);
            }
            errno = reason;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

bool separateFromEarlierGames(int file) {
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return true;
    char tail[BLANK_LINE_TAIL];
    const off_t length = std::min(status.st_size, BLANK_LINE_TAIL);
    if (pread(file, tail, static_cast<size_t>(length), status.st_size - length) != length) return false;
    // Line ends counted from the end, a carriage return before a line feed being part of it.
    int lineEnds = 0;
    for (off_t i = length - 1; i >= 0 && lineEnds < 2; --i) {
        if (tail[i] == '\n') {
            ++lineEnds;
        } else if (tail[i] != '\r') {
            break;
        }
    }
    return addToGamesFile(file, std::string_view("\n\n").substr(static_cast<size_t>(lineEnds)));
}

}  // namespace velmorant::match
