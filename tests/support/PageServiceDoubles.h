// The services a page runs on in a test or a benchmark: virtual time,
// scripted boxes and file dialog, captured debug lines, no terminal for the
// pause prompt, and simulated controllers in the process.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "device/InProcessBridge.h"
#include "platform/CaptureDebugOutput.h"
#include "platform/FileDialog.h"
#include "platform/PausePrompt.h"
#include "platform/ProcessRunner.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "updater/page/PageServices.h"

namespace overta::testing {

class PageServiceDoubles {
protected:
    // The services for a page whose program folder is `folder`.
    page::PageServices Services(const std::filesystem::path& folder, std::vector<std::string> arguments = {}) {
        return page::PageServices{loop_, boxes_, debug_, bridge_, fileDialog_, processRunner_,
                                  pausePrompt_, folder.string() + "/", std::move(arguments)};
    }

    platform::VirtualTimeMessageLoop loop_;
    platform::ScriptedMessageBoxes boxes_{loop_};
    platform::CaptureDebugOutput debug_;
    platform::ScriptedFileDialog fileDialog_;
    platform::SpawnProcessRunner processRunner_;
    // Nobody at a terminal: the pause returns at once, as the terminal's does
    // when its input is not a terminal.
    struct NoOperatorPause final : platform::PausePrompt {
        int pauses = 0;
        void Pause() override { ++pauses; }
    } pausePrompt_;
    device::InProcessBridge bridge_{[this] { return loop_.ElapsedMs(); }};
};

}  // namespace overta::testing
