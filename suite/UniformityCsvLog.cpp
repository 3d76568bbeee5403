/*
 * Builds the text of the creation log in memory. CUniformityTable::CreateTable calls the appenders
 * in the order the header lists, and the finished Text() is written to the file in one piece. Each
 * appender only adds to text_, so the order of the calls alone decides the layout.
 * UniformityLogPath and FrequencyHz are free helpers for the file name and for each frequency's
 * heading.
 */
#include "suite/UniformityCsvLog.h"

#include "shared/TextFormat.h"

namespace overta::suite {

namespace {
constexpr std::uint32_t kBaseClockKHz = 72000;
constexpr int kClockCodeBias = 4;
constexpr std::uint8_t kMultiplierMask = 0x07;
constexpr std::uint8_t kSampleCountMask = 0x7F;
}  // namespace

// Every field except the year is zero-padded to two digits, so month 3 gives "03".
std::string UniformityLogPath(const std::string& folder, const platform::LocalTime& at) {
    return folder + Format("UniformityTableLog-%d%02d%02d_%02d%02d%02d.csv", at.year, at.month, at.day, at.hour,
                           at.minute, at.second);
}

// clockCode 8, multiplier 3 and 10 samples: 72000 / 12 = 6000 and 30 steps, giving 6000 / 30 / 2 =
// 100.0. The first division is an integer one, so clockCode 7 gives 6545, not 6545.45.
double FrequencyHz(std::uint8_t clockCode, std::uint8_t multiplierByte, std::uint8_t sampleByte) {
    const int steps = (multiplierByte & kMultiplierMask) * (sampleByte & kSampleCountMask);
    if (steps == 0) return 0.0;
    const auto divided = kBaseClockKHz / static_cast<std::uint32_t>(clockCode + kClockCodeBias);
    return static_cast<double>(divided) / steps / 2.0;
}

void UniformityCsvLog::FrequencyLine(int frequency, double hz) {
    text_ += Format("\n\n######,FreqIndex,%d,%.3fHz\n", frequency, hz);
}

void UniformityCsvLog::ColumnLabel(int rxColumn) { text_ += Format("Rx[ %02d ],", rxColumn); }

// Both forms end with a comma, so a flagged cell differs only by its "**" prefix.
void UniformityCsvLog::Value(int value, bool flagged) { text_ += Format(flagged ? "**%d," : "%d,", value); }

void UniformityCsvLog::EndOfColumn() { text_ += "\n"; }

// The leading empty cell sits under the "Rx[ .. ]" labels, which lines the Tx labels up with the
// value columns. No line end is added; the next "\n\n" supplies it.
void UniformityCsvLog::TxLabels(int txRows) {
    text_ += ",";
    for (int t = 0; t < txRows; ++t) text_ += Format("Tx[ %02d ],", t);
}

void UniformityCsvLog::PointLimitReached() { text_ += "Create Uniformity Table fail!!(Point is too much),"; }

void UniformityCsvLog::Summary(int kernelVersion, int threshold) {
    text_ += "\n\n";
    text_ += Format("FW KernelVer,%d\n", kernelVersion);
    text_ += Format("Threshold,%d\n", threshold);
    text_ += ",,Index,RxCh,TxCh,Offset\n";
}

// The bracketed index counts from 0 within this frequency's points, not across the whole table.
void UniformityCsvLog::FrequencyPoints(int frequency, const std::vector<UniformityPoint>& points) {
    text_ += Format("FreqIndex,%d\nValidCount,%d\n", frequency, static_cast<int>(points.size()));
    for (std::size_t k = 0; k < points.size(); ++k)
        text_ += Format(",,[%02d],%d,%d,%d\n", static_cast<int>(k), points[k].rxColumn, points[k].txRow,
                        points[k].offset);
}

}  // namespace overta::suite
