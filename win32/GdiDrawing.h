// What the tools' windows draw with on Windows: fonts as the tools ask for
// them, and an off-screen picture (a 32-bit top-down DIB section selected
// into a memory DC) that is drawn into with GDI and copied to a window in
// one transfer. Its pixels can be read back directly, for the tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "platform/Rgb.h"

namespace overta::win32 {

// A font as the tools ask for it: the face, a height in pixels that is the
// cell height (a positive logical height), the weight (400 normal, 700
// bold), the family, everything else the default (which is the ANSI
// character set). Deleted with the object.
class GdiFont {
public:
    GdiFont(std::string_view face, int cellHeight, int weight, BYTE family = FF_DONTCARE);
    ~GdiFont();
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;
    HFONT Handle() const { return font_; }

private:
    HFONT font_;
};

inline COLORREF ToColorRef(const platform::Rgb& rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

class OffscreenPicture {
public:
    OffscreenPicture() = default;
    ~OffscreenPicture();
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;

    // Makes the picture width x height (at least 1 x 1), filled with `fill`,
    // unless it has that size already (then it keeps what it holds). False
    // when the system gave no bitmap.
    bool Resize(int width, int height, const platform::Rgb& fill);
    // The memory DC to draw into; nullptr before a successful Resize.
    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Copies the picture to `target` at (0, 0).
    void CopyTo(HDC target) const;
    // The pixel's colour (for the tests); black outside the picture.
    platform::Rgb Pixel(int x, int y) const;

private:
    void Release();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    const std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// Fills the rectangle with the colour.
void FillRectangle(HDC dc, const RECT& area, const platform::Rgb& colour);

// Draws `text` (UTF-8) centred both ways on one line in `area`, in the
// colour, on a transparent background, in the DC's selected font.
void DrawCentredLine(HDC dc, const RECT& area, std::string_view text, const platform::Rgb& colour);

}  // namespace overta::win32
