// Helper program for the debug-output tests: writes each of its arguments
// as one debug line through the output the programs choose
// (MakeDebugOutput), the first with "\r\n" appended as the tools write most
// lines, the others as given.
#include "platform/DebugOutputFactory.h"

int main(int argc, char** argv) {
    const auto output = overta::platform::MakeDebugOutput("overta_debug_lines");
    for (int i = 1; i < argc; ++i) {
        output->Write(i == 1 ? std::string(argv[i]) + "\r\n" : std::string(argv[i]));
    }
    return 0;
}
