// The text of "UniformityTable.txt", the dump of the table stored in the
// controller, from the bytes read back and how many arrived.
//
//   read short (bytesRead != S):  "Read Uniformity Table Error(size=%d).\n"
//   not a valid table:            "Table is Invalid!!\n"
//   valid:                        "Table is Valid.\n", "Uniformity Threshold=%d\n",
//                                 then for every one of the 20 frequencies
//                                 "\nFreqIndex=%d\tValidCount=%d\n",
//                                 "\tIndex\tRxCh\tTxCh\tOffset\n" and one
//                                 "\t[%02d]\t%d\t%d\t%d\n" per point.
// A table whose length or point records reach beyond the S bytes read is
// invalid (see DecodeStoredTable); it is never read past its end.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace overta::suite {

// `image` holds the S bytes that were asked for; `bytesRead` is the reader's
// result. The layout in use is the large one when `largeLayout`.
std::string UniformityDumpText(std::span<const std::uint8_t> image, int bytesRead, bool largeLayout);

}  // namespace overta::suite
