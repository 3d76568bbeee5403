/*
 * Validates the text of a TCP listening address and converts between it and "tcp:HOST:PORT".
 * ParseTcpEndpoint splits the text at its last colon. It checks the port as an unsigned decimal
 * number up to 65535, and the host as four dotted octets whose first one is 127. TcpEndpointOf
 * strips the scheme prefix before parsing, and TcpAddress builds the prefixed form back from an
 * endpoint.
 */
#include "sim/service/ServiceAddress.h"

#include <charconv>
#include <vector>

namespace overta::service {
namespace {

// A decimal number of 1 to 3 digits up to 255 (no sign, no leading zero
// that could be read as octal elsewhere).
std::optional<unsigned> Octet(std::string_view text) {
    // For example "0" and "255" pass, while "08", "256" and "1234" fail.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 255) return std::nullopt;
    return value;
}

std::optional<std::vector<unsigned>> DottedIpv4(std::string_view host) {
    std::vector<unsigned> octets;
    for (;;) {
        const auto dot = host.find('.');
        auto octet = Octet(host.substr(0, dot));
        if (!octet) return std::nullopt;
        octets.push_back(*octet);
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    if (octets.size() != 4) return std::nullopt;
    return octets;
}

}  // namespace

std::optional<TcpEndpoint> ParseTcpEndpoint(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<TcpEndpoint> {
        if (error != nullptr) *error = why;
        return std::nullopt;
    };
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return fail("\"" + std::string(text) + "\" is not HOST:PORT");
    const std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    unsigned number = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    // The empty test comes before the other checks' results matter: from_chars on an empty port
    // reports an error anyway, and the message names the port as given.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || number > 65535)
        return fail("\"" + std::string(port) + "\" is not a port number (0 to 65535)");
    auto octets = DottedIpv4(host);
    // Names such as "localhost" are refused here as well, because only numeric dotted addresses
    // parse.
    if (!octets || (*octets)[0] != 127)
        return fail("\"" + std::string(host) + "\" is not a loopback address (127.x.x.x): ovsim serves this machine only");
    return TcpEndpoint{std::string(host), static_cast<std::uint16_t>(number)};
}

std::optional<TcpEndpoint> TcpEndpointOf(std::string_view address) {
    // No error text is collected here: a non-TCP address and a malformed one both give nullopt.
    if (address.substr(0, kTcpScheme.size()) != kTcpScheme) return std::nullopt;
    return ParseTcpEndpoint(address.substr(kTcpScheme.size()));
}

std::string TcpAddress(const TcpEndpoint& endpoint) {
    return std::string(kTcpScheme) + endpoint.host + ":" + std::to_string(endpoint.port);
}

}  // namespace overta::service
