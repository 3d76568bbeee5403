// Linked into every test program: before main() the process takes a lock
// namespace of its own (OVERTA_LOCK_NAMESPACE=overta-test-<pid>), so every
// single-instance name that it or the programs it starts bind is
// "@overta-test-<pid>/NAME". A test run then passes while a station's real
// oVertaUpdate or oVerta8350Suite holds its name, never blocks one, and two
// test runs side by side do not meet. A namespace set from outside is
// replaced: a test never binds a real name.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/NamedMutex.h"

namespace {

const bool kNamespaceTaken = [] {
    const std::string lockNamespace = "overta-test-" + std::to_string(::getpid());
    return ::setenv(overta::platform::kLockNamespaceVariable, lockNamespace.c_str(), 1) == 0;
}();

}  // namespace
