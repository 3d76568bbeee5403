// Block image reader on arbitrary bytes. The first byte picks the family
// (the 4500 family reads the extra record) and the read mode; the rest is
// the file.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "updater/image/BlockImageReader.h"

using namespace overta::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // A new image per input: nothing a previous input left may decide this one.
    const auto image = std::make_unique<FirmwareImage>();
    static const std::string_view names[] = {"KORU", "KORU", "C2"};
    BlockReadOptions options;
    options.familyCode = (data[0] & 1) ? kExtraRecordFamilyCode : 6;
    options.mode = (data[0] & 2) ? ReadMode::Diagnose : ReadMode::StopAtFirstFailure;
    options.customerNames = names;
    options.acceptHeader = [&](const ImageTexts&) { return (data[0] & 4) == 0; };
    SpanSource source(std::span<const std::uint8_t>(data + 1, size - 1));
    const ImageReadResult result = ReadBlockImage(source, options, *image);
    if (result.ok && result.failure != ReadFailure::None) __builtin_trap();
    return 0;
}
