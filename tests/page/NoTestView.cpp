// page_tests: the page alone.
#include "tests/page/TestView.h"

namespace overta::page::testing {

std::unique_ptr<TestView> AttachTestView(CUpdatePage&) { return nullptr; }

}  // namespace overta::page::testing
