// A deadline over the waits of one server connection's socket. The socket
// time-out bounds one wait; a query or login time-out bounds the whole call,
// so while a deadline is on, every connect, send and receive of the socket
// ends at the deadline at the latest. A reply the deadline cut off leaves the
// stream out of step: the caller must not use the connection again.
//
// The deadline also holds for the thread that set it: a socket this thread
// opens meanwhile (a reconnect, an HTTP connection opened at its first call,
// a connection taken to cancel) takes it too.
#pragma once

#include <chrono>
#include <optional>

namespace apache {
namespace thrift {
namespace transport {
class TSocket;
} // namespace transport
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace Drune {

class DruneSettings;

class DruneSocketDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    // Bounds the waits of the socket in io_socketSlot by in_deadline; a null
    // slot (a transport that opens its socket later) is left as it is. The
    // slot is the connection's, which must outlive this.
    DruneSocketDeadline(apache::thrift::transport::TSocket*& io_socketSlot, const DruneSettings& in_settings,
                        Clock::time_point in_deadline);

    // The socket time-outs of the settings again, for the socket the slot
    // holds now (one opened meanwhile included).
    ~DruneSocketDeadline();

    DruneSocketDeadline(const DruneSocketDeadline&) = delete;
    DruneSocketDeadline& operator=(const DruneSocketDeadline&) = delete;

    // The connection went (given up within the scope): its socket is not
    // touched again.
    void Forget() { m_isForgotten = true; }

    // True once the deadline has come: a wait that timed out now was ended
    // by it, not by the socket time-out.
    bool HasPassed() const { return Clock::now() >= m_deadline; }

    // The earliest deadline the calling thread is under, if any.
    static std::optional<Clock::time_point> ThreadDeadline();

    // The wait in milliseconds for a socket time-out of in_socketMilliseconds
    // (0 for none) with in_remaining left before the deadline: the shorter of
    // the two, at least 1 ms, since Thrift reads 0 as no time-out at all.
    static int BoundedWait(int in_socketMilliseconds, Clock::duration in_remaining);

private:
    apache::thrift::transport::TSocket*& m_socket;
    const DruneSettings& m_settings;
    Clock::time_point m_deadline;
    std::optional<Clock::time_point> m_outerThreadDeadline;
    bool m_isForgotten = false;
};

} // namespace Drune
} // namespace Tavro
