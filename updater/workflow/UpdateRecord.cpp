/*
 * Converts UpdateRecord to and from its fixed 52-byte little-endian layout, and fills the record
 * in over a run. BuildUpdateRecord starts a fresh record with the date and the previous identity,
 * MarkEraseStart stamps the erase time, and MarkFinished adds the finish time and the new
 * identity. The status stays "in progress" until the caller sets it. Encoding starts from zeroed
 * bytes, so the reserved bytes and unused text tails are 0. Decoding accepts only bytes that carry
 * both the tag and the fixed mark.
 */
#include "updater/workflow/UpdateRecord.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "updater/app/ControllerCodes.h"

namespace overta::workflow {

namespace {

void PutText(std::span<std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    // At most 7 bytes are kept, so the 8-byte field always ends in NUL: "1.23.4567" is stored as
    // "1.23.45".
    const std::size_t kept = std::min(text.size(), kRecordVersionTextSize - 1);
    for (std::size_t i = 0; i < kept; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
    }
    // The rest of the field, the terminating NUL included, stays 0.
}

std::string GetText(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::string text;
    // Reading stops at the first NUL or after all 8 bytes, so a field with no terminator still
    // yields at most 8 characters.
    for (std::size_t i = 0; i < kRecordVersionTextSize && bytes[offset + i] != 0; ++i) {
        text.push_back(static_cast<char>(bytes[offset + i]));
    }
    return text;
}

void PutTime(std::span<std::uint8_t> bytes, std::size_t offset, const RecordTime& time) {
    bytes[offset] = time.hour;
    bytes[offset + 1] = time.minute;
    bytes[offset + 2] = time.second;
}

RecordTime GetTime(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return RecordTime{bytes[offset], bytes[offset + 1], bytes[offset + 2]};
}

bool IsLoader6800Type(std::int32_t code) {
    return code == 3 || code == 14 || code == 16 || code == 19 || code == 21;
}

bool IsLoader3400Type(std::int32_t code) {
    return code == 7 || code == 15;
}

}  // namespace

UpdateRecordBytes EncodeUpdateRecord(const UpdateRecord& record) {
    // The array is value-initialized, so bytes 0..1, bytes 46..51 and any text tail stay 0 without
    // explicit writes.
    UpdateRecordBytes bytes{};
    platform::PutU16(bytes, kRecordTagOffset, kRecordTag);
    platform::PutU16(bytes, kRecordEditionOffset, record.editionIndex);
    platform::PutU16(bytes, kRecordDeviceWord2Offset, record.deviceWord2);
    platform::PutU16(bytes, kRecordPreviousModelOffset, record.previousModelCode);
    platform::PutU16(bytes, kRecordPreviousVersionOffset, record.previousVersionCode);
    platform::PutU16(bytes, kRecordFixedMarkOffset, kRecordFixedMark);
    platform::PutU16(bytes, kRecordNewModelOffset, record.newModelCode);
    platform::PutU16(bytes, kRecordNewVersionOffset, record.newVersionCode);
    // Only the finished flag maps to the mark; the unfinished state writes 0.
    platform::PutU16(bytes, kRecordFinishedMarkOffset, record.finished ? kRecordFinishedMark : 0);
    PutText(bytes, kRecordPreviousTextOffset, record.previousVersionText);
    PutText(bytes, kRecordNewTextOffset, record.newVersionText);
    bytes[kRecordYearOffset] = record.year;
    bytes[kRecordMonthOffset] = record.month;
    bytes[kRecordDayOffset] = record.day;
    PutTime(bytes, kRecordEraseTimeOffset, record.eraseStart);
    PutTime(bytes, kRecordFinishTimeOffset, record.finish);
    bytes[kRecordStatusOffset] = record.status;
    return bytes;
}

std::optional<UpdateRecord> DecodeUpdateRecord(std::span<const std::uint8_t, kUpdateRecordSize> bytes) {
    // A record lacking either the tag or the fixed mark is treated as absent rather than read
    // field by field.
    if (platform::GetU16(bytes, kRecordTagOffset) != kRecordTag || platform::GetU16(bytes, kRecordFixedMarkOffset) != kRecordFixedMark) {
        return std::nullopt;
    }
    UpdateRecord record;
    record.editionIndex = platform::GetU16(bytes, kRecordEditionOffset);
    record.deviceWord2 = platform::GetU16(bytes, kRecordDeviceWord2Offset);
    record.previousModelCode = platform::GetU16(bytes, kRecordPreviousModelOffset);
    record.previousVersionCode = platform::GetU16(bytes, kRecordPreviousVersionOffset);
    record.newModelCode = platform::GetU16(bytes, kRecordNewModelOffset);
    record.newVersionCode = platform::GetU16(bytes, kRecordNewVersionOffset);
    // Any value other than exactly 0xFFFF reads as not finished, so a partly set word does not
    // count.
    record.finished = platform::GetU16(bytes, kRecordFinishedMarkOffset) == kRecordFinishedMark;
    record.previousVersionText = GetText(bytes, kRecordPreviousTextOffset);
    record.newVersionText = GetText(bytes, kRecordNewTextOffset);
    record.year = bytes[kRecordYearOffset];
    record.month = bytes[kRecordMonthOffset];
    record.day = bytes[kRecordDayOffset];
    record.eraseStart = GetTime(bytes, kRecordEraseTimeOffset);
    record.finish = GetTime(bytes, kRecordFinishTimeOffset);
    record.status = bytes[kRecordStatusOffset];
    return record;
}

std::uint16_t EditionIndexField(int bannerCustomerIndex) {
    // Any negative index, not only -1, becomes 0xFFFF; index 5 stays 5.
    return bannerCustomerIndex < 0 ? kRecordNoEdition : static_cast<std::uint16_t>(bannerCustomerIndex);
}

RecordTime RecordTimeOf(const platform::LocalTime& time) {
    return RecordTime{static_cast<std::uint8_t>(time.hour), static_cast<std::uint8_t>(time.minute),
                      static_cast<std::uint8_t>(time.second)};
}

UpdateRecord BuildUpdateRecord(std::int32_t typeCode, std::string_view modelName, std::string_view firmwareVersion,
                               int bannerCustomerIndex, std::uint16_t deviceWord2,
                               const platform::LocalTime& now) {
    UpdateRecord record;
    record.editionIndex = EditionIndexField(bannerCustomerIndex);
    record.deviceWord2 = deviceWord2;
    if (IsLoader6800Type(typeCode) || IsLoader3400Type(typeCode)) {
        // Loader types get fixed codes and the text "LOADER" because there is no model name to
        // parse; their version code is 0.
        record.previousModelCode = IsLoader6800Type(typeCode) ? kLoader6800ModelCode : kLoader3400ModelCode;
        record.previousVersionCode = 0;
        record.previousVersionText = std::string(kLoaderVersionText);
    } else {
        // ParseControllerCodes fills the three previous fields in place; the model code enters it
        // as 0 from the fresh record.
        ParseControllerCodes(typeCode, modelName, firmwareVersion, record.previousModelCode,
                             record.previousVersionCode, record.previousVersionText);
    }
    // Example: year 2024 stores 24; the uint8 cast wraps larger differences modulo 256.
    record.year = static_cast<std::uint8_t>(now.year - kRecordYearBase);
    record.month = static_cast<std::uint8_t>(now.month);
    record.day = static_cast<std::uint8_t>(now.day);
    // Both times keep their 0xFF defaults here, so a rebuilt record drops any earlier erase or
    // finish stamp.
    record.status = kRecordStatusInProgress;
    return record;
}

void MarkEraseStart(UpdateRecord& record, const platform::LocalTime& now) {
    record.eraseStart = RecordTimeOf(now);
}

void MarkFinished(UpdateRecord& record, std::int32_t typeCode, std::string_view modelName,
                  std::string_view firmwareVersion, const platform::LocalTime& now) {
    record.finish = RecordTimeOf(now);
    // The new identity is parsed from the controller as it is at the end, so it can differ from
    // the previous identity parsed when the record was built.
    ParseControllerCodes(typeCode, modelName, firmwareVersion, record.newModelCode, record.newVersionCode,
                         record.newVersionText);
    record.finished = true;
}

}  // namespace overta::workflow
