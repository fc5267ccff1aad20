// What the task, dispatch and entry-frame tests share: a gate threads wait
// at, an object whose diagnostics are read back as an application reads them,
// and a connection-like task container around it.
#pragma once

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCTaskContainer.h"
#include "Support/AutoPtr.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"

#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace FerrowTest {

// Opens once; every waiter passes after that.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isOpen = true;
        m_opened.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return m_isOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_isOpen = false;
};

// An object behind a handle, as the entry layer finds it: diagnostics over
// the counting message source.
class DiagnosedObject
{
public:
    DiagnosedObject() : m_diagnostics(m_messages, W(""), W("")) {}

    Tavro::ODBC::DiagManager& GetDiagManager() { return m_diagnostics; }

    int16_t RecordCount()
    {
        SQLLEN count = 0;
        EXPECT_EQ(SQL_SUCCESS, m_diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
        return static_cast<int16_t>(count);
    }

    // "SQLSTATE text" of a record.
    std::string Record(int16_t in_number)
    {
        WideBuffer state(6);
        WideBuffer text(256);
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  m_diagnostics.SQLGetDiagRecW(in_number, state.Data(), &native, text.Data(), 256, &length));
        return state.Text() + " " + text.Text();
    }

private:
    CountingMessageSource m_messages;
    Tavro::ODBC::DiagManager m_diagnostics;
};

// A connection-like object: a task container with diagnostics and a DSI
// connection of the test driver for a run's start event; counts its hooks
// and refuses them on request.
class TaskObject : public Tavro::ODBC::ODBCTaskContainer, public DiagnosedObject
{
public:
    TaskObject()
        : m_environment(Tavro::DSI::DSIDriverSingleton::GetDSIDriver()->CreateEnvironment()),
          m_connection(m_environment->CreateConnection())
    {
    }

    Tavro::DSI::IConnection* GetDSIConnection() { return m_connection.Get(); }

    void OnTaskStarted() override
    {
        ++m_started;
        RefuseIf(m_refuseStart);
    }

    void OnTaskFinished() override
    {
        ++m_finished;
        RefuseIf(m_refuseFinish);
    }

    int m_started = 0;
    int m_finished = 0;
    bool m_refuseStart = false;
    bool m_refuseFinish = false;

private:
    static void RefuseIf(bool in_refuse)
    {
        if (in_refuse)
        {
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Support::ODBC_ERROR,
                                                 W("TooManyAsyncStatements"));
        }
    }

    Tavro::Support::AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> m_connection;
};

} // namespace FerrowTest
