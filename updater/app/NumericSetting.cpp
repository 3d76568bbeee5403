#include "updater/app/NumericSetting.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace overta {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

double ParseSettingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    // Collect the accepted number without its sign, then let from_chars do the
    // rounding (locale-independent, unlike strtod under a GUI locale).
    const std::size_t numberStart = pos;
    std::size_t digits = 0;
    // Decimal position of the first significant digit relative to the point,
    // used only to tell overflow from underflow when from_chars gives up.
    long leadingPlaces = 0;
    bool significant = false;
    while (pos < text.size() && IsDigit(text[pos])) {
        if (text[pos] != '0') significant = true;
        if (significant) ++leadingPlaces;
        ++digits;
        ++pos;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            if (!significant) {
                if (text[pos] != '0') significant = true;
                else --leadingPlaces;
            }
            ++digits;
            ++pos;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t expPos = pos + 1;
        bool expNegative = false;
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            expNegative = text[expPos] == '-';
            ++expPos;
        }
        if (expPos < text.size() && IsDigit(text[expPos])) {
            while (expPos < text.size() && IsDigit(text[expPos])) {
                if (exponent < 100000) exponent = exponent * 10 + (text[expPos] - '0');
                ++expPos;
            }
            if (expNegative) exponent = -exponent;
            pos = expPos;
        }
    }

    const std::string_view number = text.substr(numberStart, pos - numberStart);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (!significant) {
            value = 0.0;
        } else {
            value = leadingPlaces + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    } else if (ec != std::errc{}) {
        value = 0.0;
    }
    (void)end;
    return negative ? -value : value;
}

std::int32_t Int32SettingValue(std::string_view text) {
    const double value = std::trunc(ParseSettingNumber(text));
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t ByteSettingValue(std::string_view text) {
    // Low 8 bits of the 32-bit value; the conversion to an unsigned type is
    // modular, so negative values wrap (-1 gives 255).
    return static_cast<std::uint8_t>(Int32SettingValue(text));
}

}  // namespace overta
