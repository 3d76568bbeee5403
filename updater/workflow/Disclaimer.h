// The start-up disclaimer as the application sees it: it is started with or
// without its two buttons, and when it returns `accepted` says whether the
// operator accepted it. A front end supplies the window (or the terminal
// prompt) behind it.
#pragma once

namespace overta::workflow {

class Disclaimer {
public:
    virtual ~Disclaimer() = default;

    // Shows the disclaimer and returns once it has been answered (or closed).
    virtual void StartDisclaimer() = 0;
    // Waits for the disclaimer's own thread and frees what it holds.
    virtual void StopDisclaimer() = 0;

    bool withButtons = false;
    bool accepted = false;
};

}  // namespace overta::workflow
