/*
 * Builds the parameterised WHERE clause of a run filter in either placeholder style, and turns a
 * run id prefix into a half-open key range.
 */
#include "history/RunFilterSql.h"

#include <cctype>

namespace overta::history {

SqlWhere BuildWhere(const RunFilter& filter, Placeholders style) {
    SqlWhere where;
    std::vector<std::string> terms;
    // The value is appended first so that a numbered mark takes its 1-based position: with unit
    // and station both set, unit gets $1 and station $2.
    const auto add = [&](const std::string& column, const char* op, std::string value) {
        where.parameters.push_back(std::move(value));
        const std::string mark =
            style == Placeholders::Question ? "?" : "$" + std::to_string(where.parameters.size());
        terms.push_back(column + " " + op + " " + mark);
    };
    if (!filter.unit.empty()) add("unit", "=", filter.unit);
    if (!filter.station.empty()) add("station", "=", filter.station);
    if (!filter.firmware.empty()) add("firmware", "=", filter.firmware);
    // A stored "started" row may be shown as interrupted, so both stored verdicts are fetched and
    // the shown verdict is decided after reading; unit U1 with Numbered gives " WHERE unit = $1
    // AND verdict IN ($2, $3)".
    if (filter.verdict == kVerdictInterrupted) {
        where.parameters.push_back(kVerdictInterrupted);
        where.parameters.push_back(kVerdictStarted);
        const std::size_t n = where.parameters.size();
        terms.push_back(style == Placeholders::Question
                            ? "verdict IN (?, ?)"
                            : "verdict IN ($" + std::to_string(n - 1) + ", $" + std::to_string(n) + ")");
    } else if (!filter.verdict.empty()) {
        add("verdict", "=", filter.verdict);
    }
    if (filter.from != 0) add("started_at", ">=", std::to_string(filter.from));
    // from is inclusive and to is exclusive; a value of 0 means that bound is not applied.
    if (filter.to != 0) add("started_at", "<", std::to_string(filter.to));
    for (std::size_t i = 0; i < terms.size(); ++i) where.clause += (i == 0 ? " WHERE " : " AND ") + terms[i];
    return where;
}

std::optional<RunIdRange> RunIdPrefixRange(const std::string& prefix) {
    if (prefix.size() < 4 || prefix.size() > 36) return std::nullopt;
    RunIdRange range;
    for (char c : prefix) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-') return std::nullopt;
        range.low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // '-', '0'-'9' and 'a'-'f' all have a next character, so no carry.
    range.high = range.low;
    // "AB12" gives low "ab12" and high "ab13".
    ++range.high.back();
    return range;
}

}  // namespace overta::history
