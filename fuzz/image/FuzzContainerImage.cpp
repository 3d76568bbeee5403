// Container image reader on arbitrary bytes. The first byte picks the read
// mode; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "updater/image/ContainerImageReader.h"

using namespace overta::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // A new image per input: nothing a previous input left may decide this one.
    const auto image = std::make_unique<FirmwareImage>();
    const ReadMode mode = (data[0] & 1) ? ReadMode::Diagnose : ReadMode::StopAtFirstFailure;
    SpanSource source(std::span<const std::uint8_t>(data + 1, size - 1));
    const ImageReadResult result = ReadContainerImage(source, *image, mode);
    if (result.ok && result.failure != ReadFailure::None) __builtin_trap();
    return 0;
}
