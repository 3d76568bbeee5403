// Where the workflow's operations report: the update log, the debugger
// output and message boxes. The page supplies the three callbacks; the
// operations themselves hold no state of the page.
//
// Conventions of the update log (the page's `updateLog`):
// - it is one growing text, emptied only when the page is initialised, so it
//   holds every run since the program started; the result file carries it;
// - each line carries its own ending, CR LF as a rule; the two result lines
//   kResultPassLine and kResultFailLine have none, so whatever follows them
//   continues on the same line;
// - a text goes to the log, to the debugger output, or to both; each
//   operation says which. Nothing is added on the way (no prefix, no time).
#pragma once

#include <functional>
#include <string_view>

#include "platform/MessageBoxes.h"

namespace overta::workflow {

inline constexpr std::string_view kResultPassLine = "oVertaAutoUpdate Result: PASS!";
inline constexpr std::string_view kResultFailLine = "oVertaAutoUpdate Result: FAIL!";

// A box with the single OK button. `owned`: the page is its owner; false for
// a box without an owner window.
struct WorkflowBox {
    std::string_view text;
    std::string_view caption;
    platform::BoxIcon icon = platform::BoxIcon::None;
    bool owned = true;
};

struct WorkflowOutput {
    std::function<void(std::string_view)> log;    // appended to the update log
    std::function<void(std::string_view)> debug;  // one debugger output call
    std::function<void(const WorkflowBox&)> box;  // blocks until closed

    void Log(std::string_view text) const {
        if (log) log(text);
    }
    void Debug(std::string_view text) const {
        if (debug) debug(text);
    }
    void LogAndDebug(std::string_view text) const {
        Log(text);
        Debug(text);
    }
    void Box(const WorkflowBox& shown) const {
        if (box) box(shown);
    }
};

}  // namespace overta::workflow
