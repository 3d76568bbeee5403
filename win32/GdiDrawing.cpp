/*
 * Makes and frees the GDI objects the tools draw with. A font is made once and deleted with its
 * owner. The off-screen picture owns a memory DC, the DIB section selected into it and the object
 * that DC held before. Resize rebuilds the picture only when its size changes; callers draw into
 * Dc(), CopyTo sends the result to a window, and Pixel reads the DIB's memory directly. The two
 * free functions draw into any DC with a brush or text colour set up for that call.
 */
#include "win32/GdiDrawing.h"

#include <string>

#include "platform/win32/WideText.h"

namespace overta::win32 {

// A positive height asks CreateFontW for the cell height, and width 0 lets GDI pick the width that
// matches it.
GdiFont::GdiFont(std::string_view face, int cellHeight, int weight, BYTE family)
    : font_(::CreateFontW(cellHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | family,
                          platform::Widen(face).c_str())) {}

GdiFont::~GdiFont() {
    // font_ is nullptr when CreateFontW failed, and then there is nothing to delete.
    if (font_ != nullptr) ::DeleteObject(font_);
}

OffscreenPicture::~OffscreenPicture() { Release(); }

// The previous object goes back into the DC first, so the bitmap is no longer selected when it is
// deleted. Every field is reset, so neither a later Resize nor the destructor frees anything
// twice.
void OffscreenPicture::Release() {
    if (dc_ != nullptr) {
        ::SelectObject(dc_, previous_);
        ::DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

bool OffscreenPicture::Resize(int width, int height, const platform::Rgb& fill) {
    // A zero or negative size becomes 1: Resize(0, 30, fill) makes a 1 x 30 picture.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // At the same size nothing is redrawn or filled, and the old drawing stays.
    if (dc_ != nullptr && width == width_ && height == height_) return true;
    Release();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top
    info.bmiHeader.biPlanes = 1;
    // 32 bits per pixel with BI_RGB: each pixel is one uint32 laid out as 0x00RRGGBB, which is how
    // Pixel decodes it.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = ::CreateCompatibleDC(nullptr);
    // Release frees whichever of the two was made, leaving Dc() nullptr and the size 0 x 0.
    if (bitmap_ == nullptr || dc_ == nullptr) {
        Release();
        return false;
    }
    previous_ = ::SelectObject(dc_, bitmap_);
    bits_ = static_cast<const std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    FillRectangle(dc_, RECT{0, 0, width, height}, fill);
    return true;
}

void OffscreenPicture::CopyTo(HDC target) const {
    if (dc_ != nullptr) ::BitBlt(target, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
}

platform::Rgb OffscreenPicture::Pixel(int x, int y) const {
    if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    ::GdiFlush();  // GDI may batch what was drawn
    // Rows are top-down and row-major: in a picture 10 wide, (2, 1) reads element 1 * 10 + 2 = 12.
    const std::uint32_t pixel = bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x)];
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

void FillRectangle(HDC dc, const RECT& area, const platform::Rgb& colour) {
    // FillRect does not select the brush into the DC, so the brush can be deleted straight after.
    const HBRUSH brush = ::CreateSolidBrush(ToColorRef(colour));
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
}

void DrawCentredLine(HDC dc, const RECT& area, std::string_view text, const platform::Rgb& colour) {
    const std::wstring wide = platform::Widen(text);
    // DrawTextW takes a writable rectangle, so it gets a copy. The text colour and background mode
    // stay set on the DC after the call.
    RECT box = area;
    ::SetTextColor(dc, ToColorRef(colour));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace overta::win32
