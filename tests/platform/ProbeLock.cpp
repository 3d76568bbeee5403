// Helper program for the named-mutex tests: tries to take the name given as
// its one argument (in the lock namespace it inherits) and exits with 0 when
// it held it, 1 when another holder had it, 2 when taking it failed
// otherwise and 3 when called wrongly.
#include "platform/NamedMutex.h"

int main(int argc, char** argv) {
    if (argc != 2) return 3;
    const overta::platform::NamedMutex mutex(argv[1]);
    if (mutex.Held()) return 0;
    if (mutex.AlreadyExisted()) return 1;
    return 2;
}
