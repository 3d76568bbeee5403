/*
 * Prints a diagnostic report of one firmware image file. It reads the file in Diagnose mode with
 * the block or container reader, chosen by the family's format. It then dumps the raw header
 * fields and what the reader found, lists each check as ok or FAILED, prints the decoded texts and
 * gives a verdict. The header printers read the FirmwareImage buffers at fixed offsets, so they
 * still print when checks fail; they are skipped only when the file could not be opened. The
 * return value is 0 for accepted and 1 for refused.
 */
#include "apps/ovimage/ImageInfo.h"

#include <cstdio>
#include <memory>

#include "updater/image/BlockImageReader.h"
#include "updater/image/ContainerImageReader.h"
#include "updater/image/FirmwareImage.h"
#include "platform/LittleEndian.h"

namespace overta::ovimage {

using namespace overta::image;

namespace {

// Zero-padded uppercase hex with a 0x prefix, where width is the digit count: Hex(0x1A, 4) gives
// "0x001A". The 16-char buffer fits a 32-bit value at width 8.
std::string Hex(unsigned value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", width, value);
    return text;
}

// Keeps printable ASCII from 0x20 to 0x7E and writes every other byte as \xHH, so a zero byte
// inside a 4-character field shows as \x00.
std::string Printable(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        if (b >= 0x20 && b < 0x7F) {
            text.push_back(static_cast<char>(b));
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            text += esc;
        }
    }
    return text;
}

void Field(std::ostream& out, const std::string& name, const std::string& value) {
    out << "  " << name << ": " << value << "\n";
}

// Nothing is printed when the reader produced no texts. The two parameter texts are optional and
// print "(left as it was)" when absent.
void PrintTexts(std::ostream& out, const ImageReadResult& result) {
    if (!result.texts) return;
    const ImageTexts& t = *result.texts;
    out << "Texts:\n";
    Field(out, "Type", t.seriesText);
    Field(out, "Model", t.modelText);
    Field(out, "Version", t.versionText);
    Field(out, "Interface", t.interfaceText);
    Field(out, "Support Touch", t.touchText);
    Field(out, "CRC", t.crcText);
    Field(out, "Parameter CRC", t.parameterCrcText.value_or("(left as it was)"));
    Field(out, "Parameter version", t.parameterVersionText.value_or("(left as it was)"));
}

void PrintBlockHeader(std::ostream& out, const FirmwareImage& image, const ImageReadResult& result, int familyCode) {
    const auto& h = image.blockHeader;
    out << "Block header:\n";
    Field(out, "header length", std::to_string(h[kHeaderLengthAt]));
    // When the reader could not tell the layout, neither this line nor the field-by-field block
    // below is printed.
    if (result.layout) Field(out, "layout", *result.layout == ImageLayout::Old ? "old (KORU LOADER BIN)" : "new");
    // Only a new-layout header is decoded field by field; for the old or an unknown layout these
    // offsets are skipped.
    if (result.layout == ImageLayout::New) {
        Field(out, "series code", Printable(std::span(h).subspan(kSeriesCodeAt, 1)));
        Field(out, "model code", Printable(std::span(h).subspan(kModelCodeAt, kModelCodeSize)));
        Field(out, "version", Printable(std::span(h).subspan(kVersionAt, kVersionSize)));
        Field(out, "interface code", Printable(std::span(h).subspan(kInterfaceCodeAt, 1)));
        Field(out, "touch points", Printable(std::span(h).subspan(kTouchPointsAt, 1)));
        // If either byte holds kNoCustomerMark there is no customer, and both raw bytes are shown
        // escaped. Otherwise the pair is read as a little-endian 16-bit index.
        const bool noCustomer = h[kCustomerIndexAt] == kNoCustomerMark || h[kCustomerIndexAt + 1] == kNoCustomerMark;
        Field(out, "customer index",
              noCustomer ? "none (" + Printable(std::span(h).subspan(kCustomerIndexAt, 2)) + ")"
                         : std::to_string(platform::GetU16(h, kCustomerIndexAt)));
        Field(out, "header check word", Hex(platform::GetU16(h, kHeaderCheckWordAt), 4));
    }
    Field(out, "main record count", std::to_string(platform::GetU16(h, kMainRecordCountAt)));
    Field(out, "main record sum", Hex(platform::GetU32(h, kMainRecordSumAt), 8));
    Field(out, "record data size", std::to_string(platform::GetU16(h, kRecordDataSizeAt)));
    Field(out, "code length", std::to_string(platform::GetU16(h, kCodeLengthAt)));
    Field(out, "firmware CRC", Hex(platform::GetU16(h, kFirmwareCrcAt), 4));
    Field(out, "extra-record flag", std::to_string(h[kExtraRecordFlagAt]));
    // Each table has its own count and sum offsets, looked up in the kExtensionCountAt and
    // kExtensionSumAt arrays; the output numbers the tables from 1.
    for (std::size_t t = 0; t < kExtensionTableCount; ++t) {
        Field(out, "extension table " + std::to_string(t + 1),
              std::to_string(platform::GetU16(h, kExtensionCountAt[t])) + " records, sum " + Hex(platform::GetU16(h, kExtensionSumAt[t]), 4));
    }
    Field(out, "extension record count", std::to_string(platform::GetU16(h, kExtensionRecordCountAt)));
    // Extra record bytes are shown only when the flag is set and the family is
    // kExtraRecordFamilyCode. A set flag on any other family gets a note instead, because those
    // bytes were not read.
    if (h[kExtraRecordFlagAt] != 0 && familyCode == kExtraRecordFamilyCode) {
        Field(out, "extra record count", std::to_string(image.extraRecord[kExtraRecordCountAt]));
        Field(out, "extra record value", std::to_string(platform::GetU32(image.extraRecord, kExtraRecordValueAt)));
    } else if (h[kExtraRecordFlagAt] != 0) {
        Field(out, "extra record", "not read: only the 4500 family carries one");
    }
    out << "Found:\n";
    Field(out, "main records read", std::to_string(result.mainRecordsRead));
    // Dropped records are counted apart, so read plus dropped gives what the file held.
    Field(out, "extension records read", std::to_string(result.extensionRecordsRead) + " (" +
                                             std::to_string(result.extensionRecordsDropped) + " dropped for their checksum)");
    for (std::size_t t = 0; t < kExtensionTableCount; ++t)
        Field(out, "extension table " + std::to_string(t + 1) + " holds", std::to_string(result.extensionTableFilled[t]));
}

void PrintContainerHeader(std::ostream& out, const FirmwareImage& image, const ImageReadResult& result) {
    const auto& h = image.containerHeader;
    out << "Container header:\n";
    // The size word is read as signed 16-bit, so 0xFFFF prints as -1. Only
    // kContainerHeaderWithSections counts as sections programmed.
    const auto headerSize = static_cast<std::int16_t>(platform::GetU16(h, kContainerHeaderSizeAt));
    Field(out, "header size", std::to_string(headerSize) +
                                  (headerSize == kContainerHeaderWithSections ? " (sections are programmed)"
                                                                              : " (sections are not programmed)"));
    Field(out, "section data offset", std::to_string(platform::GetU32(h, kSectionDataOffsetAt)));
    Field(out, "container check word", Hex(platform::GetU16(h, kContainerCheckWordAt), 4));
    Field(out, "firmware CRC", Hex(platform::GetU16(h, kContainerFirmwareCrcAt), 4));
    const std::size_t sections = platform::GetU16(h, kSectionCountAt);
    Field(out, "section count", std::to_string(sections));
    // The loop stops at kSectionCapacity even when the count word claims more, so the reads stay
    // within the header's count and sum slots.
    for (std::size_t j = 0; j < std::min(sections, kSectionCapacity); ++j)
        Field(out, "section " + std::to_string(j),
              std::to_string(platform::GetU16(h, kSectionRecordCountAt + 2 * j)) + " records, sum " +
                  Hex(platform::GetU16(h, kSectionSumAt + 2 * j), 4));
    for (std::size_t d = 0; d < kDescriptorCount; ++d) {
        // Descriptors sit back to back, kDescriptorSize bytes each. Their count field is printed
        // as signed.
        const std::span<const std::uint8_t> desc = std::span(image.descriptors).subspan(d * kDescriptorSize, kDescriptorSize);
        Field(out, "descriptor " + std::to_string(d + 1),
              "kind " + std::to_string(platform::GetU16(desc, kDescriptorKindAt)) + ", size " +
                  std::to_string(platform::GetU16(desc, kDescriptorSizeAt)) + ", count " +
                  std::to_string(static_cast<std::int16_t>(platform::GetU16(desc, kDescriptorCountAt))) + ", position " +
                  std::to_string(platform::GetU32(desc, kDescriptorPositionAt)));
    }
    // Descriptor 2's count is the number of code records. Multiplying by 32 and keeping 16 bits
    // wraps large values: 2100 records give 67200, shown as 1664 bytes.
    const auto codeRecords = static_cast<std::int16_t>(platform::GetU16(std::span(image.descriptors).subspan(kDescriptorSize), kDescriptorCountAt));
    Field(out, "code length for the binary check",
          std::to_string(static_cast<std::uint16_t>(static_cast<std::uint16_t>(codeRecords) * 32u)) + " bytes");
    out << "Found:\n";
    Field(out, "code records read", std::to_string(result.codeRecordsRead));
    Field(out, "sections read", std::to_string(result.sectionsRead));
}

}  // namespace

