// Bookkeeping shared by the two readers: each check is recorded with its
// values, the first failure becomes the result's failure and reason.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "shared/TextFormat.h"
#include "updater/image/ImageReadResult.h"

namespace overta::image::detail {

class CheckLog {
public:
    CheckLog(ImageReadResult& result, ReadMode mode) : result_(result), mode_(mode) {}

    // Records the check; returns true when the read should go on.
    bool Check(bool passed, ReadFailure failure, std::string name, std::string detail) {
        if (!passed && result_.failure == ReadFailure::None) {
            result_.failure = failure;
            result_.reason = name + ": " + detail;
        }
        result_.checks.push_back({std::move(name), passed, std::move(detail)});
        return passed || mode_ == ReadMode::Diagnose;
    }
    // A failure after which nothing more can be read.
    void Fatal(ReadFailure failure, std::string name, std::string detail) {
        Check(false, failure, std::move(name), std::move(detail));
    }
    // Hands the result over (moved, not copied: it carries every check's
    // texts); the log is done with it.
    ImageReadResult&& Finish() {
        result_.ok = result_.failure == ReadFailure::None;
        return std::move(result_);
    }

private:
    ImageReadResult& result_;
    ReadMode mode_;
};

}  // namespace overta::image::detail
