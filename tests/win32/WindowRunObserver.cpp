// Watches a whole update by oVertaUpdate.exe with its windows, as an
// operator at the station would, and photographs the screen on the way:
//
//   WindowRunObserver PHOTO_FOLDER STATION_FOLDER [TOOL ARGUMENT...]
//
// It starts STATION_FOLDER\oVertaUpdate.exe with the arguments (in that
// folder, with this program's environment) and checks, in order:
//   1. the disclaimer window: 600 x 550, centred on the primary screen,
//      titled "Declaration and Disclaimer"; photographed, then accepted with
//      a click on its Accept button;
//   2. the sheet: titled with the tool's title, its page at the pixel size
//      the dialog manager gives template 129 in the page's font (measured on
//      a page of this program's own from the same template);
//   3. mid-download: the download bar partly filled on the screen, as far
//      as its position says, and the banner blue at sampled pixels;
//   4. at the download's end: the bar full on the screen, the banner blue;
//   5. the uniformity tool's popup over the whole primary screen in its
//      colour, the red line across its middle;
//   6. the tool ends by itself with 1, as a finished unattended run does.
// Photographs (BMP) go to PHOTO_FOLDER: screen-*.bmp whole, sheet-*.bmp the
// sheet alone. Prints one line per check; exits 0 when all passed.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "resources/UpdatePageTemplate.h"
#include "tests/win32/ScreenPhoto.h"
#include "tests/win32/WindowChecks.h"

