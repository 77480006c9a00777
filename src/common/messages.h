// The three ways the engine speaks: protocol replies to the chess interface, engine messages, and
// batch reports. A chess interface reads standard output as the protocol, so in UCI mode nothing but
// replies may appear there; engine messages then go to the log file instead.
#pragma once

namespace velmorant {

// The log of this run, in the working directory: emptied at start-up, then opened, appended to and
// closed again for every message, so it is complete after each one and nothing holds it open.
inline constexpr const char* LOG_FILE_NAME = "velmorant.log";

// One protocol reply: the formatted text and a newline on standard output, flushed at once.
[[gnu::format(printf, 1, 2)]] void sendToGui(const char* format, ...);

// An engine message, with nothing added: to the log in UCI mode, else to standard output.
[[gnu::format(printf, 1, 2)]] void printMessage(const char* format, ...);

// A batch report: always to the log, and also to standard output outside UCI mode.
[[gnu::format(printf, 1, 2)]] void logMessage(const char* format, ...);

// A failure the user must see whatever the mode: on standard error, and appended to the log, so that
// a run under a chess interface or a script keeps it too. Nothing is added to the text.
[[gnu::format(printf, 1, 2)]] void printError(const char* format, ...);

// Truncates the log file; a log that cannot be created is ignored here.
void emptyLogFile();

}  // namespace velmorant
