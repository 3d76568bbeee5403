// The single-instance name as an abstract Unix socket (see NamedMutex.h).
#include "platform/NamedMutex.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace overta::platform {

NamedMutex::NamedMutex(std::string name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract names start with a NUL byte and are not NUL-terminated; the
    // first byte of sun_path stays 0.
    if (name.empty()) {
        error_ = EINVAL;
        return;
    }
    name_ = BoundLockName(name);
    if (name_.size() > sizeof(address.sun_path) - 1) {
        error_ = ENAMETOOLONG;
        return;
    }
    std::memcpy(address.sun_path + 1, name_.data(), name_.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int bindError = errno;
        close(fd);
        if (bindError == EADDRINUSE) {
            alreadyExisted_ = true;
        } else {
            error_ = bindError;
        }
        return;
    }
    held_ = fd;
}

NamedMutex::~NamedMutex() {
    if (held_ != kNone) {
        close(static_cast<int>(held_));
    }
}

}  // namespace overta::platform
