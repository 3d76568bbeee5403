// What the update tool knows about the attached controller: its type code
// and the texts the page shows. Every comparison with a target is made on
// these texts.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace overta::page {

inline constexpr const char* kUnknownText = " Unknown ";

struct ControllerInfo {
    // Written as one whole value by the report handler on the device
    // library's thread; read by the page's thread.
    std::atomic<std::int32_t> typeCode{-1};
    std::string typeName;
    std::string modelName;
    std::string firmwareVersion;
    std::string firmwareCRC;
    std::string loaderMajor;
    std::string loaderMinor;
    std::string iapSupport;
    std::string touchSupport;
    std::string hostInterface;
    std::string parameterCRC;
    std::string parameterVersion;
    bool multiModelController = false;

    // The texts after a reset; the type code and the multi-model flag stay.
    void SetPlaceholders() {
        typeName = modelName = firmwareVersion = firmwareCRC = kUnknownText;
        loaderMajor = loaderMinor = "-";
        iapSupport = touchSupport = hostInterface = kUnknownText;
        parameterCRC = parameterVersion = kUnknownText;
    }
};

}  // namespace overta::page
