/*
 * Writes submitted JSON states to the StateStore on its own thread. Submit replaces any pending
 * state of the same name, so only the latest is written. The worker saves each batch outside the
 * lock. Flush waits until nothing is queued or being written, and destruction writes what remains
 * before the thread ends.
 */
#include "sim/service/BackgroundSaver.h"

namespace overta::service {

BackgroundSaver::BackgroundSaver(const StateStore& store) : store_(store), thread_([this] { Work(); }) {}

BackgroundSaver::~BackgroundSaver() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundSaver::SetLog(Log log) {
    std::lock_guard lock(mutex_);
    log_ = log;
}

void BackgroundSaver::Submit(const std::string& name, nlohmann::json state) {
    {
        std::lock_guard lock(mutex_);
        pending_[name] = std::move(state);
    }
    wake_.notify_all();
}

void BackgroundSaver::Flush() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pending_.empty() && !writing_; });
}

void BackgroundSaver::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        // Stopping with states still queued writes them first, so the destructor drains the queue.
        if (pending_.empty()) break;  // stopping, nothing left to write
        auto batch = std::move(pending_);
        pending_.clear();
        writing_ = true;
        // Copied under the lock, so SetLog during a save takes effect for the next batch.
        const Log log = log_;
        // Unlocked during saves so Submit does not block; states submitted meanwhile go into the
        // next batch.
        lock.unlock();
        for (auto& [name, state] : batch) {
            std::string error;
            if (!store_.Save(name, state.dump(), &error) && log != nullptr)
                log("ovsim: cannot save " + name + ": " + error);
        }
        lock.lock();
        writing_ = false;
        done_.notify_all();
    }
}

}  // namespace overta::service
