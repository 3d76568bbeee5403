// Input as an operator types it, everything at once and then the end of
// input: on a terminal (a pseudo-terminal with echo off, ended by Ctrl+D) or
// through a pipe (never a terminal, ended by closing it).
#pragma once

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

namespace overta::console {

class TypedInput {
public:
    TypedInput(std::string_view typed, bool terminal) {
        if (terminal) {
            EXPECT_EQ(openpty(&writeEnd_, &readEnd_, nullptr, nullptr, nullptr), 0);
            termios mode{};
            EXPECT_EQ(tcgetattr(readEnd_, &mode), 0);
            mode.c_lflag &= static_cast<tcflag_t>(~ECHO);
            EXPECT_EQ(tcsetattr(readEnd_, TCSANOW, &mode), 0);
            Type(typed);
            // Ctrl+D hands over an unfinished line; at the start of one it
            // is the end of input.
            if (!typed.empty() && typed.back() != '\n') Type("\x04");
            Type("\x04");
        } else {
            int fds[2] = {-1, -1};
            EXPECT_EQ(pipe(fds), 0);
            readEnd_ = fds[0];
            writeEnd_ = fds[1];
            Type(typed);
            close(writeEnd_);
            writeEnd_ = -1;
        }
    }
    ~TypedInput() {
        if (writeEnd_ >= 0) close(writeEnd_);
        close(readEnd_);
    }
    TypedInput(const TypedInput&) = delete;
    TypedInput& operator=(const TypedInput&) = delete;

    // What the program reads.
    int Fd() const { return readEnd_; }

private:
    void Type(std::string_view text) {
        EXPECT_EQ(write(writeEnd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    int readEnd_ = -1;
    int writeEnd_ = -1;
};

}  // namespace overta::console
