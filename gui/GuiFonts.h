// Fonts the way the tools ask for them: a face and a height in pixels that
// is the font's cell height (ascent plus descent), as a positive height in
// the desktop's logical font means, and a weight (400 normal, 700 bold).
//
// "Arial" resolves to Liberation Sans, which has Arial's metrics (installed
// by scripts/install-deps.sh). The mapping is made here rather than left to
// each machine's font configuration, so a text measures the same wherever
// the tool or its tests run.
#pragma once

#include <QFont>

#include <string_view>

namespace overta::gui {

inline constexpr const char* kArialStandIn = "Liberation Sans";

// Registers the stand-in for Arial; once per program, before any font use.
void InstallFontSubstitutes();

// The font whose ascent plus descent is at most `cellHeight` pixels, as
// close to it as the face allows.
QFont LogicalFont(std::string_view face, int cellHeight, int weight);

}  // namespace overta::gui
