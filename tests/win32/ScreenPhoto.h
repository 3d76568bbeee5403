// The screen at one moment, as the display behind Wine shows it: copied in
// one transfer into an off-screen picture (win32/GdiDrawing.h), its pixels
// read from there, and savable as a 24-bit BMP. What the window tests and
// the window process test's observer look at on the screen.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Rgb.h"
#include "platform/win32/WideText.h"
#include "win32/GdiDrawing.h"

namespace overta::win32::test {

class ScreenPhoto {
public:
    ScreenPhoto() {
        if (!picture_.Resize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), {})) return;
        const HDC screen = ::GetDC(nullptr);
        ::BitBlt(picture_.Dc(), 0, 0, picture_.Width(), picture_.Height(), screen, 0, 0, SRCCOPY);
        ::ReleaseDC(nullptr, screen);
    }

    // Black outside the screen.
    platform::Rgb At(int x, int y) const { return picture_.Pixel(x, y); }
    int Width() const { return picture_.Width(); }
    int Height() const { return picture_.Height(); }

    // Saves the area of the screen (clipped to it) as a BMP.
    void Save(const std::string& path, RECT area) const {
        area.left = std::max<LONG>(area.left, 0);
        area.top = std::max<LONG>(area.top, 0);
        area.right = std::min<LONG>(area.right, Width());
        area.bottom = std::min<LONG>(area.bottom, Height());
        const int w = area.right - area.left, h = area.bottom - area.top;
        if (w <= 0 || h <= 0) return;
        const int stride = (w * 3 + 3) & ~3;
        std::vector<unsigned char> data(static_cast<size_t>(stride) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const platform::Rgb p = At(area.left + x, area.top + h - 1 - y);  // bottom-up
                unsigned char* d = &data[static_cast<size_t>(y) * stride + x * 3];
                d[0] = p.blue, d[1] = p.green, d[2] = p.red;
            }
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{sizeof(info), w, h, 1, 24, BI_RGB, static_cast<DWORD>(data.size()), 0, 0, 0, 0};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(file) + sizeof(info);
        file.bfSize = file.bfOffBits + static_cast<DWORD>(data.size());
        if (std::FILE* out = _wfopen(platform::Widen(path).c_str(), L"wb")) {
            std::fwrite(&file, sizeof(file), 1, out);
            std::fwrite(&info, sizeof(info), 1, out);
            std::fwrite(data.data(), 1, data.size(), out);
            std::fclose(out);
        }
    }
    void Save(const std::string& path) const { Save(path, RECT{0, 0, Width(), Height()}); }

private:
    OffscreenPicture picture_;
};

}  // namespace overta::win32::test
