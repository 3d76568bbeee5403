// UTF-8 inside, UTF-16 at the Windows API: both ways, and what cannot be
// converted becomes U+FFFD instead of being cut.
#include "platform/win32/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/SystemError.h"

namespace overta::platform {
namespace {

TEST(WideTextTest, TextGoesBothWaysWhole) {
    const struct {
        std::string utf8;
        std::wstring utf16;
    } cases[] = {
        {"", L""},
        {"C:\\overta\\oVertaUpdate.ini", L"C:\\overta\\oVertaUpdate.ini"},
        {"Gr\xC3\xBC\xC3\x9F" "e", L"Gr\u00FC\u00DFe"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
        // Beyond the first plane: a surrogate pair.
        {"\xF0\x9D\x84\x9E", L"\U0001D11E"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Narrow(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(WideTextTest, WhatIsNotUtf8OrUtf16BecomesTheReplacementCharacter) {
    EXPECT_EQ(Widen("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(Widen("\xC3"), L"\uFFFD");
    EXPECT_EQ(Narrow(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a\xEF\xBF\xBD" "b");
}

TEST(SystemErrorTest, TheSystemsTextOnOneLine) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ');
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF), "error 805306367");
    // A text with a place for what it is about names the subject there.
    const std::string placed = SystemErrorText(ERROR_BAD_EXE_FORMAT, "HidBridge.dll");
    EXPECT_NE(placed.find("HidBridge.dll"), std::string::npos) << placed;
    EXPECT_EQ(placed.find("%1"), std::string::npos) << placed;
    EXPECT_NE(SystemErrorText(ERROR_BAD_EXE_FORMAT).find("%1"), std::string::npos);
}

}  // namespace
}  // namespace overta::platform
