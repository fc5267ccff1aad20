// A TCP proxy between a client under test and a server, both on this host,
// standing for the load balancers, NAT gateways and front ends that sit
// between real users and their servers: it can reset either side of the
// connections it holds, swallow traffic silently, cut connections that stay
// idle, cap the connections of one client, and refuse new connections.
//
//     FerrowTest::TcpProxy proxy(serverPort);          // listens on 127.0.0.1:proxy.Port()
//     connect the client to proxy.Port() ...
//     proxy.Reset(FerrowTest::ProxySide::Client);      // every client side gets a RST
//     proxy.SetBlackHole(true);                        // nothing moves either way
//     proxy.SetIdleCut(std::chrono::seconds(2), FerrowTest::IdleCut::Silent);
//     proxy.SetMaxConnectionsPerClient(1);
//     proxy.Counts().accepted ...
//
// One thread of its own serves every connection (a poll loop); each call
// below is carried out by that thread before the call returns, so a test
// that calls Reset knows the resets were sent. The destructor closes every
// socket and joins the thread. Calls are safe from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace FerrowTest
{

// The sides of a proxied connection: the client's connection to the proxy
// and the proxy's connection to the server.
enum class ProxySide
{
    Client,
    Server,
    Both
};

// What the proxy does with a connection idle past its time-out.
enum class IdleCut
{
    // Resets the client side and leaves the server side open: a middlebox
    // that forgot the flow, the server never told.
    ResetClient,
    // Resets both sides.
    ResetBoth,
    // Keeps both sides open and moves nothing more on that connection: a
    // flow dropped silently, each end waits for the other.
    Silent
};

struct TcpProxyCounts
{
    std::size_t accepted = 0;     // connections accepted, those the cap refused included
    std::size_t open = 0;         // connections whose client side is open now
    std::size_t refusedByCap = 0; // reset at once for being past the per-client cap
    std::size_t cutIdle = 0;      // cut (either way) for being idle
};

class TcpProxy
{
public:
    // Listens on 127.0.0.1, port 0, and forwards each connection to a new
    // connection to targetHost:targetPort (a numeric IPv4 address). A client
    // the target refuses is reset. Throws std::system_error when it cannot
    // listen.
    explicit TcpProxy(int targetPort, std::string targetHost = "127.0.0.1");
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    // The port clients connect to.
    int Port() const;

    // Resets (SO_LINGER 0, then close) the chosen side of every connection
    // held now. A side left open when its peer was reset is silent from then
    // on: what arrives on it is read and dropped, and its close is noticed.
    void Reset(ProxySide side);

    // While on, nothing is forwarded in either direction on any connection,
    // and both sockets of each stay open; bytes wait in the sockets' buffers
    // and move again when it is turned off, as a link that dropped packets
    // for a while and then recovered. New connections are still accepted.
    void SetBlackHole(bool on);

    // Cuts, in the given way, every connection over which no byte moved
    // either way for the time given (zero, the default: never).
    void SetIdleCut(std::chrono::milliseconds idle, IdleCut how);

    // At most this many connections of one client address at once (counted
    // by open client sides); a connection past it is reset as soon as it is
    // accepted. Zero, the default: no cap.
    void SetMaxConnectionsPerClient(std::size_t cap);

    // Closes the port: a new connection is refused from then on (nothing
    // listens), as by a server or front end that stopped taking them; the
    // connections held go on.
    void StopListening();

    TcpProxyCounts Counts() const;

private:
    class Loop;
    std::unique_ptr<Loop> m_loop;
};

} // namespace FerrowTest
