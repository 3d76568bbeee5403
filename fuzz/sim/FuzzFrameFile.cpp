// ovsim's frame file from arbitrary bytes: refused with the line of its first
// fault, or read into frames that keep every rule of the format (frequency
// 0..19, at least one row, rows of one length, values within 16 bits).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "sim/FrameFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace overta::sim;
    FrameSet frames;
    try {
        frames = ParseFrameText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    for (const auto& [frequency, rows] : frames) {
        if (frequency < 0 || frequency >= kFrameFileFrequencies || rows.empty()) __builtin_trap();
        for (const auto& row : rows) {
            if (row.size() != rows.front().size() || row.empty()) __builtin_trap();
            for (const int value : row)
                if (value < -32768 || value > 32767) __builtin_trap();
        }
    }
    return 0;
}
