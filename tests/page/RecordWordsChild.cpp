// Stands in for the uniformity tool where the page's test starts a real
// child: writes the words it was started with, its own name first, one per
// line, into the file OVERTA_CHILD_WORDS names, and ends with 254 (what the
// tool's -2 becomes as a Linux exit status).
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    const char* file = std::getenv("OVERTA_CHILD_WORDS");
    if (file == nullptr) return 100;
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
    return 254;
}
