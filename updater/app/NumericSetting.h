// Numeric settings: the value text of a settings key read as a decimal
// floating-point number and truncated toward zero.
//
// Accepted form, as the settings have always been written: leading blanks
// (space, tab, CR, LF, VT, FF), an optional sign, digits with an optional
// fraction, and an optional exponent (e or E, optional sign, digits). The
// number ends at the first character that does not fit this form; text with
// no digits before that point converts to 0. Hexadecimal, "inf" and "nan"
// are not numbers here (they give 0, or the digits before the letter).
//
// Conversion of the value, decided so that nothing is left undefined:
// - 32-bit settings: truncated toward zero; a value beyond the range of a
//   signed 32-bit integer saturates at INT32_MIN or INT32_MAX.
// - byte-wide settings: the 32-bit value as above, then its low 8 bits
//   (300 stores 44, -1 stores 255).
//
//   text     32-bit        8-bit
//   "1.9"    1             1
//   "-0.5"   0             0
//   "1e3"    1000          232
//   "abc"    0             0
//   "300"    300           44
//   "1e10"   2147483647    255
//   "-1e10"  -2147483648   0
//   " 7x"    7             7
//   "1e"     1             1      (an exponent without digits is not taken)
#pragma once

#include <cstdint>
#include <string_view>

namespace overta {

// The number at the start of the text as a double, 0.0 when there is none;
// magnitudes beyond a double's range give ±infinity or 0.
double ParseSettingNumber(std::string_view text);

std::int32_t Int32SettingValue(std::string_view text);
std::uint8_t ByteSettingValue(std::string_view text);

}  // namespace overta
