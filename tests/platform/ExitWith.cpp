// Helper program for the process-runner tests: exits with the code given as
// its first argument; when a second argument names a file, writes every
// further argument into it, one per line, so the test sees the split.
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 100;
    }
    if (argc >= 3) {
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i) {
            out << argv[i] << '\n';
        }
    }
    return std::atoi(argv[1]);
}
