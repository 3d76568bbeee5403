// Small helpers shared by the image tests: images come from the same writer
// `ovimage` uses and are then changed byte by byte where a check must fail.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "updater/image/BlockImageFormat.h"
#include "updater/image/BlockImageReader.h"
#include "updater/image/ContainerImageReader.h"
#include "updater/image/FirmwareImage.h"
#include "updater/image/ImageFamilies.h"
#include "updater/image/ImageSums.h"
#include "apps/ovimage/ImageWriter.h"
#include "platform/LittleEndian.h"

namespace overta::image::test {

inline ImageFamily Family(std::string_view extension) {
    auto family = FamilyOfExtension(extension);
    EXPECT_TRUE(family.has_value()) << extension;
    return family.value_or(ImageFamily{});
}

inline ImageSpec SpecFor(std::string_view extension, std::size_t payloadRows = 5) {
    ImageSpec spec;
    spec.family = Family(extension);
    spec.payload = PatternBytes(payloadRows * 32 - 7, 42);  // last row padded
    return spec;
}

inline BuiltImage Build(const ImageSpec& spec) {
    BuildResult built = BuildImage(spec);
    EXPECT_TRUE(built.image.has_value()) << built.error;
    return built.image.value_or(BuiltImage{});
}

// A customer table of 179 names: "KORU" twice, then "C2".."C178".
inline std::span<const std::string_view> CustomerTable() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"KORU", "KORU"};
        // append, not "C" + ...: MinGW's GCC 12 warns falsely (-Wrestrict)
        // about that form in an optimised build.
        for (int i = 2; i < 179; ++i) n.push_back(std::string("C").append(std::to_string(i)));
        return n;
    }();
    static const std::vector<std::string_view> views(names.begin(), names.end());
    return views;
}

inline std::unique_ptr<FirmwareImage> NewImage() { return std::make_unique<FirmwareImage>(); }

inline ImageReadResult ReadBlock(const std::vector<std::uint8_t>& bytes, int familyCode, FirmwareImage& image,
                                 ReadMode mode = ReadMode::StopAtFirstFailure) {
    SpanSource source(bytes);
    BlockReadOptions options;
    options.familyCode = familyCode;
    options.customerNames = CustomerTable();
    options.mode = mode;
    return ReadBlockImage(source, options, image);
}

inline ImageReadResult ReadContainer(const std::vector<std::uint8_t>& bytes, FirmwareImage& image,
                                     ReadMode mode = ReadMode::StopAtFirstFailure) {
    SpanSource source(bytes);
    return ReadContainerImage(source, image, mode);
}

// After a change inside header bytes 0..31 of a new-layout image, so that
// only the check under test fails.
inline void ResealHeader(std::vector<std::uint8_t>& bytes) {
    platform::PutU16(bytes, kHeaderCheckWordAt, HeaderCheckWord(bytes));
}

}  // namespace overta::image::test
