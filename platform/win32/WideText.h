// Text at the Windows API: the tools keep every text and path in UTF-8 and
// turn it into UTF-16 only where a wide (W) system call takes it, and back
// where one gives text. The one pair of conversions of the Windows side.
//
// Neither fails: a byte sequence that is not UTF-8, or a lone surrogate in
// the system's text, becomes U+FFFD, so a name that cannot be right is
// reported as the system saw it instead of silently cut.
#pragma once

#include <string>
#include <string_view>

namespace overta::platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace overta::platform
