/*
 * Builds the template's items at compile time by expanding the shared control table through
 * OVERTA_TEMPLATE_ITEM. Bars and the banner get no text.
 */
#include "updater/page/PageTemplate.h"

namespace overta::page {

namespace {

constexpr bool HasText(ItemKind kind) {
    return kind != ItemKind::Bar && kind != ItemKind::SmoothBar && kind != ItemKind::Banner;
}

#define OVERTA_TEMPLATE_ITEM(id, kind, text, left, top, width, height, shown) \
    TemplateItem{id, ItemKind::kind, HasText(ItemKind::kind) ? text : nullptr, {left, top, width, height}, shown != 0},

constexpr TemplateItem kItems[] = {OVERTA_UPDATE_PAGE_CONTROLS(OVERTA_TEMPLATE_ITEM)};

#undef OVERTA_TEMPLATE_ITEM

}  // namespace

// The span covers the static array, so it stays valid for the whole program.
std::span<const TemplateItem> PageTemplate() { return kItems; }

}  // namespace overta::page
