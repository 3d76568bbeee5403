// Private-profile (INI) file calls: the file-level counterpart of IniText,
// with the buffer contracts the settings code was written against.
//
// Every call reads the file anew; nothing is cached, so a value written is
// seen by the next read, also through another object on the same file. A file
// that is missing or cannot be read behaves as an empty file.
//
// Buffer contracts (size = the buffer size the caller passes):
//   - a single string is cut to size - 1 characters and NUL-terminated; the
//     result is the number of characters copied;
//   - a list of strings is written as each string followed by a NUL, then one
//     more NUL; the result counts the characters up to and including the NUL
//     of the last string, not the final one. When the list does not fit, it
//     is cut to size - 2 characters followed by two NULs and the result is
//     size - 2 (so the cut string carries no NUL of its own within the result).
//
// A write replaces the file atomically: the new text goes to a temporary file
// in the same folder, is flushed to disk and renamed over the old file. When
// anything fails the old file is left untouched and the result is 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace overta::platform {

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    char* buffer, std::size_t size, const std::string& path);

// The key names of a section, as a list.
std::size_t GetPrivateProfileKeyNames(std::string_view section, char* buffer, std::size_t size,
                                      const std::string& path);

std::size_t GetPrivateProfileSectionNames(char* buffer, std::size_t size, const std::string& path);

// The "key=value" entries of a section, as a list.
std::size_t GetPrivateProfileSection(std::string_view section, char* buffer, std::size_t size,
                                     const std::string& path);

// Nonzero on success.
int WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                              const std::string& path);

}  // namespace overta::platform
