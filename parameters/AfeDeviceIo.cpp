/*
 * Moves the parameter block, section 0 and the word tables between the controller and their
 * in-memory copies through HidBridge calls. Section reads decode into the caller's copies before
 * the read length and check words are judged. The block write recomputes the check word, switches
 * the working mode, then writes section 1. Both table reads share one loop that records
 * undelivered indices and reads the check word last.
 */
#include "parameters/AfeDeviceIo.h"

#include "platform/LittleEndian.h"

namespace overta {

bool ReadAfeParameterBlock(device::HidBridge& bridge, device::HidHandle handle,
                           AfeParameterBlock& block, AfeSection0Block& section0) {
    // The read starts from the caller's current bytes, so after a short reply the tail holds the
    // previous copy, not zeros.
    AfeBlockBytes blockBytes = block.bytes;
    const int blockRead = bridge.KV8350ReadSection(handle, kAfeBlockSectionNumber, 0,
                                                   kAfeBlockSize, blockBytes.data());
    if (blockRead <= 0) {
        return false;
    }
    // Example: a 2000-byte reply is decoded into block and then fails the whole-read test, since
    // 2000 < 2048.
    block = DecodeAfeParameterBlock(blockBytes);
    if (static_cast<std::size_t>(blockRead) < kAfeBlockSize) {
        return false;
    }

    Section0Bytes section0Bytes = section0.bytes;
    const int section0Read = bridge.KV8350ReadSection(handle, kSection0Number, 0, kSection0Size,
                                                      section0Bytes.data());
    if (section0Read <= 0) {
        return false;
    }
    section0 = DecodeAfeSection0Block(section0Bytes);
    if (static_cast<std::size_t>(section0Read) < kSection0Size) {
        return false;
    }

    // && skips the section 0 check when the block's check word fails; the result is false either
    // way.
    return AfeBlockCheckWordValid(blockBytes) && Section0CheckWordValid(section0Bytes);
}

bool WriteAfeParameterBlock(device::HidBridge& bridge, device::HidHandle handle,
                            AfeParameterBlock& block) {
    AfeBlockBytes bytes = EncodeAfeParameterBlock(block);
    // The check word is computed over the encoded bytes, after every field has been written, and
    // is stored in both the field and the bytes so that block matches exactly what is sent.
    block.checkWord = AfeBlockCheckWord(bytes);
    platform::PutU16(bytes, kAfeCheckWord, block.checkWord);
    block.bytes = bytes;

    if (bridge.KV8350SetWorkingMode(handle, kAfeWriteWorkingMode) == 0) {
        return false;
    }
    return bridge.KV8350WriteSection(handle, kAfeBlockSectionNumber, 0, kAfeBlockSize,
                                     block.bytes.data(), kAfeWriteSectionCommit) != 0;
}

namespace {

// Reads the table's data words in index order and then its check word
// through `readWord(index, &word)` (nonzero: delivered).
template <typename Table, typename ReadWord>
WordTableRead ReadWordTable(Table& table, ReadWord readWord) {
    WordTableRead result;
    for (int index = Table::kFirstIndex; index <= Table::kLastIndex; ++index) {
        // Indices start at kFirstIndex, so the slot is index - kFirstIndex; parameter word 64, for
        // example, lands in words[0].
        std::uint16_t& slot = table.words[static_cast<std::size_t>(index - Table::kFirstIndex)];
        // word starts as the slot's old value, and the slot is overwritten only when the read
        // succeeds, so an undelivered word keeps its previous value.
        std::uint16_t word = slot;
        if (readWord(index, &word) != 0) {
            slot = word;
        } else {
            result.unreadIndices.push_back(index);
        }
    }
    std::uint16_t checkWord = 0;
    if (readWord(kTableCheckIndex, &checkWord) != 0) result.checkWord = checkWord;
    return result;
}

}  // namespace

WordTableRead ReadParameterWordTable(device::HidBridge& bridge, device::HidHandle handle, ParameterWordTable& table) {
    return ReadWordTable(table, [&](int index, std::uint16_t* word) {
        return bridge.DevReadParameter(handle, index, word);
    });
}

WordTableRead ReadFrequencyTable(device::HidBridge& bridge, device::HidHandle handle, FrequencyTable& table) {
    return ReadWordTable(table, [&](int index, std::uint16_t* word) {
        return bridge.DevReadTableWord(handle, kFrequencyTableNumber, index, word);
    });
}

}  // namespace overta
