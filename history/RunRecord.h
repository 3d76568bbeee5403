// RunRecord: what the line keeps about one run of the update tool, months
// after the unit left the station. Plain values only: the recorder fills it
// from the update page, the stores keep it, the report tool reads it. Times
// are milliseconds since the Unix epoch (UTC), so records from stations in
// different time zones sort and group together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace overta::history {

// Verdicts as stored. "started" is written before the erase and replaced at
// the end of the run; a "started" row whose process is gone is shown as
// "interrupted" (and stored so by the next run on the station).
inline constexpr const char* kVerdictStarted = "started";
inline constexpr const char* kVerdictPass = "pass";
inline constexpr const char* kVerdictFail = "fail";
inline constexpr const char* kVerdictHalted = "halted";
inline constexpr const char* kVerdictInterrupted = "interrupted";

// The controller's identity as the update page knew it.
struct ControllerSnapshot {
    int typeCode = -1;
    std::string model;
    std::string version;
    std::string crc;
    std::string parameterCrc;
    std::string parameterVersion;

    friend bool operator==(const ControllerSnapshot&, const ControllerSnapshot&) = default;
};

struct ImageSnapshot {
    std::string fileName;
    std::int64_t size = -1;  // -1: the file could not be read
    std::string model;
    std::string version;
    std::string crc;

    friend bool operator==(const ImageSnapshot&, const ImageSnapshot&) = default;
};

struct TargetSnapshot {
    int index = -1;  // 0..2, -1 before a set was chosen
    std::string model;
    std::string version;
    std::string crc;
    std::string parameterCrc;
    std::string parameterVersion;

    friend bool operator==(const TargetSnapshot&, const TargetSnapshot&) = default;
};

// Step names as stored.
inline constexpr const char* kStepAlreadyUpdatedCheck = "already-updated-check";
inline constexpr const char* kStepLoad = "load";
inline constexpr const char* kStepErase = "erase";
inline constexpr const char* kStepWaitAfterErase = "wait-after-erase";
inline constexpr const char* kStepDownload = "download";
inline constexpr const char* kStepWaitAfterDownload = "wait-after-download";
inline constexpr const char* kStepWaitForRetry = "wait-for-retry";
inline constexpr const char* kStepReset = "reset";
inline constexpr const char* kStepCalibration = "calibration";
inline constexpr const char* kStepUniformityTable = "uniformity-table";
inline constexpr const char* kStepFinalComparison = "final-comparison";

struct StepRecord {
    std::string name;
    std::int64_t startedAt = 0;
    std::int64_t durationMs = -1;  // -1: the step never ended
    std::string result;            // "ok", "fail", or empty when it never ended
    std::int64_t records = -1;     // the download's record count, -1 elsewhere

    friend bool operator==(const StepRecord&, const StepRecord&) = default;
};

struct RunRecord {
    std::string runId;  // a random UUID, the record's key everywhere
    std::string station;
    std::string programVersion;
    std::int64_t startedAt = 0;
    std::int64_t endedAt = 0;  // 0 while the run goes on
    std::string unit;          // OVERTA_UNIT as the line set it
    std::string barcode;       // the controller's barcode text, when the run read one
    ControllerSnapshot before;
    ControllerSnapshot after;
    ImageSnapshot image;
    TargetSnapshot target;
    std::vector<StepRecord> steps;
    int retries = 0;
    std::string verdict = kVerdictStarted;
    int exitCode = -1;  // -1: not known (yet)
    std::string updateLog;  // the update log this run added
    // Which process ran it, so that a "started" row of a process that is
    // gone can be told from a run that still goes on.
    int pid = 0;
    std::int64_t processStart = 0;

    // The firmware the run is about: the image's version, or (when no image
    // was loaded, as for a controller that already carried the target) the
    // controller's version after the run.
    std::string Firmware() const { return !image.version.empty() ? image.version : after.version; }
    std::int64_t DurationMs() const { return endedAt > 0 ? endedAt - startedAt : -1; }

    friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

// "YYYY-MM-DD" of a time in milliseconds since the epoch, in UTC.
std::string DayOf(std::int64_t epochMs);
// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string TimestampText(std::int64_t epochMs);
// Parses "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS]" (UTC, an optional trailing
// Z); false on anything else.
bool ParseTimestamp(const std::string& text, std::int64_t& epochMs);

}  // namespace overta::history
