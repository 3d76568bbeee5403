// A fault for the simulated controller in one call: kind, operation, count.
#pragma once

#include <cstdint>

#include "sim/SimController.h"

namespace overta::workflow::test {

inline sim::Fault MakeFault(sim::Fault::Kind kind, sim::Operation operation, std::uint32_t count = 0) {
    sim::Fault fault;
    fault.kind = kind;
    fault.operation = operation;
    fault.count = count;
    return fault;
}

}  // namespace overta::workflow::test
