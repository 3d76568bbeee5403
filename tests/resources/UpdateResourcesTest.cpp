// oVertaUpdate's resources as Windows reads them: dialog template 129, read
// from the program's resources in the dialog manager's own format
// (DLGTEMPLATEEX), is the page's 284 x 164 units in "System" 10 with the
// caption "Update" and holds the table's controls in the table's order,
// each with its kind's class and style, its text, shown or hidden and
// disabled, at its dialog units; icon 128 loads at every size it carries.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "updater/page/PageTemplate.h"

namespace overta::page {
namespace {

// Reads the template's little-endian words, texts and class ordinals.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* at, std::size_t size) : at_(at), end_(at + size), start_(at) {}
    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    short Short() { return Take<short>(); }
    BYTE Byte() { return Take<BYTE>(); }
    // A text, or "#N" for an ordinal (0xFFFF N); "" for none (0).
    std::string TextOrOrdinal() {
        if (Peek() == 0xFFFF) {
            Word();
            return "#" + std::to_string(Word());
        }
        std::string text;
        for (WORD c = Word(); c != 0; c = Word()) text += static_cast<char>(c);  // ASCII texts only
        return text;
    }
    void AlignToDword() {
        while ((at_ - start_) % 4 != 0) ++at_;
    }
    void Skip(std::size_t bytes) { at_ += bytes; }
    bool Overran() const { return at_ > end_; }

private:
    WORD Peek() const {
        WORD value = 0;
        std::memcpy(&value, at_, sizeof value);
        return value;
    }
    template <typename T>
    T Take() {
        T value{};
        if (at_ + sizeof(T) <= end_) std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    const BYTE* at_;
    const BYTE* end_;
    const BYTE* start_;
};

struct Control {
    DWORD style;
    DialogRect units;
    int id;
    std::string windowClass;  // lower case
    std::string text;
};

struct Page {
    DWORD style;
    DialogRect units;
    std::string caption;
    WORD points;
    std::string face;
    std::vector<Control> controls;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A control's class as the dialog manager takes it: a name (any case), or
// the ordinal of a predefined class.
std::string ClassName(const std::string& named) {
    if (named == "#128") return "button";
    if (named == "#130") return "static";
    return Lower(named);
}

// Template 129 as the program carries it.
Page ReadTemplate() {
    const HMODULE program = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(program, MAKEINTRESOURCEW(OVERTA_DIALOG_UPDATE_PAGE), MAKEINTRESOURCEW(5));
    EXPECT_NE(found, nullptr) << "no dialog template 129";
    if (found == nullptr) return {};
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(program, found)));
    TemplateReader in(bytes, ::SizeofResource(program, found));
    Page page{};
    EXPECT_EQ(in.Word(), 1) << "DLGTEMPLATEEX version";
    EXPECT_EQ(in.Word(), 0xFFFF) << "DLGTEMPLATEEX signature";
    in.Dword();  // help id
    in.Dword();  // extended style
    page.style = in.Dword();
    const WORD count = in.Word();
    page.units = {in.Short(), in.Short(), in.Short(), in.Short()};
    EXPECT_EQ(in.TextOrOrdinal(), "") << "menu";
    EXPECT_EQ(in.TextOrOrdinal(), "") << "window class";
    page.caption = in.TextOrOrdinal();
    if (page.style & DS_SETFONT) {
        page.points = in.Word();
        in.Word();  // weight
        in.Byte();  // italic
        in.Byte();  // character set
        page.face = in.TextOrOrdinal();
    }
    for (WORD i = 0; i < count; ++i) {
        in.AlignToDword();
        Control control{};
        in.Dword();  // help id
        in.Dword();  // extended style
        control.style = in.Dword();
        control.units = {in.Short(), in.Short(), in.Short(), in.Short()};
        control.id = static_cast<int>(in.Dword());
        control.windowClass = ClassName(in.TextOrOrdinal());
        control.text = in.TextOrOrdinal();
        in.Skip(in.Word());  // creation data
        page.controls.push_back(control);
    }
    EXPECT_FALSE(in.Overran());
    return page;
}

TEST(Template129, ThePageIsAPropertyPageOfItsUnitsInTheSystemFontWithItsCaption) {
    const Page page = ReadTemplate();
    EXPECT_TRUE(page.style & WS_CHILD);
    EXPECT_TRUE(page.style & WS_DISABLED) << "the sheet enables the page";
    EXPECT_TRUE(page.style & WS_CAPTION) << "the caption is the sheet's tab text";
    EXPECT_FALSE(page.style & WS_VISIBLE) << "the sheet shows the page";
    EXPECT_TRUE(page.style & DS_SETFONT);
    EXPECT_EQ(page.units.width, kTemplateWidth);
    EXPECT_EQ(page.units.height, kTemplateHeight);
    EXPECT_EQ(page.caption, kTemplateCaption);
    EXPECT_EQ(page.points, OVERTA_PAGE_FONT_POINTS);
    EXPECT_EQ(page.face, OVERTA_PAGE_FONT_FACE);
}

TEST(Template129, EveryControlOfTheTableInItsOrderKindTextStateAndPlace) {
    struct Made {
        std::string windowClass;
        DWORD style;              // the kind's bits under `mask`
        DWORD mask;
    };
    const auto made = [](ItemKind kind) -> Made {
        const std::string progress = Lower(PROGRESS_CLASSA);
        switch (kind) {
            case ItemKind::Group: return {"button", BS_GROUPBOX, BS_TYPEMASK};
            case ItemKind::Label: return {"static", SS_LEFT, SS_TYPEMASK};
            case ItemKind::CentredText: return {"static", SS_CENTER, SS_TYPEMASK};
            case ItemKind::RightText: return {"static", SS_RIGHT, SS_TYPEMASK};
            case ItemKind::Bar: return {progress, 0, PBS_SMOOTH};
            case ItemKind::SmoothBar: return {progress, PBS_SMOOTH, PBS_SMOOTH};
            case ItemKind::Banner: return {"static", SS_LEFT, SS_TYPEMASK};
            case ItemKind::Button: return {"button", BS_PUSHBUTTON, BS_TYPEMASK};
        }
        return {};
    };

    const Page page = ReadTemplate();
    const auto items = PageTemplate();
    ASSERT_EQ(page.controls.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TemplateItem& item = items[i];
        const Control& control = page.controls[i];
        SCOPED_TRACE(std::to_string(i) + " id " + std::to_string(item.id));
        EXPECT_EQ(static_cast<short>(control.id), item.id);
        const Made expected = made(item.kind);
        EXPECT_EQ(control.windowClass, expected.windowClass);
        EXPECT_EQ(control.style & expected.mask, expected.style);
        EXPECT_TRUE(control.style & WS_CHILD);
        EXPECT_EQ((control.style & WS_VISIBLE) != 0, item.visible);
        EXPECT_EQ((control.style & WS_DISABLED) != 0, !item.visible) << "hidden controls are disabled too";
        EXPECT_EQ(control.text, item.text ? item.text : "");
        EXPECT_EQ(control.units.left, item.units.left);
        EXPECT_EQ(control.units.top, item.units.top);
        EXPECT_EQ(control.units.width, item.units.width);
        EXPECT_EQ(control.units.height, item.units.height);
    }
}

TEST(ToolIcon, Icon128LoadsAtEverySizeItCarries) {
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const auto icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(OVERTA_ICON_TOOL),
                                                          IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP colour{};
        ASSERT_NE(::GetObjectW(info.hbmColor, sizeof colour, &colour), 0);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

// The manifest: the rights of the account that starts the tool (without
// it Windows takes a 32-bit program named "...Update" for an installer and
// asks for an administrator), and the common controls of version 6.
TEST(Manifest, TheToolRunsAsItsInvokerWithTheCurrentCommonControls) {
    const HMODULE program = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(program, found)));
    const std::string manifest(bytes, ::SizeofResource(program, found));
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"), std::string::npos);
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), std::string::npos);
}

}  // namespace
}  // namespace overta::page
