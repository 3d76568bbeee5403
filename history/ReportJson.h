// The JSON that `ovhistory` prints and the line page answers with: one code
// for both, so a line's own system reads the tool's output and the page's
// with the same parser. Records and the one way a JSON text is written are
// RunRecordJson's; this adds the stats rows.
#pragma once

#include "history/GroupedStats.h"
#include "history/RunRecordJson.h"
#include "history/RunStats.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace overta::history {

// `stats --json`: one object per row, durations in ms (null when no run of
// the group ended); a key the rows are not grouped by is null.
nlohmann::ordered_json StatsJson(const std::vector<StatsRow>& rows, StatsGrouping by = {});

}  // namespace overta::history
