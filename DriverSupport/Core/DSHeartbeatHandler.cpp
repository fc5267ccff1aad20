#include "DriverSupport/DSHeartbeatHandler.h"

#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSHeartbeatManager.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"

#include <cinttypes>
#include <limits>

namespace Tavro {
namespace DriverSupport {

namespace {

const char* const LOG_CLASS = "DSHeartbeatHandler";

constexpr uint64_t MILLISECONDS_PER_SECOND = 1000;

} // namespace

DSHeartbeatHandler::DSHeartbeatHandler(Support::ILogger& in_logger, DSHeartbeatClock& in_clock)
    : m_logger(&in_logger),
      m_managerLogger(nullptr),
      m_clock(in_clock),
      m_lastSendTime(in_clock.GetCurrentTimeMs(&in_logger)),
      m_isStopped(false),
      m_manager(nullptr),
      m_registration(0)
{
    in_logger.LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "DSHeartbeatHandler");
}

DSHeartbeatHandler::~DSHeartbeatHandler() = default;

uint64_t DSHeartbeatHandler::GetNextHeartbeatSendTimeConst() const
{
    Support::CriticalSectionLock lock(m_handlerLock);
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "GetNextHeartbeatSendTimeConst");
    const uint64_t interval = GetHeartbeatInterval();
    if (interval < (std::numeric_limits<uint64_t>::max() - m_lastSendTime) / MILLISECONDS_PER_SECOND)
    {
        return m_lastSendTime + interval * MILLISECONDS_PER_SECOND;
    }
    m_logger->LogWarning(
        DS_LOG_NAMESPACE, LOG_CLASS, "GetNextHeartbeatSendTimeConst",
        "The heartbeat interval is %" PRIu64 " seconds.It will overflow when converting to milliseconds.", interval);
    return std::numeric_limits<uint64_t>::max();
}

uint64_t DSHeartbeatHandler::GetNextHeartbeatSendTime()
{
    Support::CriticalSectionLock lock(m_handlerLock);
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "GetNextHeartbeatSendTime");
    const uint64_t nextSendTime = GetNextHeartbeatSendTimeConst();
    m_logger->LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "GetNextHeartbeatSendTime",
                       "Next heartbeat send time for handler %s is %llu.", GetUniqueId().c_str(),
                       static_cast<unsigned long long>(nextSendTime));
    return nextSendTime;
}

bool DSHeartbeatHandler::SendHeartbeat()
{
    // Taken before the first line: a Stop on another thread may switch the
    // logger and let the owner destroy the old one.
    Support::CriticalSectionLock lock(m_handlerLock);
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "SendHeartbeat");
    m_logger->LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "SendHeartbeat", "Attempting to send a heartbeat with handler %s.",
                       GetUniqueId().c_str());
    if (m_isStopped)
    {
        m_logger->LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "SendHeartbeat", "The heartbeat handler %s has been stopped.",
                           GetUniqueId().c_str());
    }
    else
    {
        try
        {
            HandleSendHeartbeat();
        }
        catch (Support::ErrorException& e)
        {
            m_logger->LogWarning(DS_LOG_NAMESPACE, LOG_CLASS, "SendHeartbeat",
                                 "Heartbeat handler %s: An error had occurred while attempting to send a heartbeat. "
                                 "Error Detail: %s",
                                 GetUniqueId().c_str(), DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8().c_str());
        }
        catch (...)
        {
            m_logger->LogWarning(DS_LOG_NAMESPACE, LOG_CLASS, "SendHeartbeat",
                                 "Heartbeat handler %s: An unknown error had occurred while attempting to send a "
                                 "heartbeat.",
                                 GetUniqueId().c_str());
        }
    }
    m_lastSendTime = m_clock.GetCurrentTimeMs(m_logger);
    return !m_isStopped;
}

void DSHeartbeatHandler::SetHeartbeatManagerLogger(Support::ILogger& in_managerLogger)
{
    Support::CriticalSectionLock lock(m_handlerLock);
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "SetHeartbeatManagerLogger");
    m_managerLogger = &in_managerLogger;
    if (m_isStopped)
    {
        // Stopped before registration: the owner's logger may be gone.
        m_logger = m_managerLogger;
    }
}

void DSHeartbeatHandler::Stop()
{
    DSHeartbeatManager* manager = nullptr;
    uint64_t registration = 0;
    {
        // Waits here for an attempt in progress.
        Support::CriticalSectionLock lock(m_handlerLock);
        m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "Stop");
        m_logger->LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "Stop", "Attempting to stop heartbeat handler %s.",
                           GetUniqueId().c_str());
        if (!m_isStopped)
        {
            m_logger->LogWarning(DS_LOG_NAMESPACE, LOG_CLASS, "Stop",
                                 "This is the last log entry for the heartbeat handler %s in this log file. "
                                 "Subsequent log entries will be logged to the file of the logger associated with "
                                 "the heartbeat manager.",
                                 GetUniqueId().c_str());
        }
        SwitchToHeartBeatManagerLoggerAndStop();
        manager = m_manager;
        registration = m_registration;
    }
    // From here on the manager may delete this handler: only the copies are
    // used.
    if (nullptr != manager)
    {
        manager->ReleaseStoppedHandler(registration);
    }
}

void DSHeartbeatHandler::SetRegistration(DSHeartbeatManager& in_manager, uint64_t in_registration)
{
    Support::CriticalSectionLock lock(m_handlerLock);
    m_manager = &in_manager;
    m_registration = in_registration;
}

void DSHeartbeatHandler::SwitchToHeartBeatManagerLoggerAndStop()
{
    Support::CriticalSectionLock lock(m_handlerLock);
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "SwitchToHeartBeatManagerLoggerAndStop");
    if (m_isStopped)
    {
        return;
    }
    if (nullptr != m_managerLogger)
    {
        m_logger = m_managerLogger;
    }
    m_isStopped = true;
    m_logger->LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "SwitchToHeartBeatManagerLoggerAndStop",
                       "Signaled the heartbeat handler to stop.");
}

} // namespace DriverSupport
} // namespace Tavro
