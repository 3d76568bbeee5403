// Feeds arbitrary bytes to the reference-file reader. A file that parses
// must re-encode to the same compared words and check words (the register
// log layout is the reference layout), and a file that is too short must be
// refused, never read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "updater/workflow/RegisterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace overta::workflow;
    const auto file = ParseRegisterFile(std::span<const std::uint8_t>(data, size));
    if (size < kRegisterFileSize) {
        if (file) std::abort();
        return 0;
    }
    if (!file) std::abort();
    const RegisterFileBytes encoded = EncodeRegisterFile(*file);
    const auto again = ParseRegisterFile(encoded);
    if (!again || !(*again == *file)) std::abort();
    // The compared ranges and the check words come back byte for byte.
    for (std::size_t offset = 128; offset < 510; ++offset) {
        if (encoded[offset] != data[offset]) std::abort();
    }
    for (std::size_t offset = 512; offset < 1022; ++offset) {
        if (encoded[offset] != data[offset]) std::abort();
    }
    for (std::size_t offset = 1024; offset < kRegisterFileSize; ++offset) {
        if (encoded[offset] != data[offset]) std::abort();
    }
    return 0;
}
