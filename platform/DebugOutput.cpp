/*
 * Removes at most one trailing line ending. "\r\n" is checked first so it is not cut down to a
 * lone "\r", and a bare trailing "\r" is left as it is.
 */
#include "platform/DebugOutput.h"

namespace overta::platform {

std::string_view StripLineEnd(std::string_view line) {
    if (line.ends_with("\r\n")) {
        line.remove_suffix(2);
    } else if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace overta::platform
