// overta_hold_locks NAME...: binds each single-instance NAME as a station's
// real copy would (outside any test namespace) and keeps them until it is
// ended. The test command runs under it to show that tests pass while the
// real oVertaUpdate and oVerta8350Suite hold their names. A name already
// held by a real copy is just as good; it prints which.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/NamedMutex.h"

int main(int argc, char** argv) {
    ::unsetenv(overta::platform::kLockNamespaceVariable);
    std::vector<std::unique_ptr<overta::platform::NamedMutex>> held;
    for (int i = 1; i < argc; ++i) {
        auto mutex = std::make_unique<overta::platform::NamedMutex>(argv[i]);
        if (mutex->Held()) {
            std::printf("holding @%s\n", argv[i]);
        } else if (mutex->AlreadyExisted()) {
            std::printf("@%s is already held by another program\n", argv[i]);
        } else {
            std::fprintf(stderr, "cannot bind @%s (errno %d)\n", argv[i], mutex->Error());
            return 2;
        }
        held.push_back(std::move(mutex));
    }
    std::fflush(stdout);
    // Until SIGTERM/SIGINT ends the process; the kernel drops the names.
    for (;;) ::pause();
}
