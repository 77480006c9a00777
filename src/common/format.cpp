/*
 * Turns counts, scores and durations into report text without keeping any state; score texts take
 * their mate distance from getMateMoves.
 */
#include "common/format.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace velmorant {

std::string formatWithThousands(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // The number of digits still to come decides: 1234567 gets commas before indexes 1 and 4,
        // and 123456 none in front.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

int getMateMoves(int score) {
    // With MATE_SCORE - 3 this gives (1 + 3) / 2 = 2, and with 4 - MATE_SCORE it gives 4 / 2 = 2.
    return score > 0 ? (MATE_SCORE + 1 - score) / 2 : (score + MATE_SCORE) / 2;
}

std::string formatScorePawns(int score) {
    char text[32];
    if (std::abs(score) <= LARGEST_PAWN_SCORE) {
        std::snprintf(text, sizeof text, "%.2f", score / 100.0);
    } else if (score > 0) {
        std::snprintf(text, sizeof text, "#%d", getMateMoves(score));
    } else {
        // getMateMoves returns a positive count here too, so the text supplies the minus.
        std::snprintf(text, sizeof text, "-#%d", getMateMoves(score));
    }
    return text;
}

std::string formatElapsedTime(int64_t seconds) {
    constexpr int64_t SECONDS_PER_HOUR = 3600;
    constexpr int64_t SIXTY = 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64,
                  (seconds / SECONDS_PER_HOUR) % SIXTY, (seconds / SIXTY) % SIXTY, seconds % SIXTY);
    return text;
}

}  // namespace velmorant
