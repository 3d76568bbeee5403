// The run record as JSON: the one encoding used by FW_UpdateResult.json, the
// stores' record column and `ovhistory show/export --json`. Field names are
// listed in the README. Reading is strict about types and lenient about
// missing fields (a record written by an older version reads with defaults).
#pragma once

#include "history/RunRecord.h"

#include <nlohmann/json.hpp>

#include <string>

namespace overta::history {

nlohmann::ordered_json ToJson(const RunRecord& record);
// False (and `error` says why) when the JSON is not a run record.
bool FromJson(const nlohmann::ordered_json& json, RunRecord& record, std::string* error = nullptr);

// The text of `json`, indented by `indent` blanks (-1: one line); a text
// that is not valid UTF-8 has its bad bytes replaced, never an exception.
std::string JsonText(const nlohmann::ordered_json& json, int indent);
std::string RecordText(const RunRecord& record);  // compact, one line
// `text` as valid UTF-8, by the rule the JSON texts follow: a byte that is
// not part of a valid sequence becomes U+FFFD. A unit label typed in a
// single-byte code page is kept readable instead of refused by a server.
std::string ValidUtf8(const std::string& text);
bool RecordFromText(const std::string& text, RunRecord& record, std::string* error = nullptr);

}  // namespace overta::history
