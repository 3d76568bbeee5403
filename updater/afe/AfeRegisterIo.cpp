/*
 * Sends the byte images from AfeRegisterBlocks to the Rx chips over the bridge, and reads raw
 * channel values back. Each function walks chips 0..RxChips()−1 in order, using chip c's channel
 * range from block.rxRanges. Where a bridge call's result is checked, a return of zero counts as a
 * failed transfer.
 */
#include "updater/afe/AfeRegisterIo.h"

#include <algorithm>
#include <vector>

#include "platform/LittleEndian.h"

namespace overta {

bool WriteChannelWindows(device::HidBridge& bridge, device::HidHandle handle, const AfeParameterBlock& block,
                         const ChipBytes& gainCodes, bool firstFlag, bool endFlag, std::uint8_t windowByte,
                         const ChipBytes& compensatedGains) {
    for (std::size_t c = 0; c < block.RxChips(); ++c) {
        const auto window = ChannelWindowBytes(block.rxRanges[c], firstFlag, endFlag, windowByte,
                                               compensatedGains[c], gainCodes[c]);
        if (!window) return false;
        if (bridge.KV8350WriteRegister(handle, static_cast<std::uint8_t>(c), kAfeRegWindow, kAfeWindowSize,
                                       window->data()) == 0)
            return false;
    }
    return true;
}

bool ReadChannelRawData(device::HidBridge& bridge, device::HidHandle handle, const AfeParameterBlock& block,
                        std::span<std::int16_t> dest, std::size_t capacityBytes, int mode) {
    if (mode != 0) return false;
    const std::size_t capacity = std::min(capacityBytes, dest.size() * 2);
    std::size_t done = 0;
    for (std::size_t c = 0; c < block.RxChips(); ++c) {
        const ChannelRange range = block.rxRanges[c];
        if (range.last < range.first) return false;
        // Example: two chips at 0..43 need 44 channels, 88 bytes each. With a capacity of 170
        // bytes, chip 0 is read and the call then fails before chip 1, leaving chip 0's values in
        // dest.
        const std::size_t n = std::size_t{range.last} - range.first + 1;
        if (2 * done + 2 * n > capacity) return false;
        std::vector<std::uint8_t> bytes(2 * n, 0);
        // A chip's channels lie at consecutive 2-byte registers starting at
        // AfeChannelRegister(first), so a range that starts at channel 2 is read from address 20.
        if (bridge.KV8350ReadRegister(handle, static_cast<std::uint8_t>(c), AfeChannelRegister(range.first),
                                      static_cast<std::uint16_t>(bytes.size()), bytes.data()) == 0)
            std::fill(bytes.begin(), bytes.end(), 0);
        for (std::size_t i = 0; i < n; ++i) dest[done + i] = platform::GetS16(bytes, 2 * i);
        done += n;
    }
    return true;
}

bool WriteExcitationWaveform(device::HidBridge& bridge, device::HidHandle handle, std::uint8_t chip,
                             const ExcitationSetting& setting) {
    const auto samples = ExcitationSamples(setting);
    if (!samples) return false;
    // The sample count is at most 128 here, so the 16-bit length cast cannot truncate.
    bridge.KV8350WriteRegister(handle, chip, kAfeRegWaveform, static_cast<std::uint16_t>(samples->size()),
                               samples->data());
    return true;
}

}  // namespace overta
