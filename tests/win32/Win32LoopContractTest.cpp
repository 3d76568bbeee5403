// The loop contract on the thread's Windows message queue.
#include "tests/platform/MessageLoopContract.h"
#include "win32/Win32MessageLoop.h"

namespace overta::platform::test {

INSTANTIATE_TYPED_TEST_SUITE_P(Win32Loop, MessageLoopContract, ::testing::Types<win32::Win32MessageLoop>);

}  // namespace overta::platform::test
