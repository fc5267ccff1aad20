/*
 * Bounds the socket waits of the current thread by a deadline for as long as an object lives.
 * Nested objects can only tighten the bound, and each destructor puts back the deadline it found,
 * so they must end in reverse order on the thread that made them.
 */
#include "driver/HiveClient/DruneSocketDeadline.h"

#include "driver/HiveClient/DruneHiveCxnFactory.h"

#include <thrift/transport/TSocket.h>

#include <algorithm>
#include <climits>

namespace Tavro {
namespace Drune {

namespace {

thread_local std::optional<DruneSocketDeadline::Clock::time_point> t_deadline;

} // namespace

std::optional<DruneSocketDeadline::Clock::time_point> DruneSocketDeadline::ThreadDeadline()
{
    return t_deadline;
}

DruneSocketDeadline::DruneSocketDeadline(apache::thrift::transport::TSocket*& io_socketSlot,
                                         const DruneSettings& in_settings, Clock::time_point in_deadline)
    : m_socket(io_socketSlot), m_settings(in_settings), m_deadline(in_deadline), m_outerThreadDeadline(t_deadline)
{
    if (t_deadline && *t_deadline < m_deadline)
    {
        m_deadline = *t_deadline;
    }
    t_deadline = m_deadline;
    // Without a socket the deadline still stands for the thread, where ThreadDeadline hands it
    // out.
    if (nullptr == m_socket)
    {
        return;
    }
    const int wait =
        BoundedWait(DruneHiveCxnFactory::SocketTimeoutMilliseconds(m_settings), m_deadline - Clock::now());
    m_socket->setRecvTimeout(wait);
    m_socket->setSendTimeout(wait);
}

DruneSocketDeadline::~DruneSocketDeadline()
{
    t_deadline = m_outerThreadDeadline;
    if (!m_isForgotten && nullptr != m_socket)
    {
        DruneHiveCxnFactory::ApplySocketTimeout(*m_socket, m_settings);
    }
}

int DruneSocketDeadline::BoundedWait(int in_socketMilliseconds, Clock::duration in_remaining)
{
    // Rounded up, so that a wait never ends before the deadline.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(in_remaining).count();
    // At least 1, because Thrift takes a time-out of 0 as no limit. With 1500.2 ms left this gives
    // 1501; a socket time-out of 1000 then wins, while one of 0 leaves 1501.
    const int bounded = static_cast<int>(std::clamp<decltype(remaining)>(remaining, 1, INT_MAX));
    return (in_socketMilliseconds <= 0) ? bounded : std::min(in_socketMilliseconds, bounded);
}

} // namespace Drune
} // namespace Tavro
