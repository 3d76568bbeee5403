/*
 * Parses and edits INI text held as one string, rebuilding the line table on every call rather
 * than caching it. Lines() splits the text at LF into offset triples. SectionBody finds the first
 * header matching a name and the lines up to the next header. Value, KeyNames and SectionEntries
 * scan that range with EntryOf. Set edits text_ in place by those offsets, so a line table is
 * stale once the text changes.
 */
#include "platform/IniText.h"

#include <algorithm>

namespace overta::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII-only folding, so bytes above 127 match only when they are equal.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// Cuts at the first NUL; a string with none is kept whole, because find returns npos.
std::string UpToNul(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }

}  // namespace

IniText::IniText(std::string text) : text_(std::move(text)) {}

std::vector<IniText::Line> IniText::Lines() const {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text_.size()) {
        std::size_t lf = text_.find('\n', begin);
        std::size_t next = (lf == std::string::npos) ? text_.size() : lf + 1;
        std::size_t end = (lf == std::string::npos) ? text_.size() : lf;
        // Only one CR directly before the LF (or the text end) is dropped, so "a\r\r\n" keeps one
        // CR in its line text.
        if (end > begin && text_[end - 1] == '\r') --end;
        // For "ab\r\ncd" the lines are {0, 2, 4} and {4, 6, 6}; a trailing LF adds no empty last
        // line.
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

std::string_view IniText::LineText(const Line& line) const {
    return std::string_view(text_).substr(line.begin, line.end - line.begin);
}

std::optional<std::string> IniText::HeaderName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    // "[ x ]y" names "x". Without ']', substr(0, npos) takes the rest of the line, so "[abc" names
    // "abc".
    return std::string(Trim(line.substr(0, line.find(']'))));
}

std::optional<IniText::Entry> IniText::EntryOf(std::string_view line) {
    line = Trim(line);
    // Comments and headers are never entries, even when they contain '='.
    if (line.empty() || line.front() == ';' || line.front() == '[') return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // "=v" gives an empty key, and "a==b" gives key "a" and value "=b".
    return Entry{std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1)))};
}

std::optional<std::pair<std::size_t, std::size_t>> IniText::SectionBody(const std::vector<Line>& lines,
                                                                       std::string_view section) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = HeaderName(LineText(lines[i]));
        if (!name || !SameName(*name, section)) continue;
        std::size_t last = i + 1;
        while (last < lines.size() && !HeaderName(LineText(lines[last]))) ++last;
        return std::make_pair(i + 1, last);
    }
    return std::nullopt;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
    const auto lines = Lines();
    const auto body = SectionBody(lines, section);
    if (!body) return std::nullopt;
    for (std::size_t i = body->first; i < body->second; ++i) {
        auto entry = EntryOf(LineText(lines[i]));
        // Keys are compared before any NUL cut; only the returned value is cut at a NUL.
        if (entry && SameName(entry->key, key)) return UpToNul(entry->value);
    }
    return std::nullopt;
}

std::vector<std::string> IniText::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& line : Lines())
        if (auto name = HeaderName(LineText(line))) names.push_back(UpToNul(*name));
    return names;
}

std::vector<std::string> IniText::SectionEntries(std::string_view section) const {
    std::vector<std::string> entries;
    const auto lines = Lines();
    if (const auto body = SectionBody(lines, section)) {
        for (std::size_t i = body->first; i < body->second; ++i)
            if (auto entry = EntryOf(LineText(lines[i]))) entries.push_back(UpToNul(entry->key + "=" + entry->value));
    }
    return entries;
}

std::vector<std::string> IniText::KeyNames(std::string_view section) const {
    std::vector<std::string> keys;
    const auto lines = Lines();
    if (const auto body = SectionBody(lines, section)) {
        for (std::size_t i = body->first; i < body->second; ++i)
            if (auto entry = EntryOf(LineText(lines[i]))) keys.push_back(UpToNul(entry->key));
    }
    return keys;
}

std::string IniText::LineEnding() const {
    const std::size_t lf = text_.find('\n');
    // Text without any LF, empty text included, gets CR LF.
    if (lf == std::string::npos) return "\r\n";
    return (lf > 0 && text_[lf - 1] == '\r') ? "\r\n" : "\n";
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string eol = LineEnding();
    const std::string entry = std::string(key) + "=" + std::string(value);
    const auto lines = Lines();
    const auto body = SectionBody(lines, section);
    if (!body) {
        // An unterminated last line is ended first, so the new header starts on a line of its own.
        if (!text_.empty() && text_.back() != '\n') text_ += eol;
        text_ += "[" + std::string(section) + "]" + eol + entry + eol;
        return;
    }
    // body->first is at least 1, because the header line comes before it.
    std::size_t lastEntry = body->first - 1;  // the header when the section has no entry
    for (std::size_t i = body->first; i < body->second; ++i) {
        auto found = EntryOf(LineText(lines[i]));
        if (!found) continue;
        if (SameName(found->key, key)) {
            // The whole line, indentation included, becomes "key=value" with the caller's spelling
            // of the key; its line ending stays.
            text_.replace(lines[i].begin, lines[i].end - lines[i].begin, entry);
            return;
        }
        lastEntry = i;
    }
    const Line& after = lines[lastEntry];
    // Only the last line has next equal to the text size.
    if (after.next == text_.size() && (text_.empty() || text_.back() != '\n')) {
        text_ += eol + entry + eol;  // the last line had no line ending of its own
    } else {
        // Inserting at next places the entry straight after the last entry's line, ahead of any
        // blank or comment lines that follow it in the section.
        text_.insert(after.next, entry + eol);
    }
}

}  // namespace overta::platform
