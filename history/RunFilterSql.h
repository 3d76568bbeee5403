// The WHERE clause of a RunFilter, shared by both stores; only the form of a
// parameter placeholder differs ("?" for SQLite, "$n" for PostgreSQL). Values
// always travel as parameters, never inside the SQL text.
#pragma once

#include "history/HistoryStore.h"

#include <string>
#include <vector>

namespace overta::history {

enum class Placeholders { Question, Numbered };

struct SqlWhere {
    std::string clause;  // "" or " WHERE ..."
    std::vector<std::string> parameters;
};

SqlWhere BuildWhere(const RunFilter& filter, Placeholders style);

// A run id prefix as a LIKE pattern (its characters are checked to be those
// of a UUID, so it carries no wildcard); empty when it is not one.
std::string RunIdPattern(const std::string& prefix);

}  // namespace overta::history
