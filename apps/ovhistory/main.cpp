// ovhistory: the line's record of every update run.
//
//   ovhistory list   [--history WHERE | --local] [filters] [--csv|--json|--table] [--full-ids]
//   ovhistory show   [--history WHERE | --local] RUN [--json]
//   ovhistory export [--history WHERE | --local] (--csv|--json) [filters]
//   ovhistory stats  [--history WHERE | --local] [filters] [--csv|--json|--table]
//   ovhistory sync [--to URL]
//   ovhistory serve  [--history WHERE | --local] [--listen HOST:PORT]
//
// --history and --local may stand before or after the command. WHERE is
// sqlite:/path or a postgresql:// URL; without it the history is the one
// OVERTA_HISTORY names (the server when it names one), else the station's
// own file; --local always reads the station's file. The reading commands
// open the history read-only. A password is best kept out of the command
// line (every user sees it in the process list): the server's client takes
// it from ~/.pgpass (or PGPASSFILE), PGPASSWORD or OVERTA_HISTORY. Filters:
// --unit, --station, --verdict, --firmware, --from, --to (dates or times in
// UTC, --to exclusive). Lists and stats are tables on a terminal and CSV
// otherwise. `serve` is the line's page (LinePageServer) on 127.0.0.1:8350
// unless --listen says otherwise, until SIGINT or SIGTERM. Exit codes: 0
// done, 1 the history could not be read, the run was not found, the page
// could not listen or the build lacks what the command needs, 2 a wrong
// command line.
//
// The Windows build reads the station's file only: `sync`, `serve` and a
// postgresql:// history say why not there, and where they are done instead
// (LineCommands.h). Its output is the same bytes as on Linux, so a report
// or an export reads the same whichever system printed it.
#include "apps/ovhistory/LineCommands.h"
#include "history/HistoryLocation.h"
#include "history/ReportFormat.h"
#include "history/ReportJson.h"
#include "history/RunOwner.h"
#include "history/RunRecordJson.h"
#include "history/RunStats.h"
#include "history/SqliteHistory.h"
#include "history/StationHistory.h"
#include "platform/Terminal.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

using namespace overta::history;
using namespace overta::ovhistory;

struct Options {
    std::string where;
    bool local = false;
    RunFilter filter;
    std::string from, to;
    bool csv = false, json = false, table = false, fullIds = false;
    std::string run;
    std::string syncTo;
    std::string listen = kDefaultListen;
};

void AddFilters(CLI::App* command, Options& o) {
    command->add_option("--unit", o.filter.unit, "only this unit");
    command->add_option("--station", o.filter.station, "only this station");
    command->add_option("--verdict", o.filter.verdict, "pass, fail, halted, interrupted or started");
    command->add_option("--firmware", o.filter.firmware, "only runs about this firmware version");
    command->add_option("--from", o.from, "runs started at or after (YYYY-MM-DD[THH:MM[:SS]], UTC)");
    command->add_option("--to", o.to, "runs started before (same form)");
}

void AddFormats(CLI::App* command, Options& o, bool withTable) {
    command->add_flag("--csv", o.csv, "CSV");
    command->add_flag("--json", o.json, "JSON");
    if (withTable) command->add_flag("--table", o.table, "an aligned table");
}

// The history a reading command works on: a station file or a server.
struct StoreChoice {
    std::string sqlitePath;
    std::string serverUrl;
};

StoreChoice ChooseStore(const Options& o) {
    const HistoryLocation env = HistoryLocationFromEnvironment();
    if (o.local || (o.where.empty() && env.serverUrl.empty())) {
        if (!env.error.empty() && !o.local) throw HistoryError(env.error);
        if (env.sqlitePath.empty()) throw HistoryError("no station history: neither XDG_STATE_HOME nor HOME is set");
        return {env.sqlitePath, ""};
    }
    const std::string where = o.where.empty() ? env.serverUrl : o.where;
    if (IsServerUrl(where)) return {"", where};
    if (where.rfind("sqlite:", 0) == 0 && where.size() > 7) return {where.substr(7), ""};
    throw HistoryError("--history takes sqlite:/path or a postgresql:// URL");
}

