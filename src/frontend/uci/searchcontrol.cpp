#include "frontend/uci/searchcontrol.h"

namespace velmorant {

void stopAndJoinSearch() {
    // "go" does not start search threads yet, so no search can be running here. When it does, this
    // is the one place that stops them and waits for every thread to end.
}

}  // namespace velmorant
