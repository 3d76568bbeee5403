/*
 * Resolves the ovsim address from OVSIM_SOCKET, or the channel's default path when unset or empty.
 */
#include "device/OvsimSocket.h"

#include <cstdlib>

#include "sim/service/MessageChannel.h"

namespace overta::device {

std::string OvsimSocketPath() {
    const char* socket = std::getenv(kOvsimSocketVariable);
    if (socket != nullptr && socket[0] != '\0') return socket;
    return service::DefaultSocketPath();
}

}  // namespace overta::device
