// The command interpreter's "pause": a prompt that waits for one key, so that
// an operator can read what went wrong before the tool goes on.
#pragma once

namespace overta::platform {

class PausePrompt {
public:
    virtual ~PausePrompt() = default;
    virtual void Pause() = 0;
};

}  // namespace overta::platform
