// The generated history the history's benchmarks read: a million realistic
// records (steps, identities, a log of a few lines), made the same way for
// every benchmark that compares against another.
#pragma once

#include "history/RunRecord.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace overta::bench {

using namespace overta::history;

inline constexpr int kGeneratedRuns = 1'000'000;

// Run i of the generated history: 3 stations, 2 firmware versions, 60 days,
// a fail in 20, retries now and then, durations from 20 to 80 s.
inline RunRecord GeneratedRun(int i) {
    RunRecord r;
    char id[40];
    std::snprintf(id, sizeof id, "be9c0000-0000-4000-8000-%012d", i);
    r.runId = id;
    r.station = "line1-station-" + std::to_string(i % 3 + 1);
    r.programVersion = "2.3.2.7";
    r.startedAt = 1'790'000'000'000 + static_cast<std::int64_t>(i) * 5'184LL;  // 60 days over the million
    const std::int64_t duration = 20'000 + (static_cast<std::int64_t>(i) * 7919) % 60'000;
    r.endedAt = r.startedAt + duration;
    r.unit = "SN" + std::to_string(10'000'000 + i);
    r.before = {10, "P6810-8350", "5.12", "0x03E0", "0x5A31", "01.03"};
    r.after = {10, "P6810-8350", i % 2 ? "5.21" : "5.20", "0X2D3B", "0X1234", "01.02"};
    r.image = {i % 2 ? "img521.681p" : "img520.681p", 73854, "6810", i % 2 ? "5.21" : "5.20", "0x2D3B"};
    r.target = {0, "P6810-8350", r.image.version, "0X2D3B", "0X1234", "01.02"};
    const char* steps[] = {kStepLoad,  kStepErase,       kStepWaitAfterErase,      kStepDownload,
                           kStepWaitAfterDownload, kStepReset, kStepCalibration, kStepUniformityTable,
                           kStepFinalComparison};
    std::int64_t at = r.startedAt;
    for (const char* name : steps) {
        r.steps.push_back({name, at, duration / 9, "ok", name == std::string(kStepDownload) ? 2050 : -1});
        at += duration / 9;
    }
    r.retries = i % 13 == 0 ? 1 : 0;
    r.verdict = i % 20 == 0 ? kVerdictFail : kVerdictPass;
    r.exitCode = r.verdict == kVerdictPass ? 1 : 0;
    r.updateLog =
        "[oVertaUpdate] Load Image.\r\n[oVertaUpdate] Erase device success\r\n[oVertaUpdate] Download Image.\r\n"
        "[oVertaUpdate] Download Image success, Wait PnP\r\n[oVertaUpdate] Reset Controller.\r\n"
        "[oVertaUpdate] Firmware Update Success!\r\n[oVertaUpdate] FW Update Finish\r\noVertaAutoUpdate Result: PASS!";
    r.pid = 1000 + i % 30000;
    r.processStart = i;
    return r;
}

// Fills a store (SqliteHistory or PostgresHistory) with the generated runs,
// 20,000 to a transaction.
template <typename Store>
void Generate(Store& store) {
    std::vector<RunRecord> batch;
    for (int i = 0; i < kGeneratedRuns; ++i) {
        batch.push_back(GeneratedRun(i));
        if (batch.size() == 20'000) {
            store.SaveMany(batch);
            batch.clear();
        }
    }
    if (!batch.empty()) store.SaveMany(batch);
}

}  // namespace overta::bench
