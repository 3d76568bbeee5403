// The loop contract on Qt's event loop.
#include "gui/GuiMessageLoop.h"
#include "tests/platform/MessageLoopContract.h"

namespace overta::platform::test {

INSTANTIATE_TYPED_TEST_SUITE_P(QtLoop, MessageLoopContract, ::testing::Types<gui::GuiMessageLoop>);

}  // namespace overta::platform::test
