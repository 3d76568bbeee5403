// printf-style formatting into a std::string: the tool's files and log lines
// are specified by their C format strings, so they are produced by them.
#pragma once

#include <string>

namespace overta::suite {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace overta::suite
