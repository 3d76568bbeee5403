// Linked into every test program: before main() the process takes a lock
// namespace of its own (OVERTA_LOCK_NAMESPACE=overta-test-<pid>), so every
// single-instance name that it or the programs it starts bind is
// "overta-test-<pid>/NAME" (the abstract socket "@overta-test-<pid>/NAME" on
// POSIX systems, a mutex of that name on Windows). A test run then passes
// while a station's real oVertaUpdate or oVerta8350Suite holds its name,
// never blocks one, and two test runs side by side do not meet. A namespace set from outside is
// replaced: a test never binds a real name.
#include <string>

#include "platform/NamedMutex.h"
#include "platform/ProcessEnvironment.h"

namespace {

const bool kNamespaceTaken = [] {
    const std::string lockNamespace = "overta-test-" + std::to_string(overta::platform::CurrentProcessId());
    return overta::platform::SetEnvironmentValue(overta::platform::kLockNamespaceVariable, lockNamespace);
}();

}  // namespace
