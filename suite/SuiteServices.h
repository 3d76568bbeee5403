// What the uniformity tool is given by the program that runs it: the device
// library, the main thread's loop (its sleeps and its clock), message boxes,
// debug output, the do-not-touch warning, the folder its files go to and its
// arguments. main() gives the real ones, tests give in-process ones on
// virtual time.
#pragma once

#include <string>
#include <vector>

#include "device/HidBridge.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"
#include "suite/DontTouchWarning.h"

namespace overta::suite {

inline constexpr const char* kSuiteMutexName = "OVERTA_8350_SUITE";

struct SuiteServices {
    device::HidBridge& bridge;
    platform::MessageLoop& loop;
    platform::MessageBoxes& boxes;
    platform::DebugOutput& debug;
    DontTouchWarning& warning;
    // The program folder, ending with '/': "UniformityTable.txt" and the CSV
    // logs are written here.
    std::string folder;
    // The arguments after the program name.
    std::vector<std::string> arguments;
    // Tests running side by side give their own name.
    std::string mutexName = kSuiteMutexName;
};

}  // namespace overta::suite
