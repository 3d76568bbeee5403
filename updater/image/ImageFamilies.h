// The image families: which file extension belongs to which controller
// family, the family code (the type code the family's application reports),
// the type code of its loader, the reader that takes the file and the
// series code its new-layout headers carry.
//
// A file name's family is decided by its extension alone, compared without
// regard to case, in the order of the table.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace overta::image {

enum class ImageFormat { Block, Container };

struct ImageFamily {
    std::string_view extension;  // with its dot, lower case
    int familyCode;
    int loaderTypeCode;
    std::string_view name;       // "KVC6100", as the update log names it
    ImageFormat format;
    char seriesCode;             // 0 for the container family (no descriptive header)
};

std::span<const ImageFamily> ImageFamilies();

// The family of a file name (or path), by its extension; nullopt when none.
std::optional<ImageFamily> FamilyOfFileName(std::string_view fileName);

// The family with this extension (with or without its dot, any case).
std::optional<ImageFamily> FamilyOfExtension(std::string_view extension);

}  // namespace overta::image
