// `ovimage info`: everything a firmware image file says about itself and
// whether the update tool would take it.
#pragma once

#include <ostream>
#include <string>

#include "updater/image/ImageFamilies.h"
#include "updater/image/ImageHeaderText.h"

namespace overta::ovimage {

// Prints the header fields, counts, every check with its values and the
// verdict. Returns 0 when the file would be accepted, 1 when it would be
// refused.
int PrintImageInfo(const std::string& path, const image::ImageFamily& family, image::CustomerNames customerNames,
                   std::ostream& out);

}  // namespace overta::ovimage
