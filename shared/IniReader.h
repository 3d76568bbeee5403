// CIniReader: the settings reader both tools compile in. Bound to one file;
// every call goes to the file (no cache), so a value written is seen by the
// next read, also through another reader on the same file. Nothing reports an
// error of its own: a missing or unreadable file reads as an empty one and a
// failed write returns 0.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace overta {

class CIniReader {
public:
    CIniReader();
    explicit CIniReader(std::string path);
    virtual ~CIniReader();

    CIniReader(const CIniReader&) = delete;
    CIniReader& operator=(const CIniReader&) = delete;

    void SetFileName(std::string path);

    // Key first, section second. At most 254 characters; "" when absent.
    std::string ReadValue(const std::string& key, const std::string& section);
    // Value, key, section. Nonzero on success.
    int WriteValue(const std::string& value, const std::string& key, const std::string& section);
    // The reader's own list, emptied and refilled; valid until the next call of
    // the same operation or the reader's end. Callers may consume it.
    std::list<std::string>* ListSectionNames();
    std::list<std::string>* ListSectionEntries(const std::string& section);
    // True when the section exists and holds at least one key.
    bool HasSection(const std::string& section);

    std::int32_t LastResult() const { return lastResult_; }

private:
    // The buffer sizes the settings code was written for; a longer value or
    // list is cut as the private-profile calls cut it.
    static constexpr std::size_t kValueBufferSize = 256;
    static constexpr std::size_t kValueUsableSize = 255;
    static constexpr std::size_t kSectionNamesBufferSize = 500;
    static constexpr std::size_t kSectionEntriesBufferSize = 2000;
    static constexpr std::size_t kKeyNamesBufferSize = 100;
    static constexpr std::size_t kKeyNamesUsableSize = 90;

    static void SplitAtNul(const char* chars, std::size_t count, std::list<std::string>& into);

    std::unique_ptr<std::list<std::string>> sectionEntries_;
    std::unique_ptr<std::list<std::string>> sectionNames_;
    std::int32_t lastResult_ = 0;
    std::string path_;
};

}  // namespace overta
