// What a start of each tool costs with each front end: CPU time (user plus
// system) and the largest resident size, read from the ended child's own
// resource use (wait4), over several starts of the real programs.
//
//   start_cost_bench [--runs N] [--window-wait-ms MS] [--update PATH] [--suite PATH]
//
// Every start has no controller to find (an ovsim socket nobody serves), so
// it measures the tool's own start and end: the update tool stops at its
// first check, the uniformity tool is asked for its table. On the terminal
// the tool runs to its end; in a window it waits on its first box, so it is
// ended with SIGTERM (as closing it) once it has waited --window-wait-ms.
// The windows go to an Xvfb the bench starts itself (-displayfd); without
// Xvfb they are left out.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SpawnVectors.h"

namespace {

struct Cost {
    double cpuMs = 0;
    long maxRssKb = 0;
};

struct Child {
    pid_t pid = -1;
};

Child Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& settings, int stdoutFd = -1) {
    const overta::testing::SpawnVectors vectors(program, args, settings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Child child;
    if (::posix_spawn(&child.pid, program.c_str(), &actions, nullptr, vectors.Argv(), vectors.Envp()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

std::optional<Cost> Reap(pid_t pid) {
    int status = 0;
    rusage use{};
    if (::wait4(pid, &status, 0, &use) != pid) return std::nullopt;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return Cost{ms(use.ru_utime) + ms(use.ru_stime), use.ru_maxrss};
}

// One start; `windowWait`: how long a window start is let wait before SIGTERM.
std::optional<Cost> StartOnce(const std::string& program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& settings,
                              std::optional<std::chrono::milliseconds> windowWait) {
    const Child child = Spawn(program, args, settings);
    if (child.pid < 0) return std::nullopt;
    if (windowWait) {
        std::this_thread::sleep_for(*windowWait);
        ::kill(child.pid, SIGTERM);
    }
    return Reap(child.pid);
}

void Report(const char* tool, const char* frontEnd, std::vector<Cost> costs) {
    if (costs.empty()) {
        std::printf("%-16s %-8s did not start\n", tool, frontEnd);
        return;
    }
    std::vector<double> cpu;
    std::vector<long> rss;
    for (const Cost& c : costs) {
        cpu.push_back(c.cpuMs);
        rss.push_back(c.maxRssKb);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(rss.begin(), rss.end());
    std::printf("%-16s %-8s CPU median %7.1f ms  max %7.1f ms   max RSS median %6.1f MB  max %6.1f MB   (%zu starts)\n",
                tool, frontEnd, cpu[cpu.size() / 2], cpu.back(), rss[rss.size() / 2] / 1024.0, rss.back() / 1024.0,
                costs.size());
}

// An Xvfb of the bench's own; its display number, or nullopt.
std::optional<std::string> StartXvfb(pid_t* pid) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return std::nullopt;
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const Child xvfb = Spawn("/usr/bin/Xvfb",
                             {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, fds[1]);
    ::close(fds[1]);
    if (xvfb.pid < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    *pid = xvfb.pid;
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) return std::nullopt;
    return ":" + number;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    std::chrono::milliseconds windowWait{1500};
    std::string update = OVERTA_UPDATE_TOOL;
    std::string suite = OVERTA_SUITE_TOOL;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--window-wait-ms") windowWait = std::chrono::milliseconds(std::atoi(argv[i + 1]));
        else if (option == "--update") update = argv[i + 1];
        else if (option == "--suite") suite = argv[i + 1];
        else {
            std::fprintf(stderr, "start_cost_bench: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    char pattern[] = "/tmp/overta-start-cost.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "home");
    const std::map<std::string, std::string> common{
        {"OVERTA_HOME", (folder / "home").string()},
        {"OVERTA_DEVICE", "sim:" + (folder / "none.sock").string()},
        {"OVERTA_HISTORY", "sqlite:" + (folder / "history.sqlite").string()},
        {"OVERTA_LOCK_NAMESPACE", "overta-bench-" + std::to_string(::getpid())},
        {"XDG_CONFIG_HOME", (folder / "config").string()},
    };
    const struct {
        const char* name;
        std::string program;
        std::vector<std::string> args;
    } tools[] = {{"oVertaUpdate", update, {}}, {"oVerta8350Suite", suite, {"-cDumpUniformityTable"}}};

    pid_t xvfb = -1;
    const std::optional<std::string> display = StartXvfb(&xvfb);
    for (const auto& tool : tools) {
        auto console = common;
        console.insert({{"OVERTA_UI", "console"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        std::vector<Cost> costs;
        for (int i = 0; i < runs; ++i)
            if (const auto cost = StartOnce(tool.program, tool.args, console, std::nullopt)) costs.push_back(*cost);
        Report(tool.name, "terminal", costs);

        if (!display) {
            std::printf("%-16s %-8s left out: no Xvfb\n", tool.name, "window");
            continue;
        }
        auto window = common;
        window.insert({{"OVERTA_UI", "gui"}, {"DISPLAY", *display}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
        costs.clear();
        for (int i = 0; i < runs; ++i)
            if (const auto cost = StartOnce(tool.program, tool.args, window, windowWait)) costs.push_back(*cost);
        Report(tool.name, "window", costs);
    }
    if (xvfb > 0) {
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
