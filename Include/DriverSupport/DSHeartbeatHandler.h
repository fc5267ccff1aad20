#pragma once

#include "DriverSupport/DSHeartbeatClock.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

class DSHeartbeatManager;

// One periodic job of a heartbeat manager: keeping a server operation alive,
// renewing a token. The manager sends it whenever its interval has passed
// since the end of its last attempt.
//
// Its owner creates it, registers it (the manager owns it from then on), keeps
// a plain pointer, and calls Stop before it releases whatever
// HandleSendHeartbeat uses; after Stop the owner neither touches nor deletes
// it, and may destroy its own logger: the handler logs to the manager's from
// then on. The manager deletes a handler its owner stopped at once, or right
// after its attempt in progress; one the manager stopped, with the manager.
//
// Every line the handler logs is written under its lock, so that Stop never
// overlaps a line written to the owner's logger.
class DSHeartbeatHandler
{
public:
    virtual ~DSHeartbeatHandler();

    DSHeartbeatHandler(const DSHeartbeatHandler&) = delete;
    DSHeartbeatHandler& operator=(const DSHeartbeatHandler&) = delete;

    // A name for log lines.
    virtual const std::string& GetUniqueId() = 0;

    // Seconds from the end of one attempt to the next.
    virtual uint64_t GetHeartbeatInterval() const = 0;

    // When the next send is due, in milliseconds since the epoch; the largest
    // value (never due, with a warning) when the interval overflows it.
    uint64_t GetNextHeartbeatSendTimeConst() const;

    // The same, with a debug line.
    uint64_t GetNextHeartbeatSendTime();

    // One attempt: the periodic work unless stopped, its exceptions logged as
    // warnings. Answers whether the handler is still active.
    bool SendHeartbeat();

    // The logger of the manager the handler is registered with. A handler
    // stopped before registration moves its logging there now.
    void SetHeartbeatManagerLogger(Support::ILogger& in_managerLogger);

    // Ends the periodic work: returns only when no attempt is running, and
    // HandleSendHeartbeat is never called again. The handler leaves its
    // manager's schedule: the caller must not touch it afterwards.
    void Stop();

    // Marks the handler stopped and moves its logging to the manager's logger
    // (a handler not registered yet keeps its own). A second call does
    // nothing.
    void SwitchToHeartBeatManagerLoggerAndStop();

protected:
    // in_logger is the owner's, used until the handler is stopped; the clock
    // gives the time of construction and of every attempt.
    explicit DSHeartbeatHandler(Support::ILogger& in_logger,
                                DSHeartbeatClock& in_clock = DSHeartbeatClock::GetSystemClock());

    // The periodic work; may throw. Called under the handler's lock.
    virtual void HandleSendHeartbeat() = 0;

    // Runs in_write(logger) under the handler's lock with the logger of the
    // moment: the owner's until the handler is stopped, the manager's from
    // then on. A subclass writes its own lines through it, its destructor's
    // included, since the manager deletes a stopped handler when the owner's
    // logger may be gone.
    template <typename Write>
    void WithCurrentLogger(Write in_write) const
    {
        Support::CriticalSectionLock lock(m_handlerLock);
        in_write(*m_logger);
    }

private:
    friend class DSHeartbeatManager;

    // At registration: the manager to leave on Stop and the registration's
    // number there.
    void SetRegistration(DSHeartbeatManager& in_manager, uint64_t in_registration);

    // The logger of the moment; read only under m_handlerLock.
    Support::ILogger* m_logger;
    // Serialises attempts, stopping and every log line (recursive).
    mutable Support::CriticalSection m_handlerLock;
    Support::ILogger* m_managerLogger;
    DSHeartbeatClock& m_clock;
    // Milliseconds since the epoch: construction, then the end of every
    // attempt. Under m_handlerLock, as is m_isStopped.
    uint64_t m_lastSendTime;
    bool m_isStopped;
    // Under m_handlerLock: null until registered.
    DSHeartbeatManager* m_manager;
    uint64_t m_registration;
};

} // namespace DriverSupport
} // namespace Tavro
