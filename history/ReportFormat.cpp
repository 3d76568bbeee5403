/*
 * Turns run summaries, stats and records into printable text: CSV fields and lines, aligned tables
 * with an underlined header, short duration and start-time texts, and the rows for list, stats,
 * export and show. Cells are plain strings, so the same rows feed both the table and the CSV
 * writers.
 */
#include "history/ReportFormat.h"

#include "shared/TextFormat.h"

#include <algorithm>
#include <string_view>

namespace overta::history {

namespace {

// A number ("-12", "+3.5") or a lone "-" (no value) is a plain cell.
bool PlainNumber(const std::string& field) {
    // The caller passes a non-empty field, so field[0] is present. A sign is skipped: "-12" goes
    // on to the digit loop, while "-" and "+" reach the next check.
    std::size_t i = field[0] == '-' || field[0] == '+' ? 1 : 0;
    // A lone "-" is plain; a lone "+" is not, and CsvField marks it.
    if (i == field.size()) return field == "-";
    bool digits = false, point = false;
    for (; i < field.size(); ++i) {
        if (field[i] >= '0' && field[i] <= '9') {
            digits = true;
        } else if (field[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Needs at least one digit: "." and "-." are not numbers, and "1.2.3" fails at its second
    // point.
    return digits;
}

}  // namespace

// "=SUM(A1)" and "@x" become "'=SUM(A1)" and "'@x"; "-12" and "+3.5" pass unchanged because
// PlainNumber accepts them.
std::string CsvField(const std::string& raw) {
    // A spreadsheet runs a cell that starts with = + - @ (or a tab or carriage
    // return before one) as a formula; unit labels and barcodes come from
    // outside, so such a cell gets a leading apostrophe, which the
    // spreadsheet shows as text and does not display.
    const bool formula = !raw.empty() && std::string_view("=+-@\t\r").find(raw[0]) != std::string_view::npos &&
                         !PlainNumber(raw);
    const std::string field = formula ? "'" + raw : raw;
    // Quoted only when needed, with inner quotes doubled: a"b,c becomes "a""b,c".
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) line += ',';
        line += CsvField(fields[i]);
    }
    return line + "\n";
}

// Widths are taken over all rows, so rows may differ in length; the last cell of a row gets no
// padding, which leaves no trailing blanks. An empty rows gives an empty text.
std::string TableText(const ReportRows& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::string text;
    const auto line = [&](const std::vector<std::string>& row) {
        std::string out;
        for (std::size_t c = 0; c < row.size(); ++c) {
            out += row[c];
            if (c + 1 < row.size()) out += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        text += out + "\n";
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        line(rows[r]);
        // The dash rule under the header has the header's column count and each column's full
        // width.
        if (r == 0) {
            std::vector<std::string> rule;
            for (std::size_t c = 0; c < rows[0].size(); ++c) rule.push_back(std::string(widths[c], '-'));
            line(rule);
        }
    }
    return text;
}

// Truncates, not rounds: 12345 and 12399 ms both give "12.3".
std::string DurationText(std::int64_t ms) {
    if (ms < 0) return "-";
    // ms % 1000 / 100 keeps the tenths digit only: 12345 gives 345, then 3.
    return Format("%lld.%lld", static_cast<long long>(ms / 1000), static_cast<long long>((ms % 1000) / 100));
}

std::string StartedText(std::int64_t epochMs) {
    std::string text = TimestampText(epochMs);  // YYYY-MM-DDTHH:MM:SS.mmmZ
    // Index 10 holds the T between date and time; the first 19 characters drop the milliseconds
    // and the Z.
    text[10] = ' ';
    return text.substr(0, 19);
}

// shownVerdicts must hold at least one entry per run, as it is indexed alongside runs. Run ids are
// cut to their first 8 characters unless fullIds is set; a negative exit code shows as "-".
ReportRows ListRows(const std::vector<RunSummary>& runs, const std::vector<std::string>& shownVerdicts, bool fullIds) {
    ReportRows rows{{"started (UTC)", "run", "station", "unit", "firmware", "verdict", "retries", "duration s", "exit"}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& r = runs[i];
        rows.push_back({StartedText(r.startedAt), fullIds ? r.runId : r.runId.substr(0, 8), r.station, r.unit,
                        r.firmware, shownVerdicts[i], std::to_string(r.retries), DurationText(r.durationMs),
                        r.exitCode >= 0 ? std::to_string(r.exitCode) : "-"});
    }
    return rows;
}

// Pass rate as a percentage with one decimal; median and p95 go through DurationText.
ReportRows StatsRows(const std::vector<StatsRow>& stats) {
    ReportRows rows{{"day (UTC)", "station", "firmware", "runs", "passed", "pass rate %", "retries", "median s",
                     "p95 s"}};
    for (const auto& s : stats)
        rows.push_back({s.day, s.station, s.firmware, std::to_string(s.runs), std::to_string(s.passed),
                        Format("%.1f", 100.0 * s.PassRate()), std::to_string(s.retries), DurationText(s.medianMs),
                        DurationText(s.p95Ms)});
    return rows;
}

std::vector<std::string> ExportHeader() {
    return {"run_id",          "station",        "program_version",  "started_at",       "ended_at",
            "duration_ms",     "unit",           "barcode",          "verdict",          "exit_code",
            "retries",         "firmware",       "image_file",       "image_size",       "image_model",
            "image_version",   "image_crc",      "before_type",      "before_model",     "before_version",
            "before_crc",      "before_param_crc", "before_param_version", "after_type",  "after_model",
            "after_version",   "after_crc",      "after_param_crc",  "after_param_version", "target_set",
            "target_model",    "target_version", "target_crc",       "target_param_crc", "target_param_version",
            "steps"};
}

// Steps go into one cell as name:result:durationMs, plus :records when known, space-separated:
// "flash:ok:1500:3 verify:-:200". Values line up with ExportHeader's 36 columns.
std::vector<std::string> ExportRow(const RunRecord& r, const std::string& shownVerdict) {
    std::string steps;
    for (const auto& s : r.steps) {
        if (!steps.empty()) steps += ' ';
        steps += s.name + ":" + (s.result.empty() ? "-" : s.result) + ":" + std::to_string(s.durationMs);
        if (s.records >= 0) steps += ":" + std::to_string(s.records);
    }
    // Negative numbers mean unknown and give an empty cell.
    const auto number = [](std::int64_t v) { return v >= 0 ? std::to_string(v) : std::string(); };
    return {r.runId,
            r.station,
            r.programVersion,
            TimestampText(r.startedAt),
            r.endedAt > 0 ? TimestampText(r.endedAt) : "",
            number(r.DurationMs()),
            r.unit,
            r.barcode,
            shownVerdict,
            number(r.exitCode),
            std::to_string(r.retries),
            r.Firmware(),
            r.image.fileName,
            number(r.image.size),
            r.image.model,
            r.image.version,
            r.image.crc,
            std::to_string(r.before.typeCode),
            r.before.model,
            r.before.version,
            r.before.crc,
            r.before.parameterCrc,
            r.before.parameterVersion,
            std::to_string(r.after.typeCode),
            r.after.model,
            r.after.version,
            r.after.crc,
            r.after.parameterCrc,
            r.after.parameterVersion,
            r.target.index >= 0 ? std::to_string(r.target.index + 1) : "",
            r.target.model,
            r.target.version,
            r.target.crc,
            r.target.parameterCrc,
            r.target.parameterVersion,
            steps};
}

// Labels are padded to 18 characters so values line up; the steps table follows, then the update
// log.
std::string RecordReport(const RunRecord& r, const std::string& shownVerdict) {
    std::string text;
    const auto field = [&](const char* name, const std::string& value) { text += Format("%-18s %s\n", name, value.c_str()); };
    const auto controller = [](const ControllerSnapshot& c) {
        return Format("type %d, model %s, version %s, CRC %s, parameter CRC %s, parameter version %s", c.typeCode,
                      c.model.c_str(), c.version.c_str(), c.crc.c_str(), c.parameterCrc.c_str(),
                      c.parameterVersion.c_str());
    };
    field("run", r.runId);
    field("verdict", shownVerdict);
    field("exit code", r.exitCode >= 0 ? std::to_string(r.exitCode) : "-");
    field("station", r.station);
    field("program version", r.programVersion);
    field("unit", r.unit.empty() ? "-" : r.unit);
    field("barcode", r.barcode.empty() ? "-" : r.barcode);
    field("started (UTC)", TimestampText(r.startedAt));
    field("ended (UTC)", r.endedAt > 0 ? TimestampText(r.endedAt) : "-");
    field("duration s", DurationText(r.DurationMs()));
    field("retries", std::to_string(r.retries));
    field("controller before", controller(r.before));
    field("controller after", controller(r.after));
    field("image", r.image.fileName.empty()
                       ? std::string("-")
                       : Format("%s (%lld bytes), model %s, version %s, CRC %s", r.image.fileName.c_str(),
                                static_cast<long long>(r.image.size), r.image.model.c_str(), r.image.version.c_str(),
                                r.image.crc.c_str()));
    field("target set", r.target.index >= 0
                            ? Format("%d: model %s, version %s, CRC %s, parameter CRC %s, parameter version %s",
                                     r.target.index + 1, r.target.model.c_str(), r.target.version.c_str(),
                                     r.target.crc.c_str(), r.target.parameterCrc.c_str(),
                                     r.target.parameterVersion.c_str())
                            : std::string("-"));
    // Steps in milliseconds: most take well under a second.
    ReportRows steps{{"step", "started (UTC)", "duration ms", "result", "records"}};
    for (const auto& s : r.steps)
        steps.push_back({s.name, TimestampText(s.startedAt), s.durationMs >= 0 ? std::to_string(s.durationMs) : "-",
                         s.result.empty() ? "-" : s.result, s.records >= 0 ? std::to_string(s.records) : ""});
    text += "\n" + TableText(steps);
    text += "\nupdate log:\n";
    // Carriage returns are dropped, so a log with CRLF line ends prints with plain line feeds.
    for (char c : r.updateLog)
        if (c != '\r') text += c;
    // Ends the text with a line feed even when the log does not.
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

}  // namespace overta::history
