// UpdateRecord: the 52-byte record a controller keeps about its last firmware
// update, written with DevWriteUpdateRecord at the erase (status "in
// progress") and at the end of a run (success or failure).
//
// Layout (little-endian words, no padding):
//   0   2  reserved, 0
//   2   2  record tag 0x2327
//   4   2  edition index (customer banner index 0..178, 0xFFFF for none)
//   6   2  word2 of the controller's HidDeviceRecord
//   8   2  previous model code
//  10   2  previous version code
//  12   2  0xFFFF
//  14   2  new model code (0 until the update succeeded)
//  16   2  new version code (0 until the update succeeded)
//  18   2  finished mark: 0, then 0xFFFF once the update succeeded
//  20   8  previous version text, NUL-terminated
//  28   8  new version text, NUL-terminated (empty until success)
//  36   1  year - 2000, modulo 256 (local time the record was built)
//  37   1  month 1..12
//  38   1  day 1..31
//  39   3  erase start hour, minute, second (0xFF each until set)
//  42   3  finish hour, minute, second (0xFF each until set)
//  45   1  status: 0xFF in progress, 1 success, 0 failure
//  46   6  reserved, 0
//
// Choices:
// - A version text field holds at most 7 characters and its NUL; a longer
//   text keeps its first 7 characters (the field must stay terminated for
//   whoever reads the record back).
// - Model codes start at 0 before ParseControllerCodes runs, so a model name
//   without its family prefix records model code 0 (the freshly zeroed
//   field), never a value left over from an earlier record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace overta::workflow {

inline constexpr std::size_t kUpdateRecordSize = 52;

inline constexpr std::size_t kRecordTagOffset = 2;
inline constexpr std::size_t kRecordEditionOffset = 4;
inline constexpr std::size_t kRecordDeviceWord2Offset = 6;
inline constexpr std::size_t kRecordPreviousModelOffset = 8;
inline constexpr std::size_t kRecordPreviousVersionOffset = 10;
inline constexpr std::size_t kRecordFixedMarkOffset = 12;
inline constexpr std::size_t kRecordNewModelOffset = 14;
inline constexpr std::size_t kRecordNewVersionOffset = 16;
inline constexpr std::size_t kRecordFinishedMarkOffset = 18;
inline constexpr std::size_t kRecordPreviousTextOffset = 20;
inline constexpr std::size_t kRecordNewTextOffset = 28;
inline constexpr std::size_t kRecordVersionTextSize = 8;
inline constexpr std::size_t kRecordYearOffset = 36;
inline constexpr std::size_t kRecordMonthOffset = 37;
inline constexpr std::size_t kRecordDayOffset = 38;
inline constexpr std::size_t kRecordEraseTimeOffset = 39;
inline constexpr std::size_t kRecordFinishTimeOffset = 42;
inline constexpr std::size_t kRecordStatusOffset = 45;

inline constexpr std::uint16_t kRecordTag = 0x2327;
inline constexpr std::uint16_t kRecordNoEdition = 0xFFFF;
inline constexpr std::uint16_t kRecordFixedMark = 0xFFFF;
inline constexpr std::uint16_t kRecordFinishedMark = 0xFFFF;
inline constexpr int kRecordYearBase = 2000;
inline constexpr std::uint8_t kRecordTimeUnset = 0xFF;

inline constexpr std::uint8_t kRecordStatusInProgress = 0xFF;
inline constexpr std::uint8_t kRecordStatusSuccess = 1;
inline constexpr std::uint8_t kRecordStatusFailure = 0;

// What a loader reports as the "previous" firmware: it has no model name of
// its own that the codes could be parsed from.
inline constexpr std::uint16_t kLoader6800ModelCode = 0x68FF;
inline constexpr std::uint16_t kLoader3400ModelCode = 0x34FF;
inline constexpr std::string_view kLoaderVersionText = "LOADER";

// Type codes whose controllers are sent the record.
constexpr bool IsRecordWritingType(std::int32_t code) {
    switch (code) {
        case 3: case 6: case 7: case 8: case 20: case 21: return true;
        default: return false;
    }
}

// Type codes for which the record is rebuilt at the start of every step.
constexpr bool IsRecordBuildingType(std::int32_t code) {
    return code == 3 || code == 6 || code == 7 || code == 8 || (code >= 10 && code <= 21);
}

struct RecordTime {
    std::uint8_t hour = kRecordTimeUnset;
    std::uint8_t minute = kRecordTimeUnset;
    std::uint8_t second = kRecordTimeUnset;

    friend bool operator==(const RecordTime&, const RecordTime&) = default;
};

struct UpdateRecord {
    std::uint16_t editionIndex = kRecordNoEdition;
    std::uint16_t deviceWord2 = 0;
    std::uint16_t previousModelCode = 0;
    std::uint16_t previousVersionCode = 0;
    std::uint16_t newModelCode = 0;
    std::uint16_t newVersionCode = 0;
    bool finished = false;               // offset 18: 0xFFFF when set
    std::string previousVersionText;     // at most 7 characters are kept
    std::string newVersionText;
    std::uint8_t year = 0;               // year - 2000, modulo 256
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    RecordTime eraseStart;
    RecordTime finish;
    std::uint8_t status = kRecordStatusInProgress;

    friend bool operator==(const UpdateRecord&, const UpdateRecord&) = default;
};

using UpdateRecordBytes = std::array<std::uint8_t, kUpdateRecordSize>;

UpdateRecordBytes EncodeUpdateRecord(const UpdateRecord& record);

// Reads the fields back; the reserved bytes, the tag and the fixed mark are
// not part of the value. nullopt when the tag or the fixed mark is wrong.
std::optional<UpdateRecord> DecodeUpdateRecord(std::span<const std::uint8_t, kUpdateRecordSize> bytes);

// The edition index field for a customer banner index (-1: none).
std::uint16_t EditionIndexField(int bannerCustomerIndex);

RecordTime RecordTimeOf(const platform::LocalTime& time);

// The record as the step dispatcher rebuilds it: previous codes and text
// from the controller as identified now (the fixed loader values for the
// loader type codes of the 6800 and 3400 families), the date of `now`, both
// times unset, status "in progress".
UpdateRecord BuildUpdateRecord(std::int32_t typeCode, std::string_view modelName, std::string_view firmwareVersion,
                               int bannerCustomerIndex, std::uint16_t deviceWord2,
                               const platform::LocalTime& now);

// The erase step stamps its start time.
void MarkEraseStart(UpdateRecord& record, const platform::LocalTime& now);

// The final step: finish time, the new codes and text of the controller as
// it is now, and the finished mark. The status is set by the caller (only
// the record-writing types send it).
void MarkFinished(UpdateRecord& record, std::int32_t typeCode, std::string_view modelName,
                  std::string_view firmwareVersion, const platform::LocalTime& now);

}  // namespace overta::workflow
