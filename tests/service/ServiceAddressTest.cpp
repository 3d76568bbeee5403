// The TCP form of an ovsim address: loopback IPv4 only, a port of 16 bits.
#include "sim/service/ServiceAddress.h"

#include <gtest/gtest.h>

namespace overta::service {
namespace {

TEST(ServiceAddress, ListenEndpointsAreLoopbackHostAndPort) {
    struct Case {
        const char* text;
        std::optional<TcpEndpoint> endpoint;
    };
    const Case cases[] = {
        {"127.0.0.1:0", TcpEndpoint{"127.0.0.1", 0}},
        {"127.0.0.1:65535", TcpEndpoint{"127.0.0.1", 65535}},
        {"127.45.6.200:5000", TcpEndpoint{"127.45.6.200", 5000}},
        // Other machines could reach these, or a name would have to be resolved first.
        {"0.0.0.0:5000", std::nullopt},
        {"192.168.1.4:5000", std::nullopt},
        {"128.0.0.1:5000", std::nullopt},
        {"localhost:5000", std::nullopt},
        {"::1:5000", std::nullopt},
        // Malformed.
        {"127.0.0.1", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:-1", std::nullopt},
        {"127.0.0.1:80x", std::nullopt},
        {"127.0.0:80", std::nullopt},
        {"127.0.0.1.1:80", std::nullopt},
        {"127.0.0.256:80", std::nullopt},
        {"127.0.0.01:80", std::nullopt},
        {":80", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ParseTcpEndpoint(c.text, &error), c.endpoint) << c.text;
        // The error text is written exactly when parsing fails and stays empty on success.
        EXPECT_EQ(error.empty(), c.endpoint.has_value()) << c.text << ": " << error;
    }
    std::string error;
    ParseTcpEndpoint("10.0.0.1:80", &error);
    // A well-formed address outside loopback gets its own reason in the error text.
    EXPECT_NE(error.find("not a loopback address"), std::string::npos) << error;
}

TEST(ServiceAddress, ClientAddressesNameTcpOrASocketPath) {
    // Client addresses carry a "tcp:" prefix, and TcpAddress writes back the form that
    // TcpEndpointOf reads.
    EXPECT_EQ(TcpEndpointOf("tcp:127.0.0.1:4100"), (TcpEndpoint{"127.0.0.1", 4100}));
    EXPECT_EQ(TcpAddress(TcpEndpoint{"127.0.0.1", 4100}), "tcp:127.0.0.1:4100");
    EXPECT_EQ(TcpEndpointOf("/run/user/1000/ovsim.sock"), std::nullopt);
    // Neither a non-loopback host nor a bare host:port without the prefix counts as a TCP client
    // address.
    EXPECT_EQ(TcpEndpointOf("tcp:10.1.1.1:4100"), std::nullopt);
    EXPECT_EQ(TcpEndpointOf("127.0.0.1:4100"), std::nullopt);
}

}  // namespace
}  // namespace overta::service
