// The row loop and the outcome counts of a call matrix: every chosen call
// of a passing trace (ChosenCalls), each in two variants, one row a run.
// The update page's matrices and the uniformity tool's create matrices run
// their rows through it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CallTraceBridge.h"

namespace overta::testing {

// Runs `row(call, firstVariant, rowName)` for every chosen call of `trace`
// in both variants, the row's name ("operation #n, variant") traced.
template <typename Row>
void ForEachMatrixRow(const std::vector<std::string>& trace, const std::string (&variants)[2], Row row) {
    for (const auto& call : ChosenCalls(trace)) {
        for (const bool first : {true, false}) {
            const std::string name =
                call.operation + " #" + std::to_string(call.occurrence) + ", " + variants[first ? 0 : 1];
            SCOPED_TRACE(name);
            row(call, first, name);
        }
    }
}

// How many rows ended in each outcome; OVERTA_MATRIX_ROWS=1 prints each row
// as it is added.
struct MatrixTally {
    std::map<std::string, std::size_t> outcomes;
    std::size_t rows = 0;

    void Add(const std::string& row, const std::string& outcome, const std::string& detail, bool printRow = true) {
        ++rows;
        ++outcomes[outcome];
        if (printRow && std::getenv("OVERTA_MATRIX_ROWS")) std::cout << "[matrix]   " << row << ": " << detail << "\n";
    }
    void Print(const std::string& title) const {
        std::cout << "[matrix] " << title << ": " << rows << " rows\n";
        for (const auto& [outcome, count] : outcomes) std::cout << "[matrix]   " << count << " " << outcome << "\n";
    }
};

}  // namespace overta::testing
