/*
 * Checks a store's schema version against the one this program reads, and refuses run records
 * without a run id. Each check throws a HistoryError with a one-line message naming the store.
 */
#include "history/HistoryStore.h"

namespace overta::history {

void CheckReadableSchema(const std::string& where, int found, int reads) {
    if (found == reads) return;
    // Version 0 means the store holds no schema yet, rather than an older one.
    if (found == 0) throw HistoryError(where + ": holds no run history yet");
    const std::string versions =
        " (schema " + std::to_string(found) + ", this program reads " + std::to_string(reads) + ")";
    if (found > reads) throw HistoryError(where + ": written by a newer version" + versions);
    throw HistoryError(where + ": written by an older version" + versions +
                       "; the next oVertaUpdate run that keeps its records there brings it up to date");
}

void RequireRunId(const RunRecord& record) {
    // An empty run id is rejected before any write.
    if (record.runId.empty())
        throw HistoryError("a run record without a run id is not kept (it would replace every other such record)");
}

}  // namespace overta::history
