#include "search/threads.h"

#include "search/hashtable.h"

namespace velmorant {

void initializeModuleCoordination() {
    resetHashtableRecord(sharedHashtable);
    setHashtableSize(sharedHashtable, SHARED_HASHTABLE_BITS);
    resetHashtable(sharedHashtable);
}

}  // namespace velmorant
