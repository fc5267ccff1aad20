// The shape every asynchronous ODBC call shares: the object the call names, a
// lock of the task's own, the return code (SQL_STILL_EXECUTING until the run
// completes) and the completion flag. A pool thread calls Run once; the
// application's later calls of the same function read the flag and the code.
//
// TTask, the concrete task class deriving from this (through StatementTask or
// ConnectionTask), provides:
//   static constexpr uint16_t FUNCTION_ID;   the SQL_API_ number
//   static constexpr const char* TASK_NAME;  its name in log lines
//   int16_t RunWork();                       the call's work, from the task's
//                                            own copies of the arguments
//   void SendStartEvent(EventHandlerHelper&); the start event for its object
//                                            (StatementTask, ConnectionTask)
// TObject provides GetDiagManager().
#pragma once

#include "ODBC/DiagManager.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/IODBCTask.h"
#include "ODBC/TaskReporting.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/tavro_wstring.h"

#include <sql.h>

#include <cstdint>

namespace Tavro {
namespace Support {
class ErrorException;
} // namespace Support

namespace ODBC {

template <class TObject, class TTask>
class ODBCTask : public IODBCTask
{
public:
    /// The kind of object the task's calls run on.
    using HandleObject = TObject;

    ~ODBCTask() override = default;

    /// Sends the start event, runs the work and stores its code; a failure
    /// becomes the object's one record and SQL_ERROR, and so does a cancel
    /// that arrived before the run began (HY008, no work done). Either way the
    /// completion flag is set before the end event goes out, and nothing of
    /// the task is touched after it is set. Never throws.
    void Run() override
    {
        EventHandlerHelper events(GetODBCFunctionID(), TaskReporting::GetEventHandler());
        Complete(RunRecorded(events));
    }

    uint16_t GetODBCFunctionID() const override { return TTask::FUNCTION_ID; }

    bool IsCompleted(int16_t& out_returnCode) const override
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        out_returnCode = m_returnCode;
        return m_isCompleted;
    }

    void CancelBeforeStart() override
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        if (!m_hasBegun)
        {
            m_isCanceledBeforeStart = true;
        }
    }

    /// Logs the error and makes it the object's only record; never throws.
    void LogErrorException(Support::ErrorException& in_exception)
    {
        TaskReporting::RecordError(m_handleObject.GetDiagManager(), in_exception, TTask::TASK_NAME);
    }

    /// The same for an error of the ODBC component with that state and key.
    void LogError(Support::DiagState in_state, const Support::tavro_wstring& in_messageKey)
    {
        TaskReporting::RecordError(m_handleObject.GetDiagManager(), in_state, in_messageKey, TTask::TASK_NAME);
    }

protected:
    explicit ODBCTask(TObject& in_handleObject)
        : m_handleObject(in_handleObject),
          m_returnCode(SQL_STILL_EXECUTING),
          m_isCompleted(false),
          m_hasBegun(false),
          m_isCanceledBeforeStart(false)
    {
    }

    ODBCTask(const ODBCTask&) = delete;
    ODBCTask& operator=(const ODBCTask&) = delete;

    TObject& m_handleObject;

private:
    /// The run's code, its records kept in the object's task area until the
    /// application collects them (a pool thread may write there while the
    /// application's calls write the object's own area).
    int16_t RunRecorded(EventHandlerHelper& io_events) noexcept
    {
        DiagManager::TaskRecording recording(m_handleObject.GetDiagManager());
        try
        {
            if (Begin())
            {
                TTask& task = static_cast<TTask&>(*this);
                task.SendStartEvent(io_events);
                return task.RunWork();
            }
            LogError(Support::DIAG_OPER_CANCELED, Support::tavro_wstring(L"OperationCanceled"));
        }
        catch (...)
        {
            TaskReporting::RecordCurrentException(m_handleObject.GetDiagManager(), TTask::TASK_NAME);
        }
        return SQL_ERROR;
    }

    /// Whether the work may begin: not when SQLCancel came first.
    bool Begin()
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        m_hasBegun = true;
        return !m_isCanceledBeforeStart;
    }

    void Complete(int16_t in_returnCode)
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        m_returnCode = in_returnCode;
        m_isCompleted = true;
    }

    mutable Support::CriticalSection m_criticalSection;
    int16_t m_returnCode;
    bool m_isCompleted;
    bool m_hasBegun;
    bool m_isCanceledBeforeStart;
};

} // namespace ODBC
} // namespace Tavro
