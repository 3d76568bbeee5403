// What one image read reports: success, why it failed, what it decided.
//
// Designed for two callers: the update page, which only needs the verdict,
// the texts, the layout (for its "Old FW"/"New FW" debug line) and whether
// the new-layout check word failed (its "Firmware Header Error!" box); and
// `ovimage info`, which prints every check with its values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "updater/image/ImageHeaderText.h"

namespace overta::image {

enum class ImageLayout { Old, New };

enum class ReadFailure {
    None,
    CannotOpen,
    HeaderLength,            // block header length above 54
    HeaderCheckWord,         // new-layout check word differs
    HeaderRefused,           // the caller's header check (compatibility) said no
    ExtraRecordCount,        // extra record count byte above 5
    RecordDataSize,          // S above 32
    MainRecordCapacity,      // more than 7168 main records
    ExtensionTableCapacity,  // a table count above 32
    ExtensionTableShort,     // fewer good records than a table's count
    ExtensionTableSum,
    MainRecordsShort,        // the file ends before the main record count
    ImageChecksum,
    SectionCountZero,
    SectionCountCapacity,    // more than 20 sections
    Descriptor,              // descriptor missing, wrong kind or size
    CodeRecordCapacity,      // more than 2048 code records
    CodeRecordsShort,
    SectionOffset,           // the sections start before the file does
    SectionRecordCapacity,   // a section with more than 32 records
    SectionRecordsShort,
    ContainerCheckWord,
};

// One check as made, with the values it compared.
struct CheckOutcome {
    std::string name;
    bool passed = false;
    std::string detail;
};

struct ImageReadResult {
    bool ok = false;
    ReadFailure failure = ReadFailure::None;  // the first failure
    std::string reason;                        // the first failure in words; empty when ok
    std::optional<ImageLayout> layout;         // block images: which header layout was seen
    bool headerCheckWordFailed = false;        // the page shows "Firmware Header Error!"
    std::optional<ImageTexts> texts;           // set once the read decided them
    std::vector<CheckOutcome> checks;          // every check made, in order

    // What was found in the file.
    std::size_t mainRecordsRead = 0;
    std::size_t extensionRecordsRead = 0;
    std::size_t extensionRecordsDropped = 0;  // wrong record checksum
    std::array<std::uint16_t, 4> extensionTableFilled{};
    std::size_t codeRecordsRead = 0;
    std::size_t sectionsRead = 0;
};

// How far a read goes after a failed check: the update tool stops at the
// first failure; `ovimage info` goes on wherever the file still can be read
// so that it can show every check.
enum class ReadMode { StopAtFirstFailure, Diagnose };

}  // namespace overta::image
