// The text of `ovsim show`: what one controller is and holds, memory regions
// as hex dumps (16 bytes or 8 words a line, each line led by its offset).
// Flash lists only the rows that were written (unwritten flash reads 0xFF).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace overta::sim {
class SimController;
}

namespace overta::service {

// "0000: 01 02 ..." lines; offsets count from `base`.
std::string HexDump(std::span<const std::uint8_t> bytes, std::size_t base = 0);

std::string ShowController(const std::string& name, bool plugged, bool removed, bool visible,
                           sim::SimController& model);

}  // namespace overta::service