std::unique_ptr<HistoryStore> OpenStore(const StoreChoice& choice) {
    if (!choice.serverUrl.empty()) return OpenServerHistory(choice.serverUrl);
    return std::make_unique<SqliteHistory>(choice.sqlitePath, StoreAccess::Read);
}

// The records the server refused, kept aside in the station's outbox: they
// are missing from the server, so every list says so (on standard error).
void TellSetAside(std::size_t shownAtMost) {
    const HistoryLocation env = HistoryLocationFromEnvironment();
    if (env.sqlitePath.empty() || !std::filesystem::exists(env.sqlitePath)) return;
    std::vector<SqliteHistory::SetAsideRecord> aside;
    try {
        aside = SqliteHistory(env.sqlitePath, StoreAccess::Read).SetAsideRecords();
    } catch (const HistoryError&) {
        return;  // the station's file is not this program's to judge here
    }
    if (aside.empty()) return;
    std::cerr << "ovhistory: " << aside.size()
              << " record(s) refused by the server, kept aside in the station's outbox:\n";
    for (std::size_t i = 0; i < aside.size() && i < shownAtMost; ++i)
        std::cerr << "  " << aside[i].runId << "  " << aside[i].why << "\n";
    if (aside.size() > shownAtMost)
        std::cerr << "  and " << aside.size() - shownAtMost << " more (ovhistory sync lists them all)\n";
}

enum class Form { Table, Csv, Json };
Form ChosenForm(const Options& o) {
    if (o.json) return Form::Json;
    if (o.csv) return Form::Csv;
    if (o.table) return Form::Table;
    return overta::platform::IsTerminal(overta::platform::kStandardOutput) ? Form::Table : Form::Csv;
}

void PrintRows(const ReportRows& rows, Form form) {
    if (form == Form::Table) {
        std::cout << TableText(rows);
        return;
    }
    for (const auto& row : rows) std::cout << CsvLine(row);
}

int List(HistoryStore& store, const Options& o) {
    const std::string station = StationName();
    std::vector<RunSummary> runs;
    std::vector<std::string> shown;
    for (auto& r : store.List(o.filter)) {
        auto verdict = SelectedVerdict(o.filter, r.verdict, r.station, r.pid, r.processStart, station);
        if (!verdict) continue;
        shown.push_back(std::move(*verdict));
        runs.push_back(std::move(r));
    }
    TellSetAside(10);
    const Form form = ChosenForm(o);
    if (form == Form::Json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& r = runs[i];
            out.push_back({{"runId", r.runId},
                           {"startedAt", TimestampText(r.startedAt)},
                           {"station", r.station},
                           {"unit", r.unit},
                           {"firmware", r.firmware},
                           {"verdict", shown[i]},
                           {"retries", r.retries},
                           {"durationMs", r.durationMs >= 0 ? nlohmann::ordered_json(r.durationMs) : nullptr},
                           {"exitCode", r.exitCode >= 0 ? nlohmann::ordered_json(r.exitCode) : nullptr}});
        }
        std::cout << JsonText(out, 2) << "\n";
        return kExitOk;
    }
    PrintRows(ListRows(runs, shown, o.fullIds || form == Form::Csv), form);
    return kExitOk;
}

int Show(HistoryStore& store, const Options& o) {
    const auto record = store.Find(o.run);
    if (!record) {
        std::cerr << "ovhistory: no run " << o.run << " (or more than one starts so)\n";
        return kExitFailed;
    }
    RunRecord shown = *record;
    shown.verdict = ShownVerdict(record->verdict, record->station, record->pid, record->processStart, StationName());
    if (o.json)
        std::cout << JsonText(ToJson(shown), 2) << "\n";
    else
        std::cout << RecordReport(shown, shown.verdict);
    return kExitOk;
}

int Export(HistoryStore& store, const Options& o) {
    const std::string station = StationName();
    bool first = true;
    if (o.csv) std::cout << CsvLine(ExportHeader());
    if (o.json) std::cout << "[";
    store.ForEachRecord(o.filter, [&](const RunRecord& record) {
        auto verdict =
            SelectedVerdict(o.filter, record.verdict, record.station, record.pid, record.processStart, station);
        if (!verdict) return;
        RunRecord r = record;
        r.verdict = std::move(*verdict);
        if (o.csv) {
            std::cout << CsvLine(ExportRow(r, r.verdict));
        } else {
            std::cout << (first ? "\n" : ",\n")
                      << JsonText(ToJson(r), -1);
        }
        first = false;
    });
    if (o.json) std::cout << (first ? "]\n" : "\n]\n");
    return kExitOk;
}

