// The run history's costs on a station and for the line:
//   BM_RecordRun        what recording one run costs the update tool: the
//                       "started" commit before the erase and the final
//                       commit (target: under 10 ms)
//   BM_ResultJsonFile   writing FW_UpdateResult.json at the end of a run
//   BM_StatsSqlite      `ovhistory stats` over 1,000,000 generated runs in a
//                       station file (target: under 2 s)
//   BM_FindSqlite       finding one run by its id among them
//   BM_StatsPostgres    the same over a PostgreSQL server (target: under 2 s);
//                       OVERTA_BENCH_PG=postgresql://... names one, else a
//                       throwaway cluster is started from Debian's package
// The generated history (a million realistic records: steps, identities, a
// log of a few lines) is built once per process before timing and removed
// at the end; building it takes a minute or two.
#include "bench/history/GeneratedHistory.h"
#include "history/PostgresHistory.h"
#include "history/RunRecordJson.h"
#include "history/RunRecorder.h"
#include "history/RunStats.h"
#include "history/SqliteHistory.h"
#include "history/StationHistory.h"
#include "platform/CaptureDebugOutput.h"
#include "platform/WholeFile.h"
#include "updater/workflow/ResultFiles.h"
#include "tests/support/PostgresCluster.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace overta::history;
using overta::bench::GeneratedRun;
using overta::bench::Generate;
using overta::bench::kGeneratedRuns;

std::string Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/overta-history-bench-XXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    return folder;
}

// The history's own cost: the "started" commit and the final commit.
void BM_RecordRun(benchmark::State& state) {
    overta::platform::CaptureDebugOutput debug;
    const std::string home = Folder() + "/station/";
    std::filesystem::create_directories(home);
    StationHistory history({home + "history.sqlite", "", ""}, "", debug, [](const std::string&) {});
    int i = 0;
    for (auto _ : state) {
        RunRecord r = GeneratedRun(i++);
        r.verdict = kVerdictStarted;
        history.RunStarted(r);
        r.verdict = kVerdictPass;
        history.RunEnded(r);
    }
    if (!debug.Lines().empty()) state.SkipWithError(debug.Lines().front().c_str());
}
BENCHMARK(BM_RecordRun)->Unit(benchmark::kMillisecond)->Iterations(300);

// FW_UpdateResult.json beside the text result files: the atomic replacement
// flushes the file and its folder to disk, which is most of its cost.
void BM_ResultJsonFile(benchmark::State& state) {
    const std::string home = Folder() + "/result/";
    std::filesystem::create_directories(home);
    int i = 0;
    for (auto _ : state) {
        const std::string text = ToJson(GeneratedRun(i++)).dump(2) + "\n";
        if (!overta::platform::ReplaceFileAtomically(home + std::string(overta::workflow::kResultJsonFileName), text)) state.SkipWithError("write");
    }
}
BENCHMARK(BM_ResultJsonFile)->Unit(benchmark::kMillisecond)->Iterations(300);

// The station file with the generated history, made on first use.
std::string GeneratedFile() {
    static const std::string path = [] {
        const std::string file = Folder() + "/generated.sqlite";
        SqliteHistory store(file);
        Generate(store);
        return file;
    }();
    return path;
}

void BM_StatsSqlite(benchmark::State& state) {
    SqliteHistory store(GeneratedFile(), StoreAccess::Read);
    std::size_t groups = 0;
    for (auto _ : state) groups = ComputeStats(store, {}, "bench-station").size();
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["runs"] = kGeneratedRuns;
}
BENCHMARK(BM_StatsSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// `ovhistory show RUN` in the generated station file: a key range on the
// run id, not a scan of a million rows.
void BM_FindSqlite(benchmark::State& state) {
    SqliteHistory store(GeneratedFile(), StoreAccess::Read);
    int i = 0;
    for (auto _ : state) {
        const std::string id = GeneratedRun((i++ * 7919) % kGeneratedRuns).runId;
        if (!store.Find(id)) state.SkipWithError(("not found: " + id).c_str());
    }
}
BENCHMARK(BM_FindSqlite)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_StatsPostgres(benchmark::State& state) {
    static std::unique_ptr<overta::testing::PostgresCluster> cluster;
    std::string url = std::getenv("OVERTA_BENCH_PG") != nullptr ? std::getenv("OVERTA_BENCH_PG") : "";
    static bool generated = false;
    try {
        if (url.empty()) {
            if (!cluster) cluster = std::make_unique<overta::testing::PostgresCluster>();
            if (!cluster->Ready()) {
                state.SkipWithError(cluster->Error().c_str());
                return;
            }
            url = cluster->Url();
        }
        PostgresHistory server(url);
        if (!generated) {
            Generate(server);
            generated = true;
        }
        std::size_t groups = 0;
        for (auto _ : state) groups = ComputeStats(server, {}, "bench-station").size();
        state.counters["groups"] = static_cast<double>(groups);
        state.counters["runs"] = kGeneratedRuns;
    } catch (const HistoryError& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_StatsPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