namespace {

using overta::win32::test::ClassOf;
using overta::win32::test::ScreenPhoto;
using overta::win32::test::ScreenRect;
using overta::win32::test::Shown;
using overta::win32::test::TextOf;

constexpr overta::platform::Rgb kBannerBlue{0, 0, 255};
constexpr overta::platform::Rgb kDisclaimerRed{255, 0, 0};
constexpr overta::platform::Rgb kPopupColour{56, 191, 199};
constexpr overta::platform::Rgb kPopupRed{255, 60, 60};

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

[[noreturn]] void Give(const std::string& why) {
    std::printf("FAIL: %s\n", why.c_str());
    std::exit(2);
}

// The first visible top-level window for which `match` holds.
HWND FindTop(const std::function<bool(HWND)>& match) {
    struct Search {
        const std::function<bool(HWND)>* match;
        HWND found = nullptr;
    } search{&match};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (::IsWindowVisible(window) && (*s->match)(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits up to `seconds` for `found` to give a window; none while the tool ran.
HWND WaitFor(HANDLE tool, double seconds, const std::function<HWND()>& found) {
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < seconds * 1000;) {
        if (const HWND window = found()) return window;
        if (::WaitForSingleObject(tool, 0) == WAIT_OBJECT_0) return nullptr;
        ::Sleep(10);
    }
    return nullptr;
}

HWND ControlOf(HWND sheet, int id) {
    struct Search {
        int id;
        HWND found = nullptr;
    } search{id};
    ::EnumChildWindows(
        sheet,
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (::GetDlgCtrlID(window) == s->id) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The banner blue at pixels along its left and right edges.
void CheckBanner(const ScreenPhoto& photo, HWND banner, const std::string& when) {
    const RECT r = ScreenRect(banner);
    bool blue = r.right > r.left;
    for (const POINT at : {POINT{r.left + 2, r.top + 2}, POINT{r.left + 2, r.bottom - 3}, POINT{r.right - 3, r.top + 2},
                           POINT{r.right - 3, r.bottom - 3}, POINT{r.left + 6, (r.top + r.bottom) / 2}})
        blue = blue && photo.At(at.x, at.y) == kBannerBlue;
    Check(blue, when + ": the banner is blue (0, 0, 255) at its corners");
}

// The share of the bar's inner row that has the fill colour of its left end.
double BarFill(const ScreenPhoto& photo, HWND bar) {
    const RECT r = ScreenRect(bar);
    const int y = (r.top + r.bottom) / 2;
    const int left = r.left + 2, right = r.right - 2;
    const overta::platform::Rgb fill = photo.At(left + 1, y);
    int filled = 0;
    for (int x = left; x < right; ++x) filled += photo.At(x, y) == fill ? 1 : 0;
    return right > left ? static_cast<double>(filled) / (right - left) : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) Give("usage: WindowRunObserver PHOTO_FOLDER STATION_FOLDER [TOOL ARGUMENT...]");
    const std::string photos = overta::platform::Narrow(argv[1]);
    const std::wstring station = argv[2];
    std::wstring command = L"\"" + station + L"\\oVertaUpdate.exe\"";
    for (int i = 3; i < argc; ++i) command += std::wstring(L" \"") + argv[i] + L"\"";
    // The operator has not accepted the disclaimer yet on this account.
    if (const wchar_t* appData = _wgetenv(L"APPDATA")) ::DeleteFileW((std::wstring(appData) + L"\\oVertaWorks.ini").c_str());

    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION tool{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, station.c_str(), &startup, &tool))
        Give("cannot start oVertaUpdate.exe");

    // 1. The disclaimer.
    const HWND disclaimer = WaitFor(tool.hProcess, 30, [] {
        return FindTop([](HWND w) { return ClassOf(w) == "AboutKORUWindow"; });
    });
    if (disclaimer == nullptr) Give("no disclaimer window");
    const RECT d = ScreenRect(disclaimer);
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    Check(d.right - d.left == 600 && d.bottom - d.top == 550, "the disclaimer window is 600 x 550");
    Check(d.left == cx / 2 - 300 && d.top == cy / 2 - 275, "the disclaimer window is centred on the screen");
    Check(TextOf(disclaimer) == "Declaration and Disclaimer", "the disclaimer's title");
    {
        RECT client{};
        ::GetClientRect(disclaimer, &client);
        POINT origin{0, 0};
        ::ClientToScreen(disclaimer, &origin);
        // Photographed once its loop has painted it (every 100 ms).
        int red = 0;
        for (int attempt = 0; attempt < 100 && red <= 20; ++attempt) {
            const ScreenPhoto photo;
            red = 0;
            for (int y = origin.y + client.bottom / 25; y < origin.y + client.bottom / 25 + 30; ++y)
                for (int x = origin.x; x < origin.x + client.right; ++x) red += photo.At(x, y) == kDisclaimerRed ? 1 : 0;
            if (red > 20 || attempt == 99) photo.Save(photos + "\\screen-disclaimer.bmp");
            else ::Sleep(50);
        }
        Check(red > 20, "the disclaimer's heading is red on the screen");
        // Accept: a press and a release in the middle of its area.
        const LPARAM accept = MAKELPARAM(6 * client.right / 25, 23 * client.bottom / 25);
        ::PostMessageW(disclaimer, WM_LBUTTONDOWN, MK_LBUTTON, accept);
        ::PostMessageW(disclaimer, WM_LBUTTONUP, 0, accept);
    }

    // 2. The sheet.
    const HWND sheet = WaitFor(tool.hProcess, 30, [] {
        return FindTop([](HWND w) { return ClassOf(w) == "#32770" && TextOf(w).rfind("oVertaUpdate v2.3.2.7 For ", 0) == 0; });
    });
    if (sheet == nullptr) Give("no sheet");
    Check(TextOf(sheet) == "oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)", "the sheet's title: " + TextOf(sheet));
    const HWND banner = ControlOf(sheet, OVERTA_IDC_BANNER);
    const HWND download = ControlOf(sheet, OVERTA_IDC_DOWNLOAD_BAR);
    const HWND status = ControlOf(sheet, OVERTA_IDC_STATUS);
    if (banner == nullptr || download == nullptr || status == nullptr) Give("the sheet has no page of template 129");
    const HWND page = ::GetParent(banner);
    {
        // The same template in this program, measured by the dialog manager.
        // A page is a child: it gets a hidden parent of its own.
        const HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                              ::GetModuleHandleW(nullptr), nullptr);
        const HWND own = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(OVERTA_DIALOG_UPDATE_PAGE),
                                              parent, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        RECT expected{0, 0, OVERTA_PAGE_WIDTH, OVERTA_PAGE_HEIGHT};
        ::MapDialogRect(own, &expected);
        ::DestroyWindow(parent);
        RECT shown{};
        ::GetClientRect(page, &shown);
        Check(own != nullptr && shown.right == expected.right && shown.bottom == expected.bottom,
              "the page is " + std::to_string(shown.right) + " x " + std::to_string(shown.bottom) +
                  " pixels, what 284 x 164 units of its font give: " + std::to_string(expected.right) + " x " +
                  std::to_string(expected.bottom));
    }

    // 3. Mid-download.
    int lower = 0, upper = 0, before = 0, after = 0;
    bool mid = false;
    for (DWORD start = ::GetTickCount(); !mid && ::GetTickCount() - start < 120000;) {
        upper = static_cast<int>(::SendMessageW(download, PBM_GETRANGE, FALSE, 0));
        lower = static_cast<int>(::SendMessageW(download, PBM_GETRANGE, TRUE, 0));
        before = static_cast<int>(::SendMessageW(download, PBM_GETPOS, 0, 0));
        mid = upper > 100 && before > lower + (upper - lower) / 10 && before < upper - (upper - lower) / 3;
        if (!mid) ::Sleep(5);
        if (::WaitForSingleObject(tool.hProcess, 0) == WAIT_OBJECT_0) break;
    }
    if (!mid) Give("never saw the download under way");
    {
        ::Sleep(60);  // the window follows once per frame
        const ScreenPhoto photo;
        after = static_cast<int>(::SendMessageW(download, PBM_GETPOS, 0, 0));
        photo.Save(photos + "\\screen-mid-download.bmp");
        photo.Save(photos + "\\sheet-mid-download.bmp", ScreenRect(sheet));
        const double shown = BarFill(photo, download);
        const double low = static_cast<double>(before - lower) / (upper - lower) - 0.05;
        const double high = static_cast<double>(after - lower) / (upper - lower) + 0.05;
        Check(shown > low && shown < high, "mid-download the bar is " + std::to_string(int(shown * 100)) +
                                               "% filled on the screen, its position " + std::to_string(before) + ".." +
                                               std::to_string(after) + " of " + std::to_string(upper));
        CheckBanner(photo, banner, "mid-download");
    }

    // 4. The end of the download: the bar full, the banner blue, while the
    // controller resets.
    bool full = false;
    for (DWORD start = ::GetTickCount(); !full && ::GetTickCount() - start < 120000;) {
        full = ::SendMessageW(download, PBM_GETPOS, 0, 0) == upper;
        if (!full) ::Sleep(5);
        if (::WaitForSingleObject(tool.hProcess, 0) == WAIT_OBJECT_0) break;
    }
    if (!full) Give("never saw the download's end");
    {
        ::Sleep(60);  // the window follows once per frame
        const ScreenPhoto photo;
        photo.Save(photos + "\\screen-download-end.bmp");
        photo.Save(photos + "\\sheet-download-end.bmp", ScreenRect(sheet));
        Check(BarFill(photo, download) > 0.97, "at the download's end the bar is full on the screen");
        CheckBanner(photo, banner, "at the download's end");
    }

    // 5. The uniformity tool's popup, photographed as soon as it is up: it
    // stays only while the raw data come.
    HWND popup = nullptr;
    for (DWORD start = ::GetTickCount(); popup == nullptr && ::GetTickCount() - start < 120000;) {
        popup = FindTop([](HWND w) { return ClassOf(w) == "oVerta8350Suit"; });
        if (popup == nullptr && ::WaitForSingleObject(tool.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (popup == nullptr) Give("no do-not-touch popup");
    {
        const RECT r = ScreenRect(popup);
        Check(r.left == 0 && r.top == 0 && r.right == cx && r.bottom == cy, "the popup covers the primary screen");
        // Shown before it is painted: photographed until its picture is on
        // the screen, while it is up.
        std::unique_ptr<ScreenPhoto> photo;
        do {
            photo = std::make_unique<ScreenPhoto>();
            if (photo->At(1, 1) == kPopupColour) break;
            ::Sleep(2);
        } while (::IsWindowVisible(popup));
        photo->Save(photos + "\\screen-uniformity.bmp");
        bool coloured = true;
        for (const POINT at : {POINT{1, 1}, POINT{cx - 2, 1}, POINT{1, cy - 2}, POINT{cx - 2, cy - 2}, POINT{cx / 2, cy / 4}})
            coloured = coloured && photo->At(at.x, at.y) == kPopupColour;
        Check(coloured, "the popup is (56, 191, 199) over the screen: " + Shown(photo->At(1, 1)));
        int red = 0;
        for (int y = cy / 2 - 30; y < cy / 2 + 30; ++y)
            for (int x = 0; x < cx; x += 2) red += photo->At(x, y) == kPopupRed ? 1 : 0;
        Check(red > 50, "its line is (255, 60, 60) across the middle");
    }

    // 6. The run ends by itself, as an unattended one does.
    if (::WaitForSingleObject(tool.hProcess, 120000) != WAIT_OBJECT_0) Give("the tool did not end");
    DWORD code = 99;
    ::GetExitCodeProcess(tool.hProcess, &code);
    Check(code == 1, "the tool ended with 1, a finished update (" + std::to_string(code) + ")");
    return failures == 0 ? 0 : 1;
}
