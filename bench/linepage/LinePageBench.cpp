// The line page's costs, with the real programs over the generated
// million-run station file (bench/history/GeneratedHistory.h):
//   BM_ToolStats            `ovhistory stats --json`, the process, start to end
//   BM_PageStats/...        the page's stats queries over HTTP to `ovhistory
//                           serve`: by=firmware and by=day (what the page asks)
//                           and the tool's own grouping (target: each within
//                           BM_ToolStats + 20 %)
//   BM_PageFailingSteps     where the failed runs failed, over every day (it
//                           reads the 50,000 failed runs' records)
//   BM_PageOneDay           the page's refresh of one day: stations, the
//                           newest 50 runs of the day, its stats by firmware
//   BM_ServerMemory         the server's resident size before and after
//                           10,000 requests of every kind (target: flat)
// Times are wall-clock (UseRealTime): a request waits on another process.
// The history is generated once per process (a minute or two) and removed
// at the end.
#include "bench/history/GeneratedHistory.h"
#include "history/SqliteHistory.h"
#include "tests/support/ChildProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

namespace {

using overta::testing::ChildProcess;

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/overta-linepage-bench-XXXXXX";
        return std::filesystem::path(::mkdtemp(pattern));
    }();
    return folder;
}

std::string GeneratedFile() {
    static const std::string path = [] {
        const std::string file = (Folder() / "generated.sqlite").string();
        overta::history::SqliteHistory store(file);
        overta::bench::Generate(store);
        return file;
    }();
    return path;
}

const std::map<std::string, std::string> kSettings{{"OVERTA_STATION", "bench-station"}, {"OVERTA_HISTORY", ""}};

// `ovhistory serve` over the generated history, for the whole process.
class Server {
public:
    static Server& Get() {
        static Server server;
        return server;
    }
    bool Up() const { return port_ > 0; }
    int Pid() const { return pid_; }
    // The answer's status (0: none) and how many bytes it had.
    std::pair<int, std::size_t> Ask(const std::string& path) {
        const auto result = client_->Get(path.c_str());
        if (!result) return {0, 0};
        return {result->status, result->body.size()};
    }

private:
    Server() {
        process_ = std::make_unique<ChildProcess>(
            OVHISTORY_PATH,
            std::vector<std::string>{"serve", "--listen", "127.0.0.1:0", "--history", "sqlite:" + GeneratedFile()},
            kSettings, Folder(), "serve");
        if (!process_->WaitForOutput("http://127.0.0.1:")) return;
        std::smatch match;
        const std::string out = process_->Out();
        if (!std::regex_search(out, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) return;
        port_ = std::stoi(match[1]);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(std::chrono::seconds(120));
        client_->set_keep_alive(true);
        pid_ = ServerPid();
    }
    // The server is the only child of the benchmark's main thread left
    // running (the tool's runs are waited for).
    static int ServerPid() {
        std::ifstream children("/proc/self/task/" + std::to_string(::getpid()) + "/children");
        int pid = 0;
        children >> pid;
        return pid;
    }

    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<httplib::Client> client_;
    int port_ = 0;
    int pid_ = 0;
};

void BM_ToolStats(benchmark::State& state) {
    const std::string file = GeneratedFile();
    for (auto _ : state) {
        const int code = ChildProcess::Run(OVHISTORY_PATH, {"stats", "--json", "--history", "sqlite:" + file},
                                           kSettings, Folder(), "stats");
        if (code != 0) state.SkipWithError("ovhistory stats failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Folder() / "stats.out"));
}
BENCHMARK(BM_ToolStats)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PageStats(benchmark::State& state, const std::string& path) {
    Server& server = Server::Get();
    if (!server.Up()) return state.SkipWithError("ovhistory serve did not start");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto [status, size] = server.Ask(path);
        if (status != 200) state.SkipWithError(("status " + std::to_string(status)).c_str());
        bytes = size;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_PageStats, by_firmware, std::string("/api/stats?by=firmware"))
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageStats, by_day, std::string("/api/stats?by=day"))
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageStats, by_day_station_firmware, std::string("/api/stats"))
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PageFailingSteps(benchmark::State& state) {
    Server& server = Server::Get();
    if (!server.Up()) return state.SkipWithError("ovhistory serve did not start");
    for (auto _ : state)
        if (server.Ask("/api/failing-steps").first != 200) state.SkipWithError("failing steps");
}
BENCHMARK(BM_PageFailingSteps)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One day of the generated history (16,667 runs): what the page asks every
// few seconds with that day chosen.
const char* const kDay = "2026-10-15";

void BM_PageOneDay(benchmark::State& state) {
    Server& server = Server::Get();
    if (!server.Up()) return state.SkipWithError("ovhistory serve did not start");
    server.Ask("/api/stations");  // the first asks for every station once
    for (auto _ : state) {
        for (const std::string& path : {std::string("/api/stations"), "/api/runs?limit=50&day=" + std::string(kDay),
                                       "/api/stats?by=firmware&day=" + std::string(kDay)})
            if (server.Ask(path).first != 200) state.SkipWithError(path.c_str());
    }
}
BENCHMARK(BM_PageOneDay)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

long ResidentKb(int pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// Every kind of request the server answers or refuses, in turn.
void BM_ServerMemory(benchmark::State& state) {
    Server& server = Server::Get();
    if (!server.Up() || server.Pid() <= 0) return state.SkipWithError("ovhistory serve did not start");
    const std::string day = kDay;
    const std::vector<std::string> paths{
        "/",
        "/page.js",
        "/page.css",
        "/api/stations",
        "/api/runs?limit=50&day=" + day,
        "/api/runs?limit=20&station=line1-station-2&verdict=fail&day=" + day,
        "/api/runs/" + overta::bench::GeneratedRun(123'457).runId,
        "/api/runs/be9c0000-0000",
        "/api/stats?by=firmware&day=" + day,
        "/api/stats?by=day&from=2026-10-10&to=2026-10-16",
        "/api/failing-steps?day=" + day,
        "/api/runs?verdict=nonsense",
        "/no/such/page",
        "/api/runs/zz",
    };
    constexpr int kRequests = 10'000;
    for (int i = 0; i < 500; ++i) server.Ask(paths[static_cast<std::size_t>(i) % paths.size()]);  // warm
    const long before = ResidentKb(server.Pid(), "VmRSS:");
    int answered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i)
            if (server.Ask(paths[static_cast<std::size_t>(i) % paths.size()]).first != 0) ++answered;
    }
    const long after = ResidentKb(server.Pid(), "VmRSS:");
    state.counters["requests"] = answered;
    state.counters["rss_before_kB"] = static_cast<double>(before);
    state.counters["rss_after_kB"] = static_cast<double>(after);
    state.counters["rss_peak_kB"] = static_cast<double>(ResidentKb(server.Pid(), "VmHWM:"));
    if (answered != kRequests) state.SkipWithError("requests went unanswered");
}
BENCHMARK(BM_ServerMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
