// Raw frames given in a text file: a simulated panel whose readings are known
// exactly, so that a uniformity table built from them has known points.
//
// Format (plain text, one frame per frequency):
//   # a comment runs to the end of its line; blank lines are skipped
//   frequency 0
//   10 10 10 10 10        <- Tx row 0: the values of Rx columns 0..R-1
//   10 25 -6 10 100       <- Tx row 1
//   frequency 2
//   ...
// A "frequency F" line (F = 0..19, each at most once) starts the frame of
// frequency F; every following line up to the next "frequency" line is one
// Tx row of whitespace-separated decimal values (-32768..32767). All rows of a
// frame have the same number of values, and a frame has at least one row.
//
// What a controller does with the values is up to its analog front end: the
// values are the raw samples of the raw-data reports (8-bit samples clamp to
// -128..127) and the samples of the Tx rows of the row reports. A frequency
// the file does not list never delivers a frame.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace overta::sim {

constexpr int kFrameFileFrequencies = 20;

using FrameRows = std::vector<std::vector<int>>;  // [Tx row][Rx column]
using FrameSet = std::map<int, FrameRows>;        // by frequency index

// Throws std::invalid_argument naming the line of the first fault.
FrameSet ParseFrameText(std::string_view text);
// Throws std::runtime_error when the file cannot be read, and
// std::invalid_argument (with the path) when it is malformed.
FrameSet ReadFrameFile(const std::string& path);

}  // namespace overta::sim
