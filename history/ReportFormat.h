// How `ovhistory` prints: aligned tables for a person at a terminal, CSV
// (RFC 4180: a field with a comma, quote or line break is quoted, quotes
// doubled; a text a spreadsheet would run as a formula starts with an
// apostrophe) and JSON for scripts. Pure text in, text out.
#pragma once

#include "history/HistoryStore.h"
#include "history/RunRecord.h"
#include "history/RunStats.h"

#include <cstdint>
#include <string>
#include <vector>

namespace overta::history {

using ReportRows = std::vector<std::vector<std::string>>;

std::string CsvField(const std::string& field);
std::string CsvLine(const std::vector<std::string>& fields);
// Columns padded to their widest cell, two blanks apart, the first row a
// header underlined with dashes.
std::string TableText(const ReportRows& rows);

// Seconds with one decimal ("12.3"), or "-" for an unknown duration.
std::string DurationText(std::int64_t ms);
// "YYYY-MM-DD HH:MM:SS" (UTC).
std::string StartedText(std::int64_t epochMs);

// Header row first. `shownVerdicts` holds the verdict to print per run.
ReportRows ListRows(const std::vector<RunSummary>& runs, const std::vector<std::string>& shownVerdicts, bool fullIds);
ReportRows StatsRows(const std::vector<StatsRow>& stats);
// One flat row per record for `export --csv`.
std::vector<std::string> ExportHeader();
std::vector<std::string> ExportRow(const RunRecord& record, const std::string& shownVerdict);
// `show`: the record for a person to read.
std::string RecordReport(const RunRecord& record, const std::string& shownVerdict);

}  // namespace overta::history
