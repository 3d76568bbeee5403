// A throwaway PostgreSQL server for a test, from Debian's postgresql
// package: initdb in a fresh temporary folder, the server listening only on
// a Unix socket in that folder (no TCP port, so nothing machine-wide is
// taken), stopped and deleted by the destructor, whether the test passed or
// not. PostgreSQL refuses to run as root: under root the cluster belongs to
// the unprivileged `postgres` user (or `nobody`) and its commands run
// through runuser.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestFolder.h"

namespace overta::testing {

class PostgresCluster {
public:
    // The folder of initdb and pg_ctl; empty when the package is missing.
    static std::string BinDir() {
        std::error_code ignored;
        std::string best;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
            const auto bin = entry.path() / "bin";
            if (std::filesystem::exists(bin / "initdb") && bin.string() > best) best = bin.string();
        }
        return best;
    }

    PostgresCluster() {
        bin_ = BinDir();
        if (bin_.empty()) {
            error_ = "no PostgreSQL server binaries under /usr/lib/postgresql (package postgresql)";
            return;
        }
        try {
            folder_ = MakeTestFolder("ovpg");
        } catch (const std::exception& e) {
            error_ = e.what();
            return;
        }
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (user == nullptr) user = ::getpwnam("nobody");
            if (user == nullptr) {
                error_ = "running as root without a postgres or nobody user";
                return;
            }
            runAs_ = user->pw_name;
            if (::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
                error_ = "cannot hand the cluster folder to " + runAs_;
                return;
            }
        }
        ::chmod(folder_.c_str(), 0755);
        if (Command("initdb", {"-D", Data(), "-U", kUser, "-A", "trust", "--no-sync", "-E", "UTF8", "--locale=C"}) != 0) {
            error_ = "initdb failed: " + Log("initdb");
            return;
        }
        Start();
    }

    ~PostgresCluster() {
        if (running_) Command("pg_ctl", {"-D", Data(), "-m", "immediate", "-w", "stop"});
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Ready() const { return error_.empty() && running_; }
    const std::string& Error() const { return error_; }

    bool Start() {
        const int code = Command("pg_ctl", {"-D", Data(), "-l", folder_ + "/server.log", "-w", "-t", "60", "-o",
                                            "-k " + folder_ + " -c listen_addresses= -p 5432 -c fsync=off", "start"});
        running_ = code == 0;
        if (!running_) error_ = "pg_ctl start failed: " + Log("pg_ctl");
        return running_;
    }
    bool Stop() {
        const bool stopped = Command("pg_ctl", {"-D", Data(), "-m", "fast", "-w", "stop"}) == 0;
        if (stopped) running_ = false;
        return stopped;
    }

    // The URL a client connects with: the socket folder as host.
    std::string Url() const { return "postgresql:///postgres?host=" + folder_ + "&port=5432&user=" + kUser; }
    const std::string& Folder() const { return folder_; }

private:
    static constexpr const char* kUser = "overta";

    std::string Data() const { return folder_ + "/data"; }
    std::string Log(const std::string& name) const {
        std::ifstream in(std::filesystem::path(folder_) / (name + ".err"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    int Command(const std::string& tool, const std::vector<std::string>& args) {
        std::vector<std::string> all;
        std::string program = bin_ + "/" + tool;
        if (!runAs_.empty()) {
            all = {"-u", runAs_, "--", program};
            program = "/usr/sbin/runuser";
        }
        all.insert(all.end(), args.begin(), args.end());
        // Output beside the cluster; the folder belongs to the cluster's user.
        return ChildProcess::Run(program, all, {{"LC_ALL", "C"}}, folder_, tool);
    }

    std::string bin_;
    std::string folder_;
    std::string runAs_;
    std::string error_;
    bool running_ = false;
};

}  // namespace overta::testing
