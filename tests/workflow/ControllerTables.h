// The simulated controller's two word tables as a register file, with the
// controller's own check words: what a reference file that matches the
// controller holds, and what a register log of it holds before the check
// words are swapped for the reference's.
#pragma once

#include "sim/SimController.h"
#include "parameters/ParameterTables.h"
#include "updater/workflow/RegisterFile.h"

namespace overta::workflow::test {

inline RegisterFile ControllerTables(const sim::SimController& controller) {
    RegisterFile tables;
    for (std::size_t i = 0; i < tables.parameters.words.size(); ++i)
        tables.parameters.words[i] = controller.ParameterWord(ParameterWordTable::kFirstIndex + static_cast<int>(i));
    for (std::size_t i = 0; i < tables.frequencies.words.size(); ++i)
        tables.frequencies.words[i] = controller.FrequencyWord(static_cast<int>(i));
    tables.checkWords = {controller.ParameterWord(kTableCheckIndex), controller.FrequencyWord(kTableCheckIndex)};
    return tables;
}

}  // namespace overta::workflow::test
