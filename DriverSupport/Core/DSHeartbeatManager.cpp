#include "DriverSupport/DSHeartbeatManager.h"

#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace DriverSupport {

namespace {

const char* const LOG_CLASS = "DSHeartbeatManager";
const char* const MAX_SLEEP_INTERVAL_KEY = "HeartBeatManagerMaxSleepInterval";

std::string ReadMaxSleepIntervalSetting()
{
    return DSProductHelper::GetDriverConfiguration(Support::tavro_wstring(MAX_SLEEP_INTERVAL_KEY),
                                                   DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
        .GetAsUTF8();
}

} // namespace

DSHeartbeatManager::DSHeartbeatManager(Support::ILogger& in_logger, DSHeartbeatClock& in_clock)
    : m_logger(&in_logger),
      m_clock(in_clock),
      m_maxSleepInterval(ToMaxSleepInterval(ReadMaxSleepIntervalSetting(), in_logger)),
      m_isStopRequested(false),
      m_loopState(LOOP_NOT_POSTED)
{
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "DSHeartbeatManager");
}

DSHeartbeatManager::~DSHeartbeatManager()
{
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "~DSHeartbeatManager");
    Stop();
}

uint32_t DSHeartbeatManager::ToMaxSleepInterval(const std::string& in_setting, Support::ILogger& in_logger)
{
    if (in_setting.empty())
    {
        return DEFAULT_MAX_SLEEP_INTERVAL_MS;
    }
    try
    {
        const uint32_t seconds = Support::NumberConverter::ConvertStringToUInt32(in_setting, true);
        if (0 == seconds)
        {
            in_logger.LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "ToMaxSleepInterval",
                               "An error had occurred while attempting to convert the value %s passed in for the "
                               "configuration %s as an unsigned 32-bit integer. Error detail: %s",
                               in_setting.c_str(), MAX_SLEEP_INTERVAL_KEY,
                               "The value must be at least 1 second; 0 would make the heartbeat loop never sleep.");
            return DEFAULT_MAX_SLEEP_INTERVAL_MS;
        }
        // In 64 bits: a 32-bit product wraps to a short sleep.
        const uint64_t milliseconds = static_cast<uint64_t>(seconds) * 1000u;
        return static_cast<uint32_t>(std::min<uint64_t>(milliseconds, std::numeric_limits<uint32_t>::max()));
    }
    catch (Support::ErrorException& e)
    {
        in_logger.LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "ToMaxSleepInterval",
                           "An error had occurred while attempting to convert the value %s passed in for the "
                           "configuration %s as an unsigned 32-bit integer. Error detail: %s",
                           in_setting.c_str(), MAX_SLEEP_INTERVAL_KEY,
                           DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8().c_str());
    }
    catch (...)
    {
        in_logger.LogDebug(DS_LOG_NAMESPACE, LOG_CLASS, "ToMaxSleepInterval",
                           "An unknown error had occurred while attempting to convert the value %s passed in for the "
                           "configuration %s as an unsigned 32-bit integer.",
                           in_setting.c_str(), MAX_SLEEP_INTERVAL_KEY);
    }
    return DEFAULT_MAX_SLEEP_INTERVAL_MS;
}

void DSHeartbeatManager::RegisterHeartbeatHandler(Support::AutoPtr<DSHeartbeatHandler> in_handler)
{
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "RegisterHeartbeatHandler");
    {
        Support::CriticalSectionLock lock(m_handlersLock);
        in_handler->SetHeartbeatManagerLogger(*m_logger);
        // Room for this one and for the one the loop may have out for its
        // attempt, so that putting that one back cannot fail.
        m_handlers.reserve(m_handlers.size() + 2);
        m_handlers.TakeOwnership(in_handler.Detach());
        SortHandlers();
    }
    m_wakeUp.Up();
}

void DSHeartbeatManager::PostTo(Support::ITask::Runner& in_runner)
{
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "PostTo");
    {
        Support::CriticalSectionLock lock(m_stopLock);
        m_loopState = LOOP_POSTED;
    }
    try
    {
        in_runner.PostTask(*this);
    }
    catch (...)
    {
        Support::CriticalSectionLock lock(m_stopLock);
        m_loopState = LOOP_NOT_POSTED;
        throw;
    }
}

