/*
 * Holds the fixed family table and looks a family up either by the end of a file name or by a bare
 * extension. Both lookups lower-case their input first and return the first table row that
 * matches.
 */
#include "updater/image/ImageFamilies.h"

#include <array>
#include <string>

#include "shared/TextCase.h"

namespace overta::image {

namespace {

// FamilyOfFileName matches by suffix in table order. No extension here ends with another one, so
// ".68p" never claims a ".681p" file.
constexpr std::array<ImageFamily, 10> kFamilies{{
    {".ovtp", 4, 2, "KVC6100", ImageFormat::Block, '1'},
    {".66p", 5, 1, "KVC6600", ImageFormat::Container, 0},
    {".68p", 6, 3, "KVC6800", ImageFormat::Block, '3'},
    {".34p", 8, 7, "KVC3400", ImageFormat::Block, '4'},
    {".681p", 10, 14, "KVC6810", ImageFormat::Block, '6'},
    {".682p", 12, 16, "KVC6820", ImageFormat::Block, '8'},
    {".341p", 11, 15, "KVC3410", ImageFormat::Block, '7'},
    {".342p", 13, 17, "KVC3420", ImageFormat::Block, '9'},
    {".86p", 18, 19, "KVC8620", ImageFormat::Block, ':'},
    {".45p", 20, 21, "KVC4500", ImageFormat::Block, ';'},
}};

}  // namespace

std::span<const ImageFamily> ImageFamilies() { return kFamilies; }

std::optional<ImageFamily> FamilyOfFileName(std::string_view fileName) {
    const std::string lower = LowerCase(fileName);
    for (const ImageFamily& family : kFamilies)
        if (lower.size() >= family.extension.size() && lower.ends_with(family.extension)) return family;
    return std::nullopt;
}

std::optional<ImageFamily> FamilyOfExtension(std::string_view extension) {
    std::string lower = LowerCase(extension);
    // An extension given without its dot, such as "OVTP", becomes ".ovtp" and then compares equal
    // to the table row.
    if (!lower.starts_with('.')) lower.insert(lower.begin(), '.');
    for (const ImageFamily& family : kFamilies)
        if (lower == family.extension) return family;
    return std::nullopt;
}

}  // namespace overta::image
