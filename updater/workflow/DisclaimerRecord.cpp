/*
 * Locates, reads and writes the acceptance record and judges its value. The path helpers only join
 * strings, and the read and write go through a CIniReader that the caller has opened on that path.
 */
#include "updater/workflow/DisclaimerRecord.h"

#include "platform/ProgramFolder.h"

namespace overta::workflow {

std::string AcceptanceRecordPath(std::string_view configFolder) {
    return std::string(configFolder) + std::string(kAcceptanceFileName);
}

std::string UserAcceptanceRecordPath() {
    const std::string configFolder = platform::ConfigFolder();
    return configFolder.empty() ? std::string() : AcceptanceRecordPath(configFolder);
}

std::string ReadAcceptanceRecord(CIniReader& record) {
    std::string value = record.ReadValue(std::string(kAcceptanceKey), std::string(kAcceptanceSection));
    // Only text past the fifteenth character is dropped, so a stored "Accept" followed by a few
    // more characters still fails the exact match below.
    if (value.size() > kAcceptanceValueLength) {
        value.resize(kAcceptanceValueLength);
    }
    return value;
}

int WriteAcceptanceRecord(CIniReader& record, std::string_view value) {
    return record.WriteValue(std::string(value), std::string(kAcceptanceKey), std::string(kAcceptanceSection));
}

bool RecordSkipsDisclaimer(std::string_view recorded) {
    return recorded == kAcceptValue;
}

}  // namespace overta::workflow
