/*
 * Formats each message once into a string, then writes it to standard output, standard error or
 * the log, as the function called and commandLine.uciMode decide. Each call opens and closes the
 * log itself, so no handle passes between calls. When a message's log cannot be opened or closed,
 * reportLogTrouble tells it directly, without trying the log again.
 */
#include "common/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/commandline.h"

namespace velmorant {

namespace {

std::string formatArguments(const char* format, va_list arguments) {
    // The measuring pass uses up the list it is given, so it runs on a copy and leaves the
    // original for the writing pass.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length is a formatting error; it gives an empty string, just as empty text does.
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    // The size counts the terminator, which lands on the string's own closing null; without the +
    // 1 the last character would be cut off.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

// In UCI mode standard output belongs to the protocol, so trouble with the log is told on standard
// error, on a line of its own; in the batch modes standard output is the report.
void reportLogTrouble(const char* format) {
    if (commandLine.uciMode) {
        std::fprintf(stderr, format, LOG_FILE_NAME);
        std::fputc('\n', stderr);
    } else {
        std::printf(format, LOG_FILE_NAME);
    }
}

void closeLog(std::FILE* log) {
    if (std::fclose(log) != 0) reportLogTrouble("Could not close file '%s'.");
}

}  // namespace

void sendToGui(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatArguments(format, arguments);
    va_end(arguments);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is normally block-buffered, so an unflushed reply could sit here while the
    // interface waits for it.
    std::fflush(stdout);
}

void printMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatArguments(format, arguments);
    va_end(arguments);
    if (!commandLine.uciMode) {
        std::fputs(text.c_str(), stdout);
        return;
    }
    std::FILE* log = std::fopen(LOG_FILE_NAME, "a");
    if (log == nullptr) {
        reportLogTrouble("Could not open file '%s'.");
        return;
    }
    std::fputs(text.c_str(), log);
    std::fflush(log);
    closeLog(log);
}

void logMessage(const char* format, ...) {
    std::FILE* log = std::fopen(LOG_FILE_NAME, "a");
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatArguments(format, arguments);
    va_end(arguments);
    // Written before the log is tested, so the report reaches standard output even when the log
    // could not be opened.
    if (!commandLine.uciMode) std::fputs(text.c_str(), stdout);
    if (log == nullptr) {
        reportLogTrouble("Could not open file '%s'.");
        return;
    }
    std::fputs(text.c_str(), log);
    closeLog(log);
}

void printError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatArguments(format, arguments);
    va_end(arguments);
    // Standard output may be buffered report lines; they belong before the failure.
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    std::FILE* log = std::fopen(LOG_FILE_NAME, "a");
    if (log == nullptr) {
        reportLogTrouble("Could not open file '%s'.");
        return;
    }
    std::fputs(text.c_str(), log);
    closeLog(log);
}

void emptyLogFile() {
    if (std::FILE* log = std::fopen(LOG_FILE_NAME, "w")) std::fclose(log);
}

}  // namespace velmorant
