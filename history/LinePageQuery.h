// The query of a line-page view (/api/runs, /api/stats,
// /api/failing-steps): the same filters as `ovhistory`'s commands, read from
// the URL's parameters. Pure: parameters in, a filter or the reason it was
// refused out. A refused query is the caller's 400, so every parameter is
// checked: an unknown name, a repeated one or a value out of its form is
// refused rather than ignored (a misspelt filter would otherwise show every
// run as if it had selected them).
#pragma once

#include "history/GroupedStats.h"
#include "history/HistoryStore.h"

#include <string>
#include <utility>
#include <vector>

namespace overta::history {

enum class PageView { Runs, Stats, FailingSteps };

struct PageQuery {
    static constexpr int kDefaultLimit = 50;
    static constexpr int kMostLimit = 500;

    RunFilter filter;
    int limit = kDefaultLimit;  // Runs: how many of the newest runs
    StatsGrouping by;           // Stats: the keys the rows are grouped by
};

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Filters (every view): station, unit, firmware (any text; empty: all),
// verdict (pass, fail, halted, interrupted, started), day (YYYY-MM-DD, one
// UTC day) or from/to (as `ovhistory --from/--to`: YYYY-MM-DD or
// YYYY-MM-DDTHH:MM[:SS], UTC, `to` exclusive). Runs also takes limit
// (1..500), Stats takes by ("day,station,firmware" or fewer). Empty when
// the query was read into `out`, else why it was refused.
std::string ParsePageQuery(const QueryParameters& parameters, PageView view, PageQuery& out);

}  // namespace overta::history
