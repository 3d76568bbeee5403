/*
 * Builds the history location from OVERTA_HISTORY, XDG_STATE_HOME and HOME; an unset variable
 * arrives as null.
 */
#include "history/HistoryLocation.h"

#include <cstdlib>

namespace overta::history {

HistoryLocation HistoryLocationFromEnvironment() {
    return ParseHistoryLocation(std::getenv("OVERTA_HISTORY"), std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

}  // namespace overta::history
