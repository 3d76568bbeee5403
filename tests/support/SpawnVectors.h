// The argument and environment vectors of a program started with
// posix_spawn, without a shell: the program and exactly its arguments, and
// this process's environment with `settings` replacing any variable of the
// same name. Kept alive for as long as the spawn needs them.
#pragma once

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace overta::testing {

class SpawnVectors {
public:
    SpawnVectors(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& settings)
        : args_(1, program) {
        args_.insert(args_.end(), args.begin(), args.end());
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (!settings.count(entry.substr(0, entry.find('=')))) env_.push_back(entry);
        }
        for (const auto& [key, value] : settings) env_.push_back(key + "=" + value);
        for (auto& a : args_) argv_.push_back(a.data());
        argv_.push_back(nullptr);
        for (auto& e : env_) envp_.push_back(e.data());
        envp_.push_back(nullptr);
    }
    SpawnVectors(const SpawnVectors&) = delete;
    SpawnVectors& operator=(const SpawnVectors&) = delete;

    char* const* Argv() const { return argv_.data(); }
    char* const* Envp() const { return envp_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<std::string> env_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

}  // namespace overta::testing
