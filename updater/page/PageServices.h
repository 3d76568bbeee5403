// What the update page is given by the program that runs it: the platform
// services, the device library, where the program lives and its arguments.
#pragma once

#include "device/HidBridge.h"
#include "platform/DebugOutput.h"
#include "platform/FileDialog.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"
#include "platform/PausePrompt.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemVersion.h"

#include <string>
#include <vector>

namespace overta::page {

struct PageServices {
    platform::MessageLoop& loop;
    platform::MessageBoxes& boxes;
    platform::DebugOutput& debug;
    device::HidBridge& bridge;
    platform::FileDialog& fileDialog;
    platform::ProcessRunner& processRunner;
    platform::PausePrompt& pausePrompt;
    // The program's folder, ending in '/'.
    std::string programFolder;
    // The program's arguments after its name, as the command line gave them.
    std::vector<std::string> arguments;
    // The operating system version that chooses the report mode.
    platform::SystemVersion systemVersion{};
};

}  // namespace overta::page
