/*
 * Fills a buffer from the system-preferred random generator in pieces of at most 1 MiB, each
 * fitting the call's ULONG length; false on the first failed piece.
 */
#include "platform/RandomBytes.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

namespace overta::platform {

bool FillRandomBytes(unsigned char* bytes, std::size_t size) {
    // A size of zero returns true without calling the generator.
    while (size > 0) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 20));
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

}  // namespace overta::platform
