// A small library for the loader tests: a version entry and one operation
// by name, and one operation exported by ordinal only (TestLibrary.def).
#include <cstdint>

extern "C" {

std::uint32_t overta_test_version() { return 7; }

int overta_test_add(int a, int b) { return a + b; }

int overta_test_by_ordinal() { return 42; }

}
