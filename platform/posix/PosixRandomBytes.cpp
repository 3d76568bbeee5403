#include "platform/RandomBytes.h"

#include <sys/random.h>

#include <cerrno>

namespace overta::platform {

bool FillRandomBytes(unsigned char* bytes, std::size_t size) {
    std::size_t have = 0;
    // getrandom blocks only until the kernel's pool is first seeded (early
    // boot); a signal can cut a read short, so read until all are there.
    while (have < size) {
        const ssize_t got = ::getrandom(bytes + have, size - have, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace overta::platform
