// A colour as the tools' windows draw it: red, green and blue, 0..255 each.
#pragma once

#include <cstdint>

namespace overta::platform {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace overta::platform
