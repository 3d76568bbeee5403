// The full-screen warning shown while raw data are taken: the tool's only
// window. A front end shows it when asked and takes it away again; the text
// is drawn once, centred on one line, and nothing is repainted.
//
// How it looks, for front ends that draw it: the whole primary screen filled
// with kWarningBackground, the text in Arial of height 60, normal weight, in
// kWarningTextColour on a transparent background.
#pragma once

#include <string_view>

#include "platform/Rgb.h"

namespace overta::suite {

inline constexpr std::string_view kDontTouchText = "Don't Touch Screen!";

inline constexpr platform::Rgb kWarningBackground{56, 191, 199};
inline constexpr platform::Rgb kWarningTextColour{255, 60, 60};
inline constexpr const char* kWarningFontFace = "Arial";
inline constexpr int kWarningFontHeight = 60;

class DontTouchWarning {
public:
    virtual ~DontTouchWarning() = default;
    virtual void Show(std::string_view text) = 0;
    virtual void Hide() = 0;
};

}  // namespace overta::suite
