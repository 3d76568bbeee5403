// The loop contract on virtual time and on the machine's clock; the window
// system's loop runs the same suite in the window tests.
#include "platform/RealTimeMessageLoop.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "tests/platform/MessageLoopContract.h"

namespace overta::platform::test {

using StdLoops = ::testing::Types<VirtualTimeMessageLoop, RealTimeMessageLoop>;
INSTANTIATE_TYPED_TEST_SUITE_P(StdLoops, MessageLoopContract, StdLoops);

}  // namespace overta::platform::test
