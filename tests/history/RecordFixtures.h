// Run records made up for the history tests: every field set, so a store or
// an encoding that drops one is caught.
#pragma once

#include "history/RunRecord.h"

#include <string>

namespace overta::history::testing {

inline RunRecord SampleRecord(const std::string& runId, std::int64_t startedAt = 1'790'000'000'000) {
    RunRecord r;
    r.runId = runId;
    r.station = "station-1";
    r.programVersion = "2.3.2.7";
    r.startedAt = startedAt;
    r.endedAt = startedAt + 6137;
    r.unit = "UNIT-0001";
    r.barcode = "SN12,\"34\"";
    r.before = {10, "P6810-8350", "5.12", "0x03E0", "0x5A31", "01.03"};
    r.after = {10, "P6810-8350", "5.20", "0X2D3B", "0X1234", "01.02"};
    r.image = {"img.681p", 73854, "6810", "5.20", "0x2D3B"};
    r.target = {0, "P6810-8350", "5.20", "0X2D3B", "0X1234", "01.02"};
    r.steps = {{kStepLoad, startedAt, 3, "ok", -1},
               {kStepErase, startedAt + 3, 66, "ok", -1},
               {kStepWaitAfterErase, startedAt + 69, 2934, "ok", -1},
               {kStepDownload, startedAt + 3003, 151, "ok", 2050},
               {kStepReset, startedAt + 6000, -1, "", -1}};
    r.retries = 1;
    r.verdict = kVerdictPass;
    r.exitCode = 1;
    r.updateLog = "[oVertaUpdate] Load Image.\r\n\xB0 degree\r\noVertaAutoUpdate Result: PASS!";
    r.pid = 4242;
    r.processStart = 97124;
    return r;
}

}  // namespace overta::history::testing
