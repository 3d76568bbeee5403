/*
 * Writes the warning as one line and flushes so it shows at once.
 */
#include "console/ConsoleDontTouchWarning.h"

namespace overta::console {

void ConsoleDontTouchWarning::Show(std::string_view text) {
    std::fprintf(out_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(out_);
}

}  // namespace overta::console
