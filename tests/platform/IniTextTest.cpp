/*
 * Tests IniText, which parses INI text in memory and edits it. Lookups match section and key names
 * without regard to case, trim blanks, and answer from the first matching section and key.
 * Comments, lines without "=" and entries before any header are skipped. Listing keeps file order,
 * including duplicate and empty headers. Set replaces a line in place or appends one, keeping the
 * other lines and the text's line-ending style. Random bytes and very long lines must not break
 * parsing or later edits.
 */
#include "platform/IniText.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace overta::platform {
namespace {

TEST(IniText, LooksUpValuesByTheFileRules) {
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Some traces: a header missing its "]" still opens section S, and a NUL inside a value ends
    // it. A key found only in a later duplicate [S] is not returned, because only the first [S] is
    // searched.
    const Case cases[] = {
        {"plain", "[S]\nk=v\n", "S", "k", "v"},
        {"case of section and key", "[Fw_Update_Param]\nAutoRun=1\n", "FW_UPDATE_PARAM", "autorun", "1"},
        {"blanks around key and value", "  [ S ]  \n\t key \t=  a b  \n", "S", "key", "a b"},
        {"CR LF endings", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
        {"no final line end", "[S]\nk=v", "S", "k", "v"},
        {"first key answers", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        {"first section answers", "[S]\na=1\n[T]\n[S]\nb=2\n", "S", "b", std::nullopt},
        {"key of another section", "[S]\na=1\n[T]\nb=2\n", "S", "b", std::nullopt},
        {"empty value", "[S]\nk=\n", "S", "k", ""},
        {"equals sign in the value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"comment line", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
        {"line without equals", "[S]\nk\nk=3\n", "S", "k", "3"},
        {"entry before any section", "k=1\n[S]\n", "S", "k", std::nullopt},
        {"header without closing bracket", "[S\nk=4\n", "S", "k", "4"},
        {"NUL ends a value", std::string("[S]\nk=ab\0cd\n", 12), "S", "k", "ab"},
        {"missing section", "[S]\nk=1\n", "X", "k", std::nullopt},
        {"empty text", "", "S", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniText(c.text).Value(c.section, c.key), c.value) << c.name;
    }
}

TEST(IniText, ListsSectionsEntriesAndKeysInFileOrder) {
    // SectionNames lists every header in order, duplicates and "[]" included. SectionEntries("a")
    // reaches the first [A] despite the case difference and returns trimmed "key=value" strings
    // without the comment.
    const IniText text("[A]\nx = 1\n; note\n[B]\n[]\n[a]\ny=2\n[A]\nz=3\n");
    EXPECT_EQ(text.SectionNames(), (std::vector<std::string>{"A", "B", "", "a", "A"}));
    EXPECT_EQ(text.SectionEntries("a"), (std::vector<std::string>{"x=1"}));
    EXPECT_EQ(text.KeyNames("A"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(text.KeyNames("B").empty());
    EXPECT_TRUE(text.SectionEntries("missing").empty());
}

TEST(IniText, WritesKeepEveryOtherLine) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // An existing key keeps its place but takes the spelling passed to Set ("K"). A new key goes
    // after the section's last entry, ahead of any blank line. A new section goes at the end. The
    // ending style comes from the text, and empty text gets "\r\n".
    const Case cases[] = {
        {"replace in place", "; top\n[S]\na=1\n; c\nk=old\nb=2\n", "S", "K", "new",
         "; top\n[S]\na=1\n; c\nK=new\nb=2\n"},
        {"append after the last entry", "[S]\na=1\n\n[T]\nb=2\n", "s", "k", "v", "[S]\na=1\nk=v\n\n[T]\nb=2\n"},
        {"section without entries", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
        {"new section at the end", "[S]\na=1\n", "T", "k", "v", "[S]\na=1\n[T]\nk=v\n"},
        {"CR LF kept", "[S]\r\na=1\r\n", "S", "k", "v", "[S]\r\na=1\r\nk=v\r\n"},
        {"no final line end", "[S]\na=1", "S", "k", "v", "[S]\na=1\nk=v\n"},
        {"no final line end, new section", "[S]\na=1", "T", "k", "v", "[S]\na=1\n[T]\nk=v\n"},
        {"empty text", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"only the first section changes", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "3", "[S]\nk=3\n[S]\nk=2\n"},
    };
    for (const auto& c : cases) {
        IniText text(c.before);
        text.Set(c.section, c.key, c.value);
        EXPECT_EQ(text.Text(), c.after) << c.name;
        // After Set, a lookup with the same names must return the value that was set.
        EXPECT_EQ(text.Value(c.section, c.key), c.value) << c.name;
    }
}

TEST(IniText, SurvivesGarbageAndLongLines) {
    // The fixed seed makes the 64 KiB of garbage the same on every run.
    std::mt19937 random(7);
    std::string garbage(64 * 1024, '\0');
    for (auto& c : garbage) c = static_cast<char>(random());
    IniText text(garbage);
    (void)text.SectionNames();
    text.Set("S", "k", "v");
    EXPECT_EQ(text.Value("S", "k"), "v");

    const std::string longValue(10000, 'x');
    // The first header, 10000 letters long, is not [S], so the lookup must reach the second [S],
    // whose value has no final line end.
    IniText longLines("[" + std::string(10000, 'S') + "]\nk=" + longValue + "\n[S]\nk=" + longValue);
    EXPECT_EQ(longLines.Value("S", "k"), longValue);
}

}  // namespace
}  // namespace overta::platform
