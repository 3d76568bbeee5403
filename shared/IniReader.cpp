/*
 * Reads and writes one settings file through the platform's private-profile calls, keeping no copy
 * of the file. Each call stores the count or status it got back in lastResult_, and the two
 * listing calls empty and refill a list the reader owns, handing back a pointer to it.
 */
#include "shared/IniReader.h"

#include "platform/PrivateProfile.h"

#include <array>
#include <vector>

namespace overta {

CIniReader::CIniReader() : CIniReader(std::string()) {}

CIniReader::CIniReader(std::string path)
    : sectionEntries_(std::make_unique<std::list<std::string>>()),
      sectionNames_(std::make_unique<std::list<std::string>>()),
      path_(std::move(path)) {}

CIniReader::~CIniReader() = default;

void CIniReader::SetFileName(std::string path) { path_ = std::move(path); }

std::string CIniReader::ReadValue(const std::string& key, const std::string& section) {
    std::array<char, kValueBufferSize> buffer{};
    // Only 255 of the 256 buffer bytes are offered, and the returned count serves both as the
    // result's length and as lastResult_.
    const std::size_t n =
        platform::GetPrivateProfileString(section, key, "", buffer.data(), kValueUsableSize, path_);
    lastResult_ = static_cast<std::int32_t>(n);
    return std::string(buffer.data(), n);
}

int CIniReader::WriteValue(const std::string& value, const std::string& key, const std::string& section) {
    lastResult_ = platform::WritePrivateProfileString(section, key, value, path_);
    return lastResult_;
}

// Splits a run of NUL-ended strings: each NUL closes the current one, empty strings are dropped,
// and characters after the last NUL within count are dropped too. Example: a, NUL, b, c, NUL, NUL
// with count 6 gives "a" and "bc".
void CIniReader::SplitAtNul(const char* chars, std::size_t count, std::list<std::string>& into) {
    std::string current;
    for (std::size_t i = 0; i < count; ++i) {
        if (chars[i] != '\0') {
            current.push_back(chars[i]);
            continue;
        }
        if (!current.empty()) into.push_back(current);
        current.clear();
    }
}

std::list<std::string>* CIniReader::ListSectionNames() {
    sectionNames_->clear();
    std::vector<char> buffer(kSectionNamesBufferSize);
    const std::size_t n = platform::GetPrivateProfileSectionNames(buffer.data(), buffer.size(), path_);
    lastResult_ = static_cast<std::int32_t>(n);
    SplitAtNul(buffer.data(), n, *sectionNames_);
    return sectionNames_.get();
}

std::list<std::string>* CIniReader::ListSectionEntries(const std::string& section) {
    sectionEntries_->clear();
    std::vector<char> buffer(kSectionEntriesBufferSize);
    const std::size_t n = platform::GetPrivateProfileSection(section, buffer.data(), buffer.size(), path_);
    lastResult_ = static_cast<std::int32_t>(n);
    SplitAtNul(buffer.data(), n, *sectionEntries_);
    return sectionEntries_.get();
}

bool CIniReader::HasSection(const std::string& section) {
    std::array<char, kKeyNamesBufferSize> buffer{};
    // Only whether any key name came back matters, so the names themselves are discarded.
    const std::size_t n = platform::GetPrivateProfileKeyNames(section, buffer.data(), kKeyNamesUsableSize, path_);
    lastResult_ = static_cast<std::int32_t>(n);
    return n > 0;
}

}  // namespace overta
