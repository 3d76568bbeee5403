// Random bytes from the system's cryptographic source (getrandom on Linux,
// the system's preferred generator on Windows).
#pragma once

#include <cstddef>

namespace overta::platform {

// Fills all `size` bytes; false when the system gives no random bytes.
bool FillRandomBytes(unsigned char* bytes, std::size_t size);

}  // namespace overta::platform
