// The text of an initialisation file and the lookup rules the settings code
// relies on, as pure code: a string in, values out, a new string back.
//
// Rules:
//   - lines end at LF; a CR before the LF is part of the line ending;
//   - blanks (spaces and tabs) around a line, a key and a value are ignored;
//   - "[name]" starts a section; the name is what stands between the brackets,
//     without the blanks around it (a header without ']' runs to the line end);
//   - "key=value" is an entry; the key ends at the first '='; a line that is
//     neither a header nor holds a '=' carries nothing, and so does a line
//     starting with ';' (a comment);
//   - section and key names are matched without regard to ASCII case;
//   - when a section occurs twice only the first occurrence is searched, and
//     within it the first occurrence of a key answers.
//   - bytes are bytes: no code-page conversion; a NUL ends a value, since the
//     callers receive values in NUL-terminated buffers.
//
// Writing keeps every other line of the text as it was (comments, order,
// blank lines, line endings). A new entry goes after the last entry of its
// section; a new section goes at the end of the text. New lines use the text's
// own line ending (CR LF when the text has none yet).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace overta::platform {

class IniText {
public:
    explicit IniText(std::string text = {});

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Every section header in file order, duplicates and empty names included.
    std::vector<std::string> SectionNames() const;
    // "key=value" of every entry of the first matching section, in file order.
    std::vector<std::string> SectionEntries(std::string_view section) const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    void Set(std::string_view section, std::string_view key, std::string_view value);

    const std::string& Text() const { return text_; }

private:
    struct Line {
        std::size_t begin = 0;  // offset of the line in text_
        std::size_t end = 0;    // offset of its line ending (or the text's end)
        std::size_t next = 0;   // offset of the following line (the text's size after the last)
    };
    struct Entry {
        std::string key;
        std::string value;
    };
    std::vector<Line> Lines() const;
    static std::optional<std::string> HeaderName(std::string_view line);
    static std::optional<Entry> EntryOf(std::string_view line);
    // Lines of the first section matching `section`: [first, last) indexes
    // into `lines`, after the header; nullopt when there is no such section.
    std::optional<std::pair<std::size_t, std::size_t>> SectionBody(const std::vector<Line>& lines,
                                                                  std::string_view section) const;
    std::string_view LineText(const Line& line) const;
    std::string LineEnding() const;

    std::string text_;
};

}  // namespace overta::platform