void DSHeartbeatManager::Run()
{
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "Run");
    {
        Support::CriticalSectionLock lock(m_stopLock);
        if (LOOP_ENDED != m_loopState)
        {
            m_loopState = LOOP_RUNNING;
        }
    }
    while (!LeaveIfStopRequested())
    {
        try
        {
            RunOnce();
        }
        catch (...)
        {
            // Only the clock fails here. The loop must outlive it: leaving
            // would end the pool's worker and leave Stop waiting forever.
            Support::ErrorException::LogCurrentException(*m_logger, DS_LOG_NAMESPACE, LOG_CLASS, "Run");
            m_clock.WaitForWakeUp(m_wakeUp, m_maxSleepInterval);
        }
    }
}

bool DSHeartbeatManager::LeaveIfStopRequested()
{
    Support::CriticalSectionLock lock(m_stopLock);
    if (!m_isStopRequested)
    {
        return false;
    }
    m_loopState = LOOP_ENDED;
    m_stopLock.NotifyAll();
    return true;
}

void DSHeartbeatManager::RunOnce()
{
    uint32_t wait = 0;
    Support::AutoPtr<DSHeartbeatHandler> dueHandler = TakeDueHandler(wait);
    if (dueHandler.Get())
    {
        SendAndPutBack(std::move(dueHandler));
        return;
    }
    m_clock.WaitForWakeUp(m_wakeUp, wait);
}

Support::AutoPtr<DSHeartbeatHandler> DSHeartbeatManager::TakeDueHandler(uint32_t& out_wait)
{
    Support::CriticalSectionLock lock(m_handlersLock);
    out_wait = m_maxSleepInterval;
    if (m_handlers.empty())
    {
        return Support::AutoPtr<DSHeartbeatHandler>();
    }
    const uint64_t nextSendTime = m_handlers.back()->GetNextHeartbeatSendTime();
    const uint64_t now = m_clock.GetCurrentTimeMs(m_logger);
    if (now < nextSendTime)
    {
        out_wait = static_cast<uint32_t>(std::min<uint64_t>(m_maxSleepInterval, nextSendTime - now));
        return Support::AutoPtr<DSHeartbeatHandler>();
    }
    const size_t last = m_handlers.size() - 1;
    Support::AutoPtr<DSHeartbeatHandler> dueHandler(m_handlers.Detach(last));
    m_handlers.DeleteResize(last, nullptr);
    return dueHandler;
}

void DSHeartbeatManager::SendAndPutBack(Support::AutoPtr<DSHeartbeatHandler> in_handler)
{
    bool isActive = true;
    try
    {
        isActive = in_handler->SendHeartbeat();
    }
    catch (...)
    {
        // Its owner may still hold it: it stays listed whatever failed.
        PutBack(std::move(in_handler));
        throw;
    }
    if (isActive)
    {
        PutBack(std::move(in_handler));
    }
}

void DSHeartbeatManager::PutBack(Support::AutoPtr<DSHeartbeatHandler> in_handler)
{
    Support::CriticalSectionLock lock(m_handlersLock);
    m_handlers.TakeOwnership(in_handler.Detach());
    SortHandlers();
}

void DSHeartbeatManager::SortHandlers()
{
    if (m_handlers.size() < 2)
    {
        return;
    }
    // Unstable: handlers due at the same time come in either order.
    std::sort(m_handlers.begin(), m_handlers.end(),
              [](const DSHeartbeatHandler* in_left, const DSHeartbeatHandler* in_right) {
                  return in_left->GetNextHeartbeatSendTimeConst() > in_right->GetNextHeartbeatSendTimeConst();
              });
}

void DSHeartbeatManager::Stop()
{
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "Stop");
    if (IsLoopToWaitFor())
    {
        m_wakeUp.Up();
        WaitForLoopEnd();
    }
    Support::CriticalSectionLock lock(m_handlersLock);
    for (DSHeartbeatHandler* handler : m_handlers)
    {
        handler->SwitchToHeartBeatManagerLoggerAndStop();
    }
}

bool DSHeartbeatManager::IsLoopToWaitFor()
{
    Support::CriticalSectionLock lock(m_stopLock);
    m_isStopRequested = true;
    return (LOOP_POSTED == m_loopState) || (LOOP_RUNNING == m_loopState);
}

void DSHeartbeatManager::WaitForLoopEnd()
{
    Support::CriticalSectionLock lock(m_stopLock);
    while (LOOP_ENDED != m_loopState)
    {
        m_stopLock.Wait();
    }
}

} // namespace DriverSupport
} // namespace Tavro
