/*
 * Each read loads the whole file into an IniText, asks it once and copies the answer into the
 * caller's buffer under the header's cut rules. A write reads the current text, sets one key and
 * hands the new text to ReplaceFileAtomically.
 */
#include "platform/PrivateProfile.h"

#include "platform/IniText.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace overta::platform {

namespace {

std::size_t CopyString(std::string_view value, char* buffer, std::size_t size) {
    // A null or zero-size buffer gets nothing written, and the result is 0.
    if (buffer == nullptr || size == 0) return 0;
    // Example: value "hello" with size 4 gives n = 3, so the buffer holds "hel" and a NUL, and the
    // result is 3.
    const std::size_t n = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

std::size_t CopyList(const std::vector<std::string>& items, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    std::string packed;
    for (const auto& item : items) {
        packed += item;
        packed += '\0';
    }
    // The list fits when it and the final NUL fit: items "a" and "bc" pack to 5 characters, so
    // they need size 6 and return 5.
    if (packed.size() + 1 <= size) {
        std::memcpy(buffer, packed.data(), packed.size());
        buffer[packed.size()] = '\0';
        return packed.size();
    }
    // A buffer of size 1 holds only one NUL, so the list comes out empty and the result is 0.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // Example: the same list with size 5 copies "a", NUL, "b", then two NULs, and returns 3.
    std::memcpy(buffer, packed.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

IniText Load(const std::string& path) { return IniText(ReadWholeFile(path)); }

}  // namespace

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    char* buffer, std::size_t size, const std::string& path) {
    const auto value = Load(path).Value(section, key);
    // A missing key gives the default, which is cut by the same rule.
    return CopyString(value ? std::string_view(*value) : defaultValue, buffer, size);
}

std::size_t GetPrivateProfileKeyNames(std::string_view section, char* buffer, std::size_t size,
                                      const std::string& path) {
    return CopyList(Load(path).KeyNames(section), buffer, size);
}

std::size_t GetPrivateProfileSectionNames(char* buffer, std::size_t size, const std::string& path) {
    return CopyList(Load(path).SectionNames(), buffer, size);
}

std::size_t GetPrivateProfileSection(std::string_view section, char* buffer, std::size_t size,
                                     const std::string& path) {
    return CopyList(Load(path).SectionEntries(section), buffer, size);
}

int WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                              const std::string& path) {
    // Unlike the reads, a file that TryReadWholeFile cannot give stops the write with 0, and no
    // file is written.
    auto old = TryReadWholeFile(path);
    if (!old) return 0;
    IniText text(std::move(*old));
    text.Set(section, key, value);
    return ReplaceFileAtomically(path, text.Text()) ? 1 : 0;
}

}  // namespace overta::platform
