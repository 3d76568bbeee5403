// Reading and writing the parameter block and the word tables through the
// device library. The handle is the caller's open controller handle.
//
// Choices made here, for a block that must never be half-trusted:
// - A section read that returns fewer bytes than asked for fails like a
//   read that returns nothing: the tail of the buffer would hold stale bytes
//   that a later write would send back to the controller.
// - On failure the page copies keep what was read (a block whose check word
//   does not match is still decoded), so a caller can show what it got.
// - A word the controller does not deliver keeps its previous value in the
//   table copy and is reported by its index; a table's check word that
//   cannot be read is no value at all (std::nullopt), never a made-up number
//   that might match. What a tool says or does about an unread word is the
//   tool's own: nothing here logs or waits for an operator.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "device/HidBridge.h"
#include "parameters/AfeParameterBlock.h"
#include "parameters/AfeSection0Block.h"
#include "parameters/ParameterTables.h"

namespace overta {

inline constexpr std::uint8_t kAfeBlockSectionNumber = 1;
inline constexpr std::uint8_t kSection0Number = 0;
// Working mode the front end must be in before a section write.
inline constexpr std::uint16_t kAfeWriteWorkingMode = 0x8001;
// Last argument of KV8350WriteSection: commit the write to the controller's memory.
inline constexpr int kAfeWriteSectionCommit = 1;

// Reads section 1 into `block` and section 0 into `section0`, then checks
// both check words (block first). True only when both reads were whole and
// both check words match.
bool ReadAfeParameterBlock(device::HidBridge& bridge, device::HidHandle handle,
                           AfeParameterBlock& block, AfeSection0Block& section0);

// Stores the recomputed check word in `block` (field and bytes), sets the
// write working mode and writes section 1. False when either call fails;
// nothing is written when the working mode cannot be set.
bool WriteAfeParameterBlock(device::HidBridge& bridge, device::HidHandle handle,
                            AfeParameterBlock& block);

// What reading a word table delivered.
struct WordTableRead {
    std::vector<int> unreadIndices;         // data words not delivered, in reading order
    std::optional<std::uint16_t> checkWord; // the word at index 255; nullopt when its read failed

    // Every data word and the check word were delivered.
    bool Whole() const { return unreadIndices.empty() && checkWord.has_value(); }
};

// Reads parameter words 64..254 into `table`, then the check word at 255.
// A failed read does not stop the others.
WordTableRead ReadParameterWordTable(device::HidBridge& bridge, device::HidHandle handle, ParameterWordTable& table);

// Reads words 0..254 of table 122 into `table`, then its word 255.
WordTableRead ReadFrequencyTable(device::HidBridge& bridge, device::HidHandle handle, FrequencyTable& table);

}  // namespace overta
