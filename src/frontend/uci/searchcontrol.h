// "go", "stop" and "ponderhit": what a "go" line asks for, and starting the search; what holds and
// releases its answer is in answerhold.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmorant {

void handleGoCommand(std::string_view line);
void handleStopCommand();
void handlePonderHitCommand();

}  // namespace velmorant
