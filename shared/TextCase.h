// ASCII case conversion for the texts the tools compare: model names,
// versions, CRC texts, barcodes, device paths, file names. Bytes outside
// A-Z / a-z pass unchanged, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace overta {

inline std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

inline std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace overta
