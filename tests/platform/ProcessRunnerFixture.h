// The process-runner tests' fixture, shared by the tests of every system
// (one fixture type for the suite, so it lives in a named namespace).
#pragma once

#include <gtest/gtest.h>

#include "platform/ProcessRunner.h"

#ifndef OVERTA_EXIT_WITH
#error "OVERTA_EXIT_WITH must name the helper program"
#endif

namespace overta::platform::test {

class ProcessRunnerTest : public ::testing::Test {
protected:
    SpawnProcessRunner runner;
};

}  // namespace overta::platform::test
