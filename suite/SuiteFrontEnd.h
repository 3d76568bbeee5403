// What a front end (the terminal or the windows) gives the uniformity tool:
// the main thread's message loop, the boxes and the do-not-touch warning.
#pragma once

#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"
#include "suite/DontTouchWarning.h"

namespace overta::suite {

class SuiteFrontEnd {
public:
    virtual ~SuiteFrontEnd() = default;

    virtual platform::MessageLoop& Loop() = 0;
    virtual platform::MessageBoxes& Boxes() = 0;
    virtual DontTouchWarning& Warning() = 0;
};

}  // namespace overta::suite
