/*
 * Builds the console boxes over std::cout and the standard input descriptor, passing the loop and
 * OVERTA_ANSWER.
 */
#include "platform/MessageBoxesFactory.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/ConsoleMessageBoxes.h"

namespace overta::platform {

std::unique_ptr<MessageBoxes> MakeConsoleMessageBoxes(MessageLoop& loop) {
    const char* answer = std::getenv("OVERTA_ANSWER");
    // An unset variable gives std::nullopt, kept apart from any value that is set, even an empty
    // one.
    return std::make_unique<ConsoleMessageBoxes>(loop, std::cout, STDIN_FILENO,
                                                 answer ? std::optional<std::string>(answer) : std::nullopt);
}

}  // namespace overta::platform
