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
// Registrations count from 1 and never reach it.
constexpr uint64_t OUT_RELEASED = UINT64_MAX;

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
      m_lastRegistration(0),
      m_registrationOut(0),
      m_sleepEnd(std::numeric_limits<uint64_t>::max()),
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
    bool isDueSooner = false;
    {
        Support::CriticalSectionLock lock(m_handlersLock);
        in_handler->SetHeartbeatManagerLogger(*m_logger);
        const ScheduleKey key{in_handler->GetNextHeartbeatSendTimeConst(), m_lastRegistration + 1};
        m_dueTimes.emplace(key.m_registration, key.m_dueTime);
        try
        {
            std::unique_ptr<DSHeartbeatHandler> owned(in_handler.Detach());
            m_handlers.emplace(key, std::move(owned)).first->second->SetRegistration(*this, key.m_registration);
        }
        catch (...)
        {
            m_dueTimes.erase(key.m_registration);
            throw;
        }
        m_lastRegistration = key.m_registration;
        isDueSooner = key.m_dueTime < m_sleepEnd;
    }
    // Only a handler due before the loop's sleep ends needs it awake early;
    // waking it for every registration would cost a thread switch per
    // statement.
    if (isDueSooner)
    {
        m_wakeUp.Up();
    }
}

void DSHeartbeatManager::ReleaseStoppedHandler(uint64_t in_registration)
{
    m_logger->LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "ReleaseStoppedHandler");
    Schedule::node_type released;
    {
        // Out for its send: the loop deletes it once the send is over. Asked
        // first without the list lock (a handler stopping itself inside its
        // send holds its own lock), and again under it, since the loop may
        // have taken it out in between.
        if (MarkOutHandlerReleased(in_registration))
        {
            return;
        }
        Support::CriticalSectionLock lock(m_handlersLock);
        if (MarkOutHandlerReleased(in_registration))
        {
            return;
        }
        const auto dueTime = m_dueTimes.find(in_registration);
        if (m_dueTimes.end() == dueTime)
        {
            return;
        }
        released = m_handlers.extract(ScheduleKey{dueTime->second, in_registration});
        m_dueTimes.erase(dueTime);
    }
    // Deleted outside the list lock: its destructor may log under its own.
}

bool DSHeartbeatManager::MarkOutHandlerReleased(uint64_t in_registration)
{
    uint64_t out = in_registration;
    return m_registrationOut.compare_exchange_strong(out, OUT_RELEASED);
}

size_t DSHeartbeatManager::GetHandlerCount()
{
    Support::CriticalSectionLock lock(m_handlersLock);
    return m_dueTimes.size();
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
    Schedule::node_type dueHandler = TakeDueHandler(wait);
    if (!dueHandler.empty())
    {
        SendAndPutBack(std::move(dueHandler));
        return;
    }
    m_clock.WaitForWakeUp(m_wakeUp, wait);
}

DSHeartbeatManager::Schedule::node_type DSHeartbeatManager::TakeDueHandler(uint32_t& out_wait)
{
    Support::CriticalSectionLock lock(m_handlersLock);
    out_wait = m_maxSleepInterval;
    // Unknown until the clock is read: a failing clock makes the loop sleep
    // the maximum, which any registration must be able to cut short.
    m_sleepEnd = std::numeric_limits<uint64_t>::max();
    const uint64_t now = m_clock.GetCurrentTimeMs(m_logger);
    if (m_handlers.empty())
    {
        m_sleepEnd = now + out_wait;
        return Schedule::node_type();
    }
    Schedule::iterator first = m_handlers.begin();
    // Asked again: an interval that depends on the time (a token's expiry)
    // may have moved since the handler was scheduled.
    uint64_t nextSendTime = first->second->GetNextHeartbeatSendTime();
    if (nextSendTime != first->first.m_dueTime)
    {
        Reschedule(first, nextSendTime);
        first = m_handlers.begin();
        nextSendTime = first->first.m_dueTime;
    }
    if (now < nextSendTime)
    {
        out_wait = static_cast<uint32_t>(std::min<uint64_t>(m_maxSleepInterval, nextSendTime - now));
        m_sleepEnd = now + out_wait;
        return Schedule::node_type();
    }
    // The loop comes back to the schedule before it sleeps again.
    m_sleepEnd = 0;
    m_registrationOut = first->first.m_registration;
    return m_handlers.extract(first);
}

void DSHeartbeatManager::Reschedule(Schedule::iterator in_entry, uint64_t in_dueTime)
{
    Schedule::node_type entry = m_handlers.extract(in_entry);
    entry.key().m_dueTime = in_dueTime;
    m_dueTimes[entry.key().m_registration] = in_dueTime;
    m_handlers.insert(std::move(entry));
}

void DSHeartbeatManager::SendAndPutBack(Schedule::node_type in_entry)
{
    bool isActive = true;
    try
    {
        isActive = in_entry.mapped()->SendHeartbeat();
    }
    catch (...)
    {
        // Its owner may still hold it: it stays listed whatever failed.
        PutBack(std::move(in_entry), true);
        throw;
    }
    PutBack(std::move(in_entry), isActive);
}

void DSHeartbeatManager::PutBack(Schedule::node_type in_entry, bool in_isActive)
{
    Schedule::node_type ended;
    {
        Support::CriticalSectionLock lock(m_handlersLock);
        const bool isReleased = OUT_RELEASED == m_registrationOut.exchange(0);
        if (in_isActive && !isReleased)
        {
            const uint64_t dueTime = in_entry.mapped()->GetNextHeartbeatSendTimeConst();
            in_entry.key().m_dueTime = dueTime;
            // The registration is listed: an assignment, no allocation.
            m_dueTimes[in_entry.key().m_registration] = dueTime;
            m_handlers.insert(std::move(in_entry));
            return;
        }
        m_dueTimes.erase(in_entry.key().m_registration);
        ended = std::move(in_entry);
    }
    // Deleted outside the list lock.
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
    for (const auto& entry : m_handlers)
    {
        entry.second->SwitchToHeartBeatManagerLoggerAndStop();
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
