// The rule that spreads a block image's extension records over its four
// extension tables.
//
// Four counters (one per table) and completion marks for tables 1, 2 and 3.
// For each record that passed its checksum, in file order:
//   1. table 1 count 0 sets mark 1; table 3 count 0 sets mark 3;
//   2. table 1 takes the record while it is not full;
//   3. table 2 takes it while not full, once mark 1 is set;
//   4. table 3 takes it while not full, once marks 1 and 2 are set;
//   5. table 4 takes it while not full, once marks 1, 2 and 3 are set;
//   6. each of marks 1, 2, 3 is set when its table's counter reached its count.
// Mark 2 is only ever set in step 6, so with tables 1 and 2 both empty the
// first good record lands in no table. The writer relies on this rule too
// (it puts a filler record first in that case), so there is one copy of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace overta::image {

class ExtensionFill {
public:
    // Table counts of tables 1..4 (index 0..3).
    explicit ExtensionFill(const std::array<std::uint16_t, 4>& counts) : counts_(counts) {}

    // Applies the rule to the next good record. Calls store(table, slot) for
    // every table that takes it (table 0..3, slot = its position in the
    // table) and returns how many did (0 or 1 in practice).
    template <typename Store>
    int Place(Store&& store) {
        if (counts_[0] == 0) marks_[0] = true;
        if (counts_[2] == 0) marks_[2] = true;
        int stored = 0;
        auto take = [&](std::size_t table) {
            store(table, counters_[table]++);
            ++stored;
        };
        if (counts_[0] != 0 && counters_[0] < counts_[0]) take(0);
        if (counts_[1] != 0 && counters_[1] < counts_[1] && marks_[0]) take(1);
        if (counts_[2] != 0 && counters_[2] < counts_[2] && marks_[0] && marks_[1]) take(2);
        if (counts_[3] != 0 && counters_[3] < counts_[3] && marks_[0] && marks_[1] && marks_[2]) take(3);
        for (std::size_t t = 0; t < 3; ++t)
            if (counters_[t] >= counts_[t]) marks_[t] = true;
        return stored;
    }

    // Records stored so far in table 0..3.
    std::uint16_t Filled(std::size_t table) const { return counters_[table]; }

private:
    std::array<std::uint16_t, 4> counts_;
    std::array<std::uint16_t, 4> counters_{};
    std::array<bool, 3> marks_{};
};

}  // namespace overta::image
