// The WHERE clause of a RunFilter, shared by both stores; only the form of a
// parameter placeholder differs ("?" for SQLite, "$n" for PostgreSQL). Values
// always travel as parameters, never inside the SQL text.
#pragma once

#include "history/HistoryStore.h"

#include <optional>
#include <string>
#include <vector>

namespace overta::history {

enum class Placeholders { Question, Numbered };

struct SqlWhere {
    std::string clause;  // "" or " WHERE ..."
    std::vector<std::string> parameters;
};

SqlWhere BuildWhere(const RunFilter& filter, Placeholders style);

// The run ids that start with a prefix are those in [low, high): the prefix
// in lower case (as ids are stored) and the same with its last character one
// higher. A range on the key, so a store finds the run through its index
// instead of matching a pattern against every row; the key must compare
// byte by byte (SQLite's default, "C" on the server).
struct RunIdRange {
    std::string low;
    std::string high;
};
// Nothing when `prefix` is not 4 to 36 characters of a UUID.
std::optional<RunIdRange> RunIdPrefixRange(const std::string& prefix);

}  // namespace overta::history
