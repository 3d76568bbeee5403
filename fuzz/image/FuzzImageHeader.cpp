// New-layout header parse and the layout test on any 54 header bytes
// (shorter inputs are zero-padded, as a short header is).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "updater/image/ImageHeaderText.h"

using namespace overta::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string_view names[] = {"KORU", "KORU", "C2", "C3"};
    std::array<std::uint8_t, kBlockHeaderCapacity> header{};
    std::copy_n(data, std::min(size, header.size()), header.begin());
    if (IsOldLayout(header)) {
        (void)OldLayoutTexts(header);
        return 0;
    }
    const HeaderParse parse = ParseImageHeader(header, names);
    if (parse.texts.crcText.size() != 6) __builtin_trap();
    return 0;
}
