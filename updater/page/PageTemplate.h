// The update page's dialog template 129 as C++ values, for a window front
// end that lays the page out itself (the Qt window); the Windows one has the
// dialog manager build it from the resource. Both come from the one table
// in resources/UpdatePageTemplate.h.
#pragma once

#include <span>

#include "resources/UpdatePageTemplate.h"

namespace overta::page {

inline constexpr int kTemplateWidth = OVERTA_PAGE_WIDTH;  // dialog units
inline constexpr int kTemplateHeight = OVERTA_PAGE_HEIGHT;
inline constexpr const char* kTemplateCaption = OVERTA_PAGE_CAPTION;
// The id of a label or group box, which has none of its own.
inline constexpr int kNoControlId = OVERTA_IDC_NONE;

enum class ItemKind { Group, Label, CentredText, RightText, Bar, SmoothBar, Banner, Button };

// Dialog units: left, top, width, height.
struct DialogRect {
    int left;
    int top;
    int width;
    int height;
};

struct TemplateItem {
    int id;  // a control id, or kNoControlId
    ItemKind kind;
    const char* text;  // the initial text; nullptr for a bar or the banner
    DialogRect units;
    bool visible;  // false: hidden and disabled
};

// Every control of the template, visible ones first.
std::span<const TemplateItem> PageTemplate();

}  // namespace overta::page
