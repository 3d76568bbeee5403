// What a front end (the terminal or the windows) gives the update tool: the
// user-interface thread's message loop, the boxes, the open-file dialog, the
// pause, the disclaimer, and a view that follows the page while it runs.
// The front end only shows what the page decides; it adds no logic of its own.
#pragma once

#include "platform/FileDialog.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"
#include "platform/PausePrompt.h"
#include "updater/page/UpdatePage.h"
#include "updater/workflow/Disclaimer.h"

namespace overta {

class UpdateFrontEnd {
public:
    virtual ~UpdateFrontEnd() = default;

    virtual platform::MessageLoop& Loop() = 0;
    virtual platform::MessageBoxes& Boxes() = 0;
    virtual platform::FileDialog& Files() = 0;
    virtual platform::PausePrompt& Pause() = 0;
    virtual workflow::Disclaimer& Disclaimer() = 0;

    // The page exists: show it and follow its view until Detach.
    virtual void Attach(page::CUpdatePage& page) = 0;
    virtual void Detach(page::CUpdatePage& page) = 0;
};

}  // namespace overta
