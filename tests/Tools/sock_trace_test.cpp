// The socket layer with the trace on at its most detailed level: received
// and sent bytes (browser sign-in redirects carry authorisation codes) reach
// the trace as counts, never as contents. Runs in its own process with
// HK7FZ naming a trace file (see periphery.cmake).
#include "TraceFileTesting.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Tools/sock.h"
#include "Tools/trace.h"

namespace
{
// A token repeated often enough that whole copies land inside every layout
// of a hex-dump row (text and hex columns, split in halves).
std::string payload()
{
    std::string text;
    while (text.size() < 96)
        text += "TOKEN-";
    return text;
}

// The token as it would appear in a dump's text column and hex column.
bool shows_payload(const std::string& trace)
{
    return trace.find("TOKEN") != std::string::npos || trace.find("54 4F 4B 45 4E") != std::string::npos;
}

int connect_loopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(SockTrace, PayloadBytesAreTracedByCountOnly)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty()) << "HK7FZ must name a trace file";
    ASSERT_TRUE(tavro_trace_on());
    const long start = FerrowTest::FileSize(path);

    const int listener = sock_bind("localhost", 0);
    ASSERT_GE(listener, 0);
    int port = 0;
    ASSERT_EQ(0, sock_addr(listener, nullptr, &port, nullptr, 0));
    const int client = connect_loopback(port);
    ASSERT_GE(client, 0);
    const int server = sock_accept(listener);
    ASSERT_GE(server, 0);

    const std::string secret = payload();
    const int size = static_cast<int>(secret.size());
    ASSERT_EQ(size, send(client, secret.data(), secret.size(), 0));
    char buffer[256];
    ASSERT_EQ(size, sock_recv(server, buffer, sizeof buffer));
    ASSERT_EQ(size, sock_send(server, secret.data(), size));
    ASSERT_EQ(size, recv(client, buffer, secret.size(), MSG_WAITALL));
    ASSERT_EQ(0, sock_setopt(server, SOCKOPT_KEEPALIVE, 1));
    close(client);
    sock_close(server);
    sock_close(listener);

    const std::string trace = FerrowTest::ReadFileFrom(path, start);
    const std::string received = "skt=" + std::to_string(server) + " size=256: " + std::to_string(size);
    const std::string sent = "skt=" + std::to_string(server) + " size=" + std::to_string(size) + ": " +
                             std::to_string(size);
    EXPECT_NE(std::string::npos, trace.find(received)) << trace;
    EXPECT_NE(std::string::npos, trace.find(sent)) << trace;
    EXPECT_FALSE(shows_payload(trace)) << trace;
    // A value of 1 second keeps at least one probe.
    EXPECT_NE(std::string::npos, trace.find("val=1 => delay=1 retry=1 count=1")) << trace;

    // The same search does find the payload when it is dumped: the check
    // above would catch a dump.
    const long control = FerrowTest::FileSize(path);
    TAVRO_TDUMP(3, secret.data(), size, "control");
    EXPECT_TRUE(shows_payload(FerrowTest::ReadFileFrom(path, control)));
}
} // namespace
