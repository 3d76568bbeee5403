/*
 * Turns the bytes read back from the table section into the dump file's text, or into one of two
 * error lines.
 */
#include "suite/UniformityDumpText.h"

#include <cstdio>

#include "shared/TextFormat.h"
#include "suite/UniformityTableLayout.h"

namespace overta::suite {

// A negative result, or any count other than image.size(), gives the size error, so
// DecodeStoredTable only ever sees a complete read.
std::string UniformityDumpText(std::span<const std::uint8_t> image, int bytesRead, bool largeLayout) {
    if (bytesRead < 0 || static_cast<std::size_t>(bytesRead) != image.size())
        return Format("Read Uniformity Table Error(size=%d).\n", bytesRead);
    const auto table = DecodeStoredTable(image, largeLayout);
    if (!table) return "Table is Invalid!!\n";
    std::string text = "Table is Valid.\n";
    text += Format("Uniformity Threshold=%d\n", table->threshold);
    // All 20 frequencies are listed, including those with no points, which show ValidCount=0 and
    // only the header line.
    for (std::size_t f = 0; f < kUniformityFrequencies; ++f) {
        const auto& points = table->points[f];
        text += Format("\nFreqIndex=%d\tValidCount=%d\n", static_cast<int>(f), static_cast<int>(points.size()));
        text += "\tIndex\tRxCh\tTxCh\tOffset\n";
        for (std::size_t k = 0; k < points.size(); ++k)
            text += Format("\t[%02d]\t%d\t%d\t%d\n", static_cast<int>(k), points[k].rxColumn, points[k].txRow,
                           points[k].offset);
    }
    return text;
}

}  // namespace overta::suite
