// FirmwareImage: the one image the update page holds, with fixed-capacity
// storage for every record so that reading an image allocates nothing per
// record: 7168 main records, 4 extension tables of 32, the 5-byte extra
// record, 2048 code records and 20 sections of 32 records.
//
// Records are kept as raw 36-byte FlashRecord rows, contiguous per run, so a
// reader can fill a whole run with one copy and the programming code can hand
// each row to the loader as it is. The counts that go with the records are
// not stored here: they are the header and descriptor fields.
//
// The block-image fields and the container fields share no storage: a read of
// one kind leaves the other kind's fields as they were. The object is large
// (about 360 KiB); keep it on the heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "updater/image/BlockImageFormat.h"
#include "updater/image/ContainerImageFormat.h"
#include "updater/image/FlashRecord.h"

namespace overta::image {

// N FlashRecord rows in one contiguous byte area.
template <std::size_t N>
class RecordRun {
public:
    static constexpr std::size_t kCapacity = N;

    std::span<const std::uint8_t, kFlashRecordSize> operator[](std::size_t i) const {
        return std::span<const std::uint8_t, kFlashRecordSize>(bytes_.data() + i * kFlashRecordSize, kFlashRecordSize);
    }
    std::span<std::uint8_t, kFlashRecordSize> operator[](std::size_t i) {
        return std::span<std::uint8_t, kFlashRecordSize>(bytes_.data() + i * kFlashRecordSize, kFlashRecordSize);
    }

    // The bytes of the first `count` records (count at most N).
    std::span<const std::uint8_t> Bytes(std::size_t count) const {
        return std::span<const std::uint8_t>(bytes_.data(), count * kFlashRecordSize);
    }
    std::span<std::uint8_t> Bytes(std::size_t count) {
        return std::span<std::uint8_t>(bytes_.data(), count * kFlashRecordSize);
    }
    void Clear() { bytes_.fill(0); }

private:
    std::array<std::uint8_t, N * kFlashRecordSize> bytes_{};
};

constexpr std::size_t kMainRecordCapacity = 7168;
constexpr std::size_t kExtensionTableCapacity = 32;
constexpr std::size_t kCodeRecordCapacity = 2048;
constexpr std::size_t kSectionCapacity = 20;
constexpr std::size_t kSectionRecordCapacity = 32;

struct ImageSection {
    RecordRun<kSectionRecordCapacity> records;
    std::uint16_t sum = 0;
    bool valid = false;
};

// The texts the page shows in its "Target Firmware" group; "-" before any load.
struct ImageTextFields {
    std::string seriesText = "-";
    std::string modelText = "-";
    std::string versionText = "-";
    std::string interfaceText = "-";
    std::string touchText = "-";
    std::string crcText = "-";
    std::string parameterCrcText = "-";
    std::string parameterVersionText = "-";
};

struct FirmwareImage {
    std::string imagePath;
    std::string imageFileName;

    // Block image.
    std::array<std::uint8_t, kBlockHeaderCapacity> blockHeader{};
    RecordRun<kMainRecordCapacity> mainRecords;
    std::array<RecordRun<kExtensionTableCapacity>, kExtensionTableCount> extensionTables;
    std::array<std::uint8_t, kExtraRecordSize> extraRecord{};

    // Container image.
    std::array<std::uint8_t, kContainerHeaderSize> containerHeader{};
    std::array<std::uint8_t, kDescriptorCount * kDescriptorSize> descriptors{};
    RecordRun<kCodeRecordCapacity> codeRecords;
    std::array<ImageSection, kSectionCapacity> sections;

    ImageTextFields texts;
};

}  // namespace overta::image
