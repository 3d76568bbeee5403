#include "parameters/AfeDeviceIo.h"

#include "platform/LittleEndian.h"

namespace overta {

bool ReadAfeParameterBlock(device::HidBridge& bridge, device::HidHandle handle,
                           AfeParameterBlock& block, AfeSection0Block& section0) {
    AfeBlockBytes blockBytes = block.bytes;
    const int blockRead = bridge.KV8350ReadSection(handle, kAfeBlockSectionNumber, 0,
                                                   kAfeBlockSize, blockBytes.data());
    if (blockRead <= 0) {
        return false;
    }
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

    return AfeBlockCheckWordValid(blockBytes) && Section0CheckWordValid(section0Bytes);
}

bool WriteAfeParameterBlock(device::HidBridge& bridge, device::HidHandle handle,
                            AfeParameterBlock& block) {
    AfeBlockBytes bytes = EncodeAfeParameterBlock(block);
    block.checkWord = AfeBlockCheckWord(bytes);
    platform::PutU16(bytes, kAfeCheckWord, block.checkWord);
    block.bytes = bytes;

    if (bridge.KV8350SetWorkingMode(handle, kAfeWriteWorkingMode) == 0) {
        return false;
    }
    return bridge.KV8350WriteSection(handle, kAfeBlockSectionNumber, 0, kAfeBlockSize,
                                     block.bytes.data(), kAfeWriteSectionCommit) != 0;
}

std::optional<std::uint16_t> ReadParameterWordTable(
    device::HidBridge& bridge, device::HidHandle handle, ParameterWordTable& table,
    const std::function<void(std::string_view)>& debugLine, const std::function<void()>& pause) {
    for (int index = ParameterWordTable::kFirstIndex; index <= ParameterWordTable::kLastIndex; ++index) {
        std::uint16_t& slot = table.words[static_cast<std::size_t>(index - ParameterWordTable::kFirstIndex)];
        std::uint16_t word = slot;
        if (bridge.DevReadParameter(handle, index, &word) != 0) {
            slot = word;
        } else {
            if (debugLine) debugLine(kLoadParameterFailLine);
            if (pause) pause();
        }
    }
    std::uint16_t checkWord = 0;
    if (bridge.DevReadParameter(handle, kTableCheckIndex, &checkWord) == 0) {
        return std::nullopt;
    }
    return checkWord;
}

std::optional<std::uint16_t> ReadFrequencyTable(device::HidBridge& bridge, device::HidHandle handle,
                                                FrequencyTable& table) {
    for (int index = FrequencyTable::kFirstIndex; index <= FrequencyTable::kLastIndex; ++index) {
        std::uint16_t& slot = table.words[static_cast<std::size_t>(index - FrequencyTable::kFirstIndex)];
        std::uint16_t word = slot;
        if (bridge.DevReadTableWord(handle, kFrequencyTableNumber, index, &word) != 0) {
            slot = word;
        }
    }
    std::uint16_t checkWord = 0;
    if (bridge.DevReadTableWord(handle, kFrequencyTableNumber, kTableCheckIndex, &checkWord) == 0) {
        return std::nullopt;
    }
    return checkWord;
}

}  // namespace overta
