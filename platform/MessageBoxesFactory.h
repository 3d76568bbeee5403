// The message boxes of a program without windows: console boxes on standard
// input and output, answering unattended Yes/No questions from OVERTA_ANSWER.
// (The windowed front end brings its own boxes.)
#pragma once

#include <memory>

#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"

namespace overta::platform {

std::unique_ptr<MessageBoxes> MakeConsoleMessageBoxes(MessageLoop& loop);

}  // namespace overta::platform
