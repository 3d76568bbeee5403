/*
 * Forms the names that named mutexes bind, with or without the process's lock namespace.
 */
#include "platform/NamedMutex.h"

#include "platform/ProcessEnvironment.h"

namespace overta::platform {

std::string BoundLockName(std::string_view name, std::string_view lockNamespace) {
    if (lockNamespace.empty()) return std::string(name);
    return std::string(lockNamespace) + "/" + std::string(name);
}

std::string BoundLockName(std::string_view name) {
    // An unset variable counts as empty, giving the plain name.
    return BoundLockName(name, EnvironmentValue(kLockNamespaceVariable).value_or(""));
}

}  // namespace overta::platform
