// Writes state files on a thread of its own, so the server's loop never waits
// for the disk while a download streams in. Only the latest state of each
// controller matters: a newer one replaces a queued older one, and the states
// of one controller reach the disk in the order they were taken (one writer
// thread). Each write is atomic (StateStore).
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim/service/StateStore.h"

namespace overta::service {

class BackgroundSaver {
public:
    using Log = void (*)(const std::string& line);

    explicit BackgroundSaver(const StateStore& store);
    // Writes whatever is still queued, then stops.
    ~BackgroundSaver();
    BackgroundSaver(const BackgroundSaver&) = delete;
    BackgroundSaver& operator=(const BackgroundSaver&) = delete;

    void SetLog(Log log);
    // Queues `state` as the content of controller `name`'s state file.
    void Submit(const std::string& name, nlohmann::json state);
    // Returns when everything submitted so far is on disk (or failed and was
    // logged).
    void Flush();

private:
    void Work();

    const StateStore& store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::map<std::string, nlohmann::json> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    Log log_ = nullptr;
    std::thread thread_;
};

}  // namespace overta::service
