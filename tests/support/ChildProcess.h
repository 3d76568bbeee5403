// A program run as a child for a test, with exactly its arguments (no shell):
// its output goes to <outputFolder>/<name>.out and .err, which the test reads
// while it runs; the environment is the test's, with `settings` replacing any
// variable of the same name, and OVERTA_UI=console unless `settings` says otherwise.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SpawnVectors.h"

namespace overta::testing {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& settings, const std::filesystem::path& outputFolder,
                 const std::string& name)
        : program_(program), stdout_(outputFolder / (name + ".out")), stderr_(outputFolder / (name + ".err")) {
        // The tools open windows when the test's machine has a display; the
        // process tests read their terminal output, so they ask for it.
        std::map<std::string, std::string> withUi = settings;
        withUi.insert({"OVERTA_UI", "console"});
        const SpawnVectors vectors(program, args, withUi);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, vectors.Argv(), vectors.Envp()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    bool Started() const { return pid_ > 0; }
    std::string Out() const { return Read(stdout_); }
    std::string Err() const { return Read(stderr_); }

    // Waits (at most `limit`) until the standard output holds `text`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Out().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void Signal(int signal) const {
        if (pid_ > 0) ::kill(pid_, signal);
    }

    // The exit code, or 128 + the signal that ended the child; -1 when it
    // never started. A child still running after `limit` fails the test
    // (naming it), is killed and gives kNotEnded.
    static constexpr int kNotEnded = -2;
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(240)) {
        if (pid_ <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        for (;;) {
            const pid_t got = ::waitpid(pid_, &status, WNOHANG);
            if (got == pid_) break;
            if (got < 0) return -1;
            if (std::chrono::steady_clock::now() >= end) {
                ADD_FAILURE() << "awaited the end of " << program_ << ": still running after " << limit.count()
                              << " ms (killed)";
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                exited_ = true;
                return kNotEnded;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // True while the child has not ended (asked now, without waiting).
    bool Running() const {
        if (pid_ <= 0 || exited_) return false;
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    // Runs a program to its end: its exit code as Wait gives it.
    static int Run(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& settings, const std::filesystem::path& outputFolder,
                   const std::string& name) {
        ChildProcess child(program, args, settings, outputFolder, name);
        return child.Wait();
    }

private:
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string program_;
    std::filesystem::path stdout_;
    std::filesystem::path stderr_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

}  // namespace overta::testing
