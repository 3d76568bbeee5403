// The registers of an 8350 front-end chip as the update tool uses them
// (KV8350ReadRegister / KV8350WriteRegister, byte addresses per chip):
//
//   address      width            use
//   0            16 bytes         control block, always written whole to all
//                                 chips (it covers 5..8 below as well)
//   5            u8               first channel of the chip's window | 0x40
//   6            u8               end channel of the chip's window | 0x40
//   7            u8               compensated gain | the sub-step's window byte
//   8            u8               gain code: a higher code lowers the reading
//   16 + 2·c     s16              raw value of channel c = 0..43
//                                 (address 100 is channel 42)
//   128          up to 128 bytes  excitation waveform samples
//
// Chip numbers 0..3 address one Rx chip; 255 addresses every chip at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace overta {

inline constexpr std::uint8_t kAfeAllChips = 255;

inline constexpr std::uint16_t kAfeRegControlBlock = 0;
inline constexpr std::size_t kAfeControlBlockSize = 16;
inline constexpr std::uint16_t kAfeRegWindow = 5;  // first, end, gain | window, gain code
inline constexpr std::size_t kAfeWindowSize = 4;
inline constexpr std::uint16_t kAfeRegGainCode = 8;
inline constexpr std::uint16_t kAfeRegChannels = 16;
inline constexpr std::uint16_t kAfeRegWaveform = 128;
inline constexpr std::size_t kAfeWaveformCapacity = 128;

// Channel numbers of one chip run 0..43; a window ends at channel 43 at most.
inline constexpr std::uint8_t kAfeLastChannel = 43;
inline constexpr std::uint8_t kAfeWindowEndLimit = 43;
inline constexpr std::uint8_t kAfeWindowFlag = 0x40;

// The register of channel c's raw value.
constexpr std::uint16_t AfeChannelRegister(unsigned channel) {
    return static_cast<std::uint16_t>(kAfeRegChannels + 2 * channel);
}

// The gain search reads channel 42 (address 100), the level measurement
// channel 0 (address 16): the windows their control blocks open.
inline constexpr std::uint16_t kAfeRegGainSearchReading = AfeChannelRegister(42);
inline constexpr std::uint16_t kAfeRegLevelReading = AfeChannelRegister(0);
static_assert(kAfeRegGainSearchReading == 100);

// KV8350TriggerScan's selector for the gain search and the level measurement.
inline constexpr std::uint8_t kAfeScanAll = 255;

// Working modes of the front end around calibration.
inline constexpr std::uint16_t kAfePassthroughMode = 0x8000;
inline constexpr std::uint16_t kAfeSoftRestartMode = 0x8000;

}  // namespace overta
