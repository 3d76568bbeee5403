// Reading a container image (.66p) into a FirmwareImage.
//
// The read clears the sections, code records and descriptors, takes the
// 162-byte header, sets the fixed texts (every descriptive text "Unknown",
// the CRC text from word 74), then needs a section count of at least 1,
// descriptor 1 of kind 1 and size 10, descriptor 2 of kind 2 and size 36 and
// descriptor 3, reads the code records and the sections (a section whose sum
// differs stays loaded, marked not valid) and last compares the container
// check word.
//
// Beyond the format's own checks, a file is refused when it cannot be held
// or placed: more than 20 sections, more than 2048 code records, a section
// of more than 32 records, or sections that would start before the file.
// A negative code record count (the count is a signed 16-bit field) reads no
// code records.
#pragma once

#include <string>

#include "updater/image/ByteSource.h"
#include "updater/image/FirmwareImage.h"
#include "updater/image/ImageReadResult.h"

namespace overta::image {

ImageReadResult ReadContainerImage(ByteSource& source, FirmwareImage& image,
                                   ReadMode mode = ReadMode::StopAtFirstFailure);
ImageReadResult ReadContainerImageFile(const std::string& path, FirmwareImage& image,
                                       ReadMode mode = ReadMode::StopAtFirstFailure);

}  // namespace overta::image
