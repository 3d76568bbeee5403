// The entry points of liboverta_history_server.so, the only names it exports
// (the rest of the module is built with hidden visibility).
#include "history/ServerModuleInterface.h"

#include <exception>

#include "history/OutboxSync.h"

#define OVERTA_HISTORY_EXPORT __attribute__((visibility("default")))

extern "C" {

OVERTA_HISTORY_EXPORT std::uint32_t OvertaHistoryServerInterfaceVersion() {
    return overta::history::kServerModuleInterfaceVersion;
}

OVERTA_HISTORY_EXPORT void OvertaHistorySyncOutbox(overta::history::SqliteHistory* local, const std::string* url,
                                                   int statementTimeoutMs, overta::history::SyncResult* result) {
    try {
        *result = overta::history::SyncOutbox(*local, *url, statementTimeoutMs);
    } catch (const std::exception& e) {
        result->error = std::string("the outbox could not be sent: ") + e.what();
    } catch (...) {
        result->error = "the outbox could not be sent";
    }
}
}