int PrintImageInfo(const std::string& path, const ImageFamily& family, CustomerNames customerNames, std::ostream& out) {
    // The reader fills this image; result carries the failure kind, the checks, the texts and the
    // verdict.
    auto image = std::make_unique<FirmwareImage>();
    ImageReadResult result;
    out << "File: " << path << "\n";
    out << "Family: " << family.extension << " " << family.name << " (family code " << family.familyCode
        << ", loader type code " << family.loaderTypeCode << ")\n";
    if (family.format == ImageFormat::Block) {
        BlockReadOptions options;
        options.familyCode = family.familyCode;
        options.customerNames = customerNames;
        options.mode = ReadMode::Diagnose;
        result = ReadBlockImageFile(path, options, *image);
        // Headers print for every outcome except CannotOpen, because a partly read image still has
        // header bytes to show.
        if (result.failure != ReadFailure::CannotOpen) PrintBlockHeader(out, *image, result, family.familyCode);
    } else {
        result = ReadContainerImageFile(path, *image, ReadMode::Diagnose);
        if (result.failure != ReadFailure::CannotOpen) PrintContainerHeader(out, *image, result);
    }
    out << "Checks:\n";
    for (const CheckOutcome& check : result.checks)
        out << "  " << (check.passed ? "ok     " : "FAILED ") << check.name << ": " << check.detail << "\n";
    PrintTexts(out, result);
    // Printed in addition to the failed check in the list above, to show what the update tool
    // would display.
    if (result.headerCheckWordFailed) out << "The update tool shows \"Firmware Header Error!\"\n";
    if (result.ok) {
        out << "Verdict: accepted\n";
        return 0;
    }
    out << "Verdict: refused: " << result.reason << "\n";
    return 1;
}

}  // namespace overta::ovimage
