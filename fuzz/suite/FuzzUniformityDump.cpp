// Random bytes as a uniformity table read back from the controller, in both
// layouts and at both sizes: the dump must never read past the image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "suite/UniformityDumpText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool large = data[0] & 1;
    const std::size_t tableSize = (data[0] & 2) ? 1024 : 6144;
    std::vector<std::uint8_t> image(tableSize, 0);
    std::copy_n(data + 1, std::min(size - 1, tableSize), image.begin());
    overta::suite::UniformityDumpText(image, static_cast<int>(tableSize), large);
    return 0;
}
