/*
 * Loads the line server module once per path and calls its sync entry point through pointers
 * resolved at load. ModuleAt caches each attempt, loaded or refused, in a process-wide map under a
 * mutex. SyncOutboxThroughModuleAt either reports the refusal or hands the call to the module.
 */
#include "history/ServerModuleSync.h"

#include <iterator>
#include <map>
#include <mutex>

#include "history/ServerModuleInterface.h"
#include "platform/LoadableModule.h"

namespace overta::history {

namespace {

struct ServerModule {
// One pointer per entry point, typed from its declaration, in the list's order.
#define OVERTA_HISTORY_POINTER(name) decltype(&::name) name = nullptr;
    OVERTA_HISTORY_SERVER_FUNCTIONS(OVERTA_HISTORY_POINTER)
#undef OVERTA_HISTORY_POINTER
    std::string error;  // why it was refused; empty once loaded
};

// Each path is loaded (or refused) once; a loaded module stays.
const ServerModule& ModuleAt(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, ServerModule> modules;
    const std::lock_guard lock(mutex);
    const auto found = modules.find(path);
    if (found != modules.end()) return found->second;

#define OVERTA_HISTORY_NAME(name) #name,
    // Built from the same list, so kNames[i] and the i-th pointer assigned below match.
    static constexpr const char* kNames[] = {OVERTA_HISTORY_SERVER_FUNCTIONS(OVERTA_HISTORY_NAME)};
#undef OVERTA_HISTORY_NAME
    void* entries[std::size(kNames)] = {};
    ServerModule module;
    if (platform::LoadModule(path, "line server module", kServerModuleInterfaceVersion, kNames, entries,
                             &module.error)) {
        std::size_t at = 0;
#define OVERTA_HISTORY_ASSIGN(name) module.name = reinterpret_cast<decltype(module.name)>(entries[at++]);
        OVERTA_HISTORY_SERVER_FUNCTIONS(OVERTA_HISTORY_ASSIGN)
#undef OVERTA_HISTORY_ASSIGN
    }
    // A refusal is kept too, so a bad path is not retried; std::map keeps the returned reference
    // valid as other paths are added.
    return modules.emplace(path, std::move(module)).first->second;
}

}  // namespace

SyncResult SyncOutboxThroughModuleAt(const std::string& path, SqliteHistory& local, const std::string& url,
                                     int statementTimeoutMs) {
    SyncResult result;
    const ServerModule& module = ModuleAt(path);
    if (!module.error.empty()) {
        result.error = module.error;
        try {
            // Nothing was sent, so the whole queue is left; if that read fails too, left keeps its
            // default.
            result.left = local.QueuedRecords().size();
        } catch (const HistoryError&) {
        }
        return result;
    }
    module.OvertaHistorySyncOutbox(&local, &url, statementTimeoutMs, &result);
    return result;
}

SyncResult SyncOutboxThroughModule(SqliteHistory& local, const std::string& url, int statementTimeoutMs) {
    return SyncOutboxThroughModuleAt(platform::ModuleBesideProgram(kServerModuleFileName), local, url,
                                     statementTimeoutMs);
}

}  // namespace overta::history
