// The CSV log of one table creation, "UniformityTableLog-%d%02d%02d_%02d%02d%02d.csv"
// in the tool's folder, as text built line by line with the log's own
// format strings, in the order table creation produces them:
//   per frequency   "\n\n######,FreqIndex,%d,%.3fHz\n"
//                   per Rx column c < R-1: "Rx[ %02d ]," then per Tx row
//                   t < T-1 "**%d," (beyond the threshold) or "%d,", then "\n"
//                   ",", then "Tx[ %02d ]," per Tx row t < T-1 (no line end)
//   point limit     "Create Uniformity Table fail!!(Point is too much),"
//   summary         "\n\n", "FW KernelVer,%d\n", "Threshold,%d\n",
//                   ",,Index,RxCh,TxCh,Offset\n", then per frequency
//                   "FreqIndex,%d\nValidCount,%d\n" and ",,[%02d],%d,%d,%d\n"
//                   per point (index, Rx column, Tx row, signed offset).
#pragma once

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "suite/UniformityTableLayout.h"

namespace overta::suite {

// The log's file name in `folder` (which ends with '/') at local time `at`.
std::string UniformityLogPath(const std::string& folder, const platform::LocalTime& at);

// (72000 / (clockCode + 4), in integers) / ((multiplier & 7) * (samples & 0x7F)) / 2.0:
// the scan frequency of a frequency record. A record whose multiplier or
// sample count is 0 has no frequency; it gives 0 rather than a division by 0.
double FrequencyHz(std::uint8_t clockCode, std::uint8_t multiplierByte, std::uint8_t sampleByte);

class UniformityCsvLog {
public:
    void FrequencyLine(int frequency, double hz);
    void ColumnLabel(int rxColumn);
    void Value(int value, bool flagged);
    void EndOfColumn();
    void TxLabels(int txRows);
    void PointLimitReached();
    void Summary(int kernelVersion, int threshold);
    void FrequencyPoints(int frequency, const std::vector<UniformityPoint>& points);

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace overta::suite
