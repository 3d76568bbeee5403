// `ovhistory serve` as a child of the test: on a free port of the loopback
// (port 0: the server picks one and says which), over the history the test
// names, as the station the test names. Stopped with SIGTERM by the
// destructor. Requests go through cpp-httplib's client, with the server's
// answer as it was sent.
#pragma once

#include "tests/support/ChildProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace overta::testing {

class PageServerProcess {
public:
    PageServerProcess(const std::filesystem::path& folder, const std::string& history, const std::string& station,
                      const std::string& name = "serve") {
        child_ = std::make_unique<ChildProcess>(
            OVHISTORY_PATH, std::vector<std::string>{"serve", "--listen", "127.0.0.1:0", "--history", history},
            std::map<std::string, std::string>{{"OVERTA_STATION", station}, {"OVERTA_HISTORY", ""}}, folder, name);
        if (!child_->WaitForOutput("http://127.0.0.1:", std::chrono::seconds(20))) {
            ADD_FAILURE() << "awaited ovhistory serve's address line for 20 s; it wrote:\n"
                          << child_->Out() << child_->Err();
            return;
        }
        std::smatch match;
        const std::string out = child_->Out();
        if (std::regex_search(out, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) port_ = std::stoi(match[1]);
    }
    ~PageServerProcess() {
        if (child_ && child_->Running()) {
            child_->Signal(SIGTERM);
            child_->Wait(std::chrono::seconds(10));
        }
    }

    bool Serving() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    ChildProcess& Process() { return *child_; }

    struct Answer {
        int status = 0;  // 0: no answer at all
        std::string body;
        httplib::Headers headers;
        nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
        std::string Header(const std::string& name) const {
            const auto it = headers.find(name);
            return it != headers.end() ? it->second : std::string();
        }
    };

    // `path` as it goes on the wire: the test encodes what needs encoding.
    Answer Get(const std::string& path, const std::string& method = "GET") const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(std::chrono::seconds(30));
        client.set_url_encode(false);  // the path goes out as the test wrote it, odd bytes and all
        httplib::Request request;
        request.method = method;
        request.path = path;
        const auto result = client.send(request);
        if (!result) return {};
        return {result->status, result->body, result->headers};
    }

private:
    std::unique_ptr<ChildProcess> child_;
    int port_ = 0;
};

}  // namespace overta::testing
