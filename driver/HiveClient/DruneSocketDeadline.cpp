#include "driver/HiveClient/DruneSocketDeadline.h"

#include "driver/HiveClient/DruneHiveCxnFactory.h"

#include <thrift/transport/TSocket.h>

#include <algorithm>
#include <climits>

namespace Tavro {
namespace Drune {

DruneSocketDeadline::DruneSocketDeadline(apache::thrift::transport::TSocket* io_socket,
                                         const DruneSettings& in_settings, Clock::time_point in_deadline)
    : m_socket(io_socket), m_settings(in_settings), m_deadline(in_deadline)
{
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
    if (nullptr != m_socket)
    {
        DruneHiveCxnFactory::ApplySocketTimeout(*m_socket, m_settings);
    }
}

int DruneSocketDeadline::BoundedWait(int in_socketMilliseconds, Clock::duration in_remaining)
{
    // Rounded up, so that a wait never ends before the deadline.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(in_remaining).count();
    const int bounded = static_cast<int>(std::clamp<decltype(remaining)>(remaining, 1, INT_MAX));
    return (in_socketMilliseconds <= 0) ? bounded : std::min(in_socketMilliseconds, bounded);
}

} // namespace Drune
} // namespace Tavro
