// Debian's chromium, headless, driven over the DevTools protocol on a pipe
// (--remote-debugging-pipe: JSON messages ending in a NUL byte, commands on
// the browser's fd 3, answers and events on its fd 4), so a test reads what
// the page really shows from the browser's own DOM while the page runs, and
// takes no port, socket or profile of the machine's (the profile lives in
// the test's folder). Every wait is bounded and fails the test naming what
// it waited for.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SpawnVectors.h"

namespace overta::testing {

class HeadlessBrowser {
public:
    using json = nlohmann::json;
    using Clock = std::chrono::steady_clock;

    // The program that is started: CHROMIUM names another one, else Debian's
    // "chromium" from the path. A test that needs it and finds none fails:
    // scripts/install-deps.sh installs it.
    static std::string Program() {
        const char* chosen = std::getenv("CHROMIUM");
        return chosen != nullptr && *chosen != '\0' ? chosen : "chromium";
    }

    HeadlessBrowser(const std::filesystem::path& folder, int width = 1400, int height = 1000) : folder_(folder) {
        int commands[2], answers[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
            error_ = "no pipe";
            return;
        }
        // The browser's ends go to its fds 3 and 4; ours stay above them.
        const int toBrowser = ::fcntl(commands[1], F_DUPFD_CLOEXEC, 10);
        const int fromBrowser = ::fcntl(answers[0], F_DUPFD_CLOEXEC, 10);
        const int browserIn = ::fcntl(commands[0], F_DUPFD_CLOEXEC, 10);
        const int browserOut = ::fcntl(answers[1], F_DUPFD_CLOEXEC, 10);
        for (int fd : {commands[0], commands[1], answers[0], answers[1]}) ::close(fd);
        const std::vector<std::string> args{
            "--headless",
            "--no-sandbox",  // the tests may run as root, where the sandbox refuses to start
            "--disable-gpu",
            "--disable-dev-shm-usage",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--hide-scrollbars",  // a picture as wide as the window
            "--remote-debugging-pipe",
            "--user-data-dir=" + (folder_ / "browser-profile").string(),
            "--window-size=" + std::to_string(width) + "," + std::to_string(height),
            "about:blank"};
        const SpawnVectors vectors(Program(), args, {});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder_ / "browser.out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder_ / "browser.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, browserIn, 3);
        posix_spawn_file_actions_adddup2(&actions, browserOut, 4);
        const int spawned = ::posix_spawnp(&pid_, Program().c_str(), &actions, nullptr, vectors.Argv(), vectors.Envp());
        posix_spawn_file_actions_destroy(&actions);
        ::close(browserIn);
        ::close(browserOut);
        to_ = toBrowser;
        from_ = fromBrowser;
        if (spawned != 0) {
            pid_ = -1;
            error_ = "cannot start " + Program() + " (Debian's package chromium; scripts/install-deps.sh installs it): " +
                     std::strerror(spawned);
            return;
        }
        json targets = Call("Target.getTargets");
        if (!error_.empty()) return;
        for (const auto& t : targets["targetInfos"])
            if (t["type"] == "page") target_ = t["targetId"];
        if (target_.empty()) {
            error_ = "the browser opened no page";
            return;
        }
        session_ = Call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}}).value("sessionId", "");
        Call("Page.enable", json::object(), session_);
        Call("Runtime.enable", json::object(), session_);
    }

    ~HeadlessBrowser() {
        if (pid_ > 0) {
            if (error_.empty()) Send("Browser.close", json::object(), "");
            const auto end = Clock::now() + std::chrono::seconds(5);
            int status = 0;
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (Clock::now() >= end) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
    }
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Empty while all is well; else what went wrong first.
    const std::string& Error() const { return error_; }
    std::string Log() const {
        std::ifstream in(folder_ / "browser.err");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs `source` in every document before the document's own scripts.
    void BeforeEveryDocument(const std::string& source) {
        Call("Page.addScriptToEvaluateOnNewDocument", {{"source", source}}, session_);
    }

    // Opens `url` in the page and waits for its load event.
    void Open(const std::string& url) {
        const std::size_t seen = events_.size();
        Call("Page.navigate", {{"url", url}}, session_);
        const auto end = Clock::now() + kWait;
        while (error_.empty() && Clock::now() < end) {
            for (std::size_t i = seen; i < events_.size(); ++i)
                if (events_[i].value("method", "") == "Page.loadEventFired") return;
            Read(end);
        }
        Fail("awaited the load of " + url);
    }

    // The value of a JavaScript expression in the page (JSON values only).
    json Evaluate(const std::string& expression) {
        const json answer =
            Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}},
                 session_);
        if (answer.contains("exceptionDetails")) {
            Fail("the page could not evaluate " + expression + ": " + answer["exceptionDetails"].dump());
            return nullptr;
        }
        return answer["result"].value("value", json());
    }

    // Waits until `expression` is true in the page, at most `limit`. False
    // (and a failure naming `what` and the page's text) when it never is.
    bool WaitFor(const std::string& what, const std::string& expression,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = Clock::now() + limit;
        while (error_.empty()) {
            if (Evaluate("Boolean(" + expression + ")") == true) return true;
            if (Clock::now() >= end) break;
            Read(Clock::now() + std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "awaited " << what << " in the page for " << limit.count() << " ms (" << expression
                      << "); the page showed:\n"
                      << Evaluate("document.body ? document.body.innerText : ''").dump();
        return false;
    }

    // The events of this kind the browser sent so far.
    std::vector<json> Events(const std::string& method) {
        Read(Clock::now());
        std::vector<json> found;
        for (const auto& e : events_)
            if (e.value("method", "") == method) found.push_back(e);
        return found;
    }

    // A PNG of the page from its top, as wide as the window and at most
    // `mostHeight` pixels high.
    std::string Screenshot(double mostHeight) {
        const json metrics = Call("Page.getLayoutMetrics", json::object(), session_);
        const json size = metrics["cssContentSize"];
        const json shot = Call("Page.captureScreenshot",
                               {{"format", "png"},
                                {"captureBeyondViewport", true},
                                {"clip",
                                 {{"x", 0},
                                  {"y", 0},
                                  {"width", size.value("width", 1400.0)},
                                  {"height", std::min(mostHeight, size.value("height", 1000.0))},
                                  {"scale", 1}}}},
                               session_);
        return Base64Decode(shot.value("data", ""));
    }

    // Sends a command and waits for its answer: the result, or null (and
    // Error() says why).
    json Call(const std::string& method, const json& params = json::object(), const std::string& session = "") {
        if (!error_.empty()) return nullptr;
        const int id = Send(method, params, session);
        const auto end = Clock::now() + kWait;
        while (error_.empty()) {
            for (auto it = answers_.begin(); it != answers_.end(); ++it) {
                if (it->first != id) continue;
                json answer = std::move(it->second);
                answers_.erase(it);
                if (answer.contains("error")) {
                    Fail(method + " was refused: " + answer["error"].dump());
                    return nullptr;
                }
                return answer.value("result", json::object());
            }
            if (Clock::now() >= end) {
                Fail("awaited the browser's answer to " + method);
                break;
            }
            Read(end);
        }
        return nullptr;
    }

private:
    static constexpr std::chrono::seconds kWait{30};

    void Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        ADD_FAILURE() << why << "\nbrowser log:\n" << Log();
    }

    int Send(const std::string& method, const json& params, const std::string& session) {
        const int id = ++lastId_;
        json message = {{"id", id}, {"method", method}, {"params", params}};
        if (!session.empty()) message["sessionId"] = session;
        std::string text = message.dump();
        text.push_back('\0');
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::write(to_, text.data() + sent, text.size() - sent);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                error_ = "the browser's pipe is closed (the browser ended)";
                return id;
            }
            sent += static_cast<std::size_t>(n);
        }
        return id;
    }

    // Reads what the browser sent until `until`, or until one message came.
    void Read(Clock::time_point until) {
        for (;;) {
            const auto nul = buffer_.find('\0');
            if (nul != std::string::npos) {
                json message = json::parse(buffer_.substr(0, nul), nullptr, false);
                buffer_.erase(0, nul + 1);
                if (message.contains("id")) {
                    const int id = message["id"].get<int>();  // before the message is moved
                    answers_[id] = std::move(message);
                } else
                    events_.push_back(std::move(message));
                return;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{from_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left)));
            if (ready == 0) return;
            if (ready < 0) {
                if (errno == EINTR) continue;
                return;
            }
            char chunk[65536];
            const ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) {
                error_ = "the browser ended";
                return;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    static std::string Base64Decode(const std::string& text) {
        std::string out;
        int bits = 0, value = 0;
        for (char c : text) {
            int digit;
            if (c >= 'A' && c <= 'Z') digit = c - 'A';
            else if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
            else if (c >= '0' && c <= '9') digit = c - '0' + 52;
            else if (c == '+') digit = 62;
            else if (c == '/') digit = 63;
            else continue;
            value = (value << 6) | digit;
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out.push_back(static_cast<char>((value >> bits) & 0xFF));
            }
        }
        return out;
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string error_;
    std::string target_;
    std::string session_;
    int lastId_ = 0;
    std::string buffer_;
    std::map<int, json> answers_;
    std::vector<json> events_;
};

}  // namespace overta::testing
