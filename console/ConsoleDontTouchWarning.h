// The do-not-touch warning on the terminal.
#pragma once

#include <cstdio>
#include <string_view>

#include "suite/DontTouchWarning.h"

namespace overta::console {

// The terminal's version: the text on a line of its own when shown;
// nothing to take away when hidden.
class ConsoleDontTouchWarning final : public suite::DontTouchWarning {
public:
    explicit ConsoleDontTouchWarning(std::FILE* out) : out_(out) {}
    void Show(std::string_view text) override;
    void Hide() override {}

private:
    std::FILE* out_;
};

}  // namespace overta::console
