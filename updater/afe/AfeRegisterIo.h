// Register access to the front-end chips through the device library: the
// channel windows, the raw channel values and the excitation waveform. The
// handle is the caller's open controller handle; the bytes come from
// AfeRegisterBlocks.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "device/HidBridge.h"
#include "parameters/AfeParameterBlock.h"
#include "updater/afe/AfeRegisterBlocks.h"
#include "updater/afe/AfeWorkingTables.h"

namespace overta {

// Writes the 4-byte window of every Rx chip in order (register 5 of chip c):
// its channel range, compensatedGains[c] | windowByte and gainCodes[c].
// Stops and fails at the first chip whose first channel lies beyond its end
// or whose write fails; the chips before it keep their new windows.
bool WriteChannelWindows(device::HidBridge& bridge, device::HidHandle handle, const AfeParameterBlock& block,
                         const ChipBytes& gainCodes, bool firstFlag, bool endFlag, std::uint8_t windowByte,
                         const ChipBytes& compensatedGains);

// Reads the raw value of every channel of every Rx chip into `dest`, in
// channel order across the chips, chip 0 first. Fails at once for a mode
// other than 0, and before reading a chip whose channels would not fit
// `capacityBytes` (nor `dest`) or whose range runs backwards (last < first).
// A chip whose read fails reads 0 on all its channels rather than keeping
// values from an earlier scan; the read's result does not fail the call.
bool ReadChannelRawData(device::HidBridge& bridge, device::HidHandle handle, const AfeParameterBlock& block,
                        std::span<std::int16_t> dest, std::size_t capacityBytes, int mode);

// Writes the waveform's samples to register 128 of `chip`. False, with
// nothing written, for a waveform longer than the chips' 128 samples;
// otherwise true whatever the write returned.
bool WriteExcitationWaveform(device::HidBridge& bridge, device::HidHandle handle, std::uint8_t chip,
                             const ExcitationSetting& setting);

}  // namespace overta
