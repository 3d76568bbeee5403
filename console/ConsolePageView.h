// The update page on a terminal.
//
// On a terminal the page is redrawn in place whenever it changes: the title,
// the current controller, the target firmware, the three progress bars with
// their percentages, the status banner (its text and what its colour means)
// and the loop count. When standard output is not a terminal (a log, a pipe,
// the line's controller), one line is written whenever a shown text changes —
// a percentage, the status, a controller or firmware text — and never for a
// bar that only moved.
#pragma once

#include "updater/page/PageView.h"

#include <cstdio>
#include <map>
#include <string>

namespace overta::console {

class ConsolePageView : public page::PageViewObserver {
public:
    // redrawInPlace: a terminal (true) or a line log (false).
    ConsolePageView(std::FILE* out, bool redrawInPlace);

    void OnViewChanged(const page::PageView& view) override;

    // The lines of the shown texts, label and value, in screen order.
    static std::map<std::string, std::string> ShownTexts(const page::PageView& view);

private:
    void Redraw(const page::PageView& view);
    void WriteChangedLines(const page::PageView& view);

    std::FILE* out_;
    bool redrawInPlace_;
    std::map<std::string, std::string> lastShown_;
    std::string lastScreen_;
};

}  // namespace overta::console
