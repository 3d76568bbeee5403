// The system's own modal loops under the tools' loop: a message box and the
// open-file dialog keep the loop's timers ticking and its posts arriving, a
// quit request closes them unanswered and is left for the Run below, and a
// box asked for while a quit is pending is not shown. The boxes' styles and
// the dialog's filter, as the system takes them.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/FileDialog.h"
#include "tests/win32/WindowChecks.h"
#include "win32/Win32FileDialog.h"
#include "win32/Win32MessageBoxes.h"
#include "win32/Win32MessageLoop.h"

namespace overta::win32 {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;

struct ReactingWindow final : platform::Window {
    std::function<void(platform::MessageId)> onMessage;
    std::function<void(platform::TimerId)> onTimer;
    void OnMessage(platform::MessageId message, platform::WParam, platform::LParam) override {
        if (onMessage) onMessage(message);
    }
    void OnTimer(platform::TimerId timer) override {
        if (onTimer) onTimer(timer);
    }
};

// The system's box of this thread with the caption, if one is open.
HWND OpenBox(const wchar_t* caption) {
    struct Search {
        const wchar_t* caption;
        HWND found = nullptr;
    } search{caption};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t text[256] = {};
            ::GetWindowTextW(window, text, 256);
            if (::IsWindowVisible(window) && std::wstring(text) == s->caption) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(SystemModalTest, UnderABoxTheLoopTicksAndTakesPostsAndAQuitClosesItUnansweredForTheRunBelow) {
    Win32MessageLoop loop;
    Win32MessageBoxes boxes(loop, nullptr);
    ReactingWindow window;
    int ticks = 0;
    bool posted = false;
    HWND seen = nullptr;
    std::string seenText;
    std::string seenClass;
    window.onTimer = [&](platform::TimerId) {
        if (++ticks == 1) {
            // From another thread, as a device backend posts.
            std::thread([&] { loop.Post(window, 1234); }).join();
        }
        if (seen == nullptr) {
            seen = OpenBox(L"Warning");
            if (seen != nullptr) {
                seenText = test::TextOf(::GetDlgItem(seen, 0xFFFF));
                seenClass = test::ClassOf(seen);
            }
        }
        if (ticks == 5) loop.Quit(7);
    };
    window.onMessage = [&](platform::MessageId message) { posted = posted || message == 1234; };
    loop.SetTimer(window, 1, 30);

    const BoxAnswer answer =
        boxes.Show(nullptr, "Erase the firmware?\r\nThe controller stays in loader mode.", "Warning",
                   BoxButtons::YesNo, BoxIcon::Warning);
    EXPECT_EQ(answer, BoxAnswer::No) << "closed by the quit, not answered";
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(posted) << "a post from another thread arrived under the box";
    ASSERT_NE(seen, nullptr) << "the system's box was open while the timer ticked";
    EXPECT_EQ(seenClass, "#32770");
    EXPECT_EQ(seenText, "Erase the firmware?\r\nThe controller stays in loader mode.");
    EXPECT_FALSE(::IsWindow(seen));

    // The quit request is left for the Run below, and the system's own quit
    // message, which ended the box's loop, is gone.
    MSG message;
    EXPECT_FALSE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(loop.Run(), 7);
}

TEST(SystemModalTest, ABoxAnsweredByItsButtonGivesTheAnswerAndBelongsToItsOwner) {
    Win32MessageLoop loop;
    const HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    ReactingWindow page;
    Win32MessageBoxes boxes(loop, [&](platform::Window* w) { return w == &page ? owner : nullptr; });
    const struct {
        BoxButtons buttons;
        int click;
        BoxAnswer expected;
    } cases[] = {
        {BoxButtons::YesNo, IDYES, BoxAnswer::Yes},
        {BoxButtons::YesNo, IDNO, BoxAnswer::No},
        {BoxButtons::Ok, IDOK, BoxAnswer::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        HWND boxOwner = nullptr;
        ReactingWindow clicker;
        clicker.onTimer = [&](platform::TimerId) {
            if (const HWND box = OpenBox(L"Question")) {
                boxOwner = ::GetWindow(box, GW_OWNER);
                ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(c.click, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(box, c.click)));
                loop.KillTimer(clicker, 1);
            }
        };
        loop.SetTimer(clicker, 1, 20);
        EXPECT_EQ(boxes.Show(&page, "Go on?", "Question", c.buttons, BoxIcon::None), c.expected);
        EXPECT_EQ(boxOwner, owner);
        loop.Forget(clicker);
    }
    ::DestroyWindow(owner);
}

TEST(SystemModalTest, WithAQuitPendingNoBoxOrDialogIsShownAndTheFileDialogEndsCancelledByAQuit) {
    Win32MessageLoop loop;
    Win32MessageBoxes boxes(loop, nullptr);
    Win32FileDialog files(loop, nullptr);
    ReactingWindow window;
    bool dialogSeen = false;
    window.onTimer = [&](platform::TimerId) {
        dialogSeen = dialogSeen || OpenBox(L"Open") != nullptr;
        if (dialogSeen) loop.Quit(3);
    };
    loop.SetTimer(window, 1, 30);
    platform::FileDialogRequest request;
    request.filter = "KVC6810 Firmware Image|*.681p|*.*|*.*||";
    request.initialName = "*.681p";
    EXPECT_EQ(files.OpenFile(request), std::nullopt);
    EXPECT_TRUE(dialogSeen) << "the system's open-file dialog was up while the timer ticked";

    // The quit is still pending: neither is shown now.
    int shown = 0;
    EXPECT_TRUE(loop.RunSystemModal([&] { ++shown; }));
    EXPECT_EQ(boxes.Show(nullptr, "late", "Question", BoxButtons::YesNo, BoxIcon::None), BoxAnswer::No);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(loop.Run(), 3);
}

TEST(SystemModalTest, TheBoxesStylesAndTheDialogsFilterAreTheSystemsOwn) {
    const struct {
        BoxButtons buttons;
        BoxIcon icon;
        UINT style;
    } styles[] = {
        {BoxButtons::Ok, BoxIcon::None, MB_OK},
        {BoxButtons::Ok, BoxIcon::Error, MB_OK | MB_ICONERROR},
        {BoxButtons::Ok, BoxIcon::Warning, MB_OK | MB_ICONWARNING},
        {BoxButtons::YesNo, BoxIcon::Information, MB_YESNO | MB_ICONINFORMATION},
    };
    for (const auto& c : styles) EXPECT_EQ(MessageBoxStyle(c.buttons, c.icon), c.style);

    using namespace std::string_literals;
    const struct {
        const char* filter;
        std::wstring expected;
    } filters[] = {
        {"KVC6810 Firmware Image|*.681p|*.*|*.*||", L"KVC6810 Firmware Image\0*.681p\0*.*\0*.*\0\0"s},
        // The combined filter exactly as written: its second entry's name
        // is "*.66p" and it matches "*.34p".
        {"KORU Firmware Image|*.ovtp|*.66p|*.34p|*.*|*.*||",
         L"KORU Firmware Image\0*.ovtp\0*.66p\0*.34p\0*.*\0*.*\0\0"s},
        {"", L"\0"s},
    };
    for (const auto& c : filters) EXPECT_EQ(OpenFileFilter(c.filter), c.expected) << c.filter;
}

}  // namespace
}  // namespace overta::win32