int Stats(HistoryStore& store, const Options& o) {
    const auto rows = ComputeStats(store, o.filter, StationName());
    const Form form = ChosenForm(o);
    if (form == Form::Json) {
        std::cout << JsonText(StatsJson(rows), 2) << "\n";
        return kExitOk;
    }
    PrintRows(StatsRows(rows), form);
    return kExitOk;
}

// A password on the command line is in the process list for every user.
void WarnOfPassword(const std::string& url, const char* option) {
    if (UrlHasPassword(url))
        std::cerr << "ovhistory: warning: the password in " << option
                  << " is visible to every user of this machine; keep it in ~/.pgpass, PGPASSWORD or "
                     "OVERTA_HISTORY instead\n";
}

}  // namespace

int main(int argc, char** argv) {
    overta::platform::PrepareTerminalOutput(overta::platform::kStandardOutput);
    overta::platform::WriteOutputAsIs(overta::platform::kStandardOutput);
    CLI::App app{"ovhistory: the line's record of every oVertaUpdate run"};
    app.require_subcommand(1, 1);
    // --history and --local are the whole tool's, yet typed after the
    // command as often as before it: a command hands them to the tool.
    app.fallthrough();
    Options o;
    app.add_option("--history", o.where, "sqlite:/path or postgresql://... (default: OVERTA_HISTORY, else the station's file)");
    app.add_flag("--local", o.local, "the station's own file, whatever OVERTA_HISTORY says");

    auto* list = app.add_subcommand("list", "one line per run, oldest first");
    AddFilters(list, o);
    AddFormats(list, o, true);
    list->add_flag("--full-ids", o.fullIds, "whole run ids in the table");

    auto* show = app.add_subcommand("show", "everything about one run");
    show->add_option("RUN", o.run, "run id, or its first characters (at least 4)")->required();
    show->add_flag("--json", o.json, "the record as JSON");

    auto* exportCommand = app.add_subcommand("export", "whole records for another system");
    AddFilters(exportCommand, o);
    AddFormats(exportCommand, o, false);

    auto* stats = app.add_subcommand("stats", "per day, station and firmware: runs, pass rate, retries, durations");
    AddFilters(stats, o);
    AddFormats(stats, o, true);

    auto* serve = app.add_subcommand("serve", "the line's page: a read-only web server of the history");
    serve->add_option("--listen", o.listen, std::string("HOST:PORT (default ") + kDefaultListen + "; port 0: any free one)");

    auto* sync = app.add_subcommand("sync", "send the station's outbox to the line's server");
    sync->add_option("--to", o.syncTo, "the server (default: OVERTA_HISTORY)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    WarnOfPassword(o.where, "--history");
    WarnOfPassword(o.syncTo, "--to");
    if (exportCommand->parsed() && o.csv == o.json) {
        std::cerr << "ovhistory: export takes exactly one of --csv and --json\n";
        return kExitUsage;
    }
    if ((!o.from.empty() && !ParseTimestamp(o.from, o.filter.from)) ||
        (!o.to.empty() && !ParseTimestamp(o.to, o.filter.to))) {
        std::cerr << "ovhistory: --from and --to take YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]\n";
        return kExitUsage;
    }
    try {
        if (sync->parsed()) return Sync(o.syncTo);
        if (serve->parsed())
            return Serve(o.listen, [&o] {
                const StoreChoice choice = ChooseStore(o);
                return HistorySource{
                    choice.serverUrl.empty() ? "sqlite:" + choice.sqlitePath : MaskedUrl(choice.serverUrl),
                    choice.sqlitePath, [choice] { return OpenStore(choice); }};
            });
        auto store = OpenStore(ChooseStore(o));
        if (list->parsed()) return List(*store, o);
        if (show->parsed()) return Show(*store, o);
        if (exportCommand->parsed()) return Export(*store, o);
        return Stats(*store, o);
    } catch (const HistoryError& e) {
        std::cerr << "ovhistory: " << e.what() << "\n";
        return kExitFailed;
    }
}
