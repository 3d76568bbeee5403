// The device-id patterns of devcon ("remove \"*ID*\"") and how a pattern
// matches a simulated controller.
//
// The update tool starts devcon with its argument text split at blanks and no
// shell in between, so the quotes arrive as part of the argument. A pattern
// is the text between its quotes and stars: leading and trailing '"' and '*'
// are stripped, and what remains is an ID matched case-insensitively as a
// substring of a device path. A pattern whose ID is empty would match every
// device on the machine and is refused: devcon must never take away devices
// that are not the controller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace overta::service {

// The ID of a pattern, or nullopt when nothing is left after stripping.
std::optional<std::string> DeviceIdOfPattern(std::string_view pattern);

// Case-insensitive: does `path` contain `id`? An empty id matches nothing.
bool PathContainsId(std::string_view path, std::string_view id);

}  // namespace overta::service
