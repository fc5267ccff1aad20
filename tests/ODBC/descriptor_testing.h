// What the descriptor tests share: a connected statement of the test driver
// with its four descriptors, explicit descriptors allocated on the same
// connection, and the outcome of a descriptor function as the application
// sees it (return code, then SQLSTATE and message key of the first record).
#pragma once

#include "DSI/DSIException.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/ExplicitAppDescriptor.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ComponentId.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstdint>
#include <string>

namespace FerrowTest {

/// A descriptor function's answer: its return code, and for an error or a
/// warning the SQLSTATE and native code of the first record.
struct DescOutcome
{
    int16_t m_rc = SQL_SUCCESS;
    std::string m_state;
    int32_t m_native = 0;
};

inline DescOutcome OutcomeOf(Tavro::ODBC::Descriptor& in_descriptor, int16_t in_rc)
{
    DescOutcome outcome;
    outcome.m_rc = in_rc;
    if ((SQL_ERROR == in_rc) || (SQL_SUCCESS_WITH_INFO == in_rc))
    {
        WideBuffer state(6);
        WideBuffer message(512);
        in_descriptor.GetDiagManager().SQLGetDiagRecW(1, state.Data(), &outcome.m_native, message.Data(), 512, nullptr);
        outcome.m_state = state.Text();
    }
    return outcome;
}

/// The native code of a key: each key of the message files has its own.
inline int32_t NativeOf(const char* in_key, int32_t in_component = Tavro::Support::ODBC_ERROR)
{
    const int32_t native =
        ODBCTestEnvironment::MessageSource().GetNativeErrorCode(Tavro::Support::tavro_wstring(in_key), in_component);
    // A raised key without a text in the message file would match the
    // fallback code recorded for it.
    EXPECT_NE(Tavro::DSI::DSI_INVALID_ERRORCODE, native) << "no message for " << in_key;
    return native;
}

/// An error with that state and key, or success when the state is empty.
inline void ExpectOutcome(const DescOutcome& in_outcome, const std::string& in_state, const char* in_key = "",
                          int32_t in_component = Tavro::Support::ODBC_ERROR)
{
    if (in_state.empty())
    {
        EXPECT_EQ(SQL_SUCCESS, in_outcome.m_rc) << in_outcome.m_state;
        return;
    }
    EXPECT_EQ(SQL_ERROR, in_outcome.m_rc);
    EXPECT_EQ(in_state, in_outcome.m_state);
    EXPECT_EQ(NativeOf(in_key, in_component), in_outcome.m_native) << in_key;
}

inline void* AsPointer(int64_t in_value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(in_value));
}

class DescriptorTest : public ::testing::Test
{
protected:
    explicit DescriptorTest(uint32_t in_odbcVersion = 3) : m_bed(in_odbcVersion)
    {
        ConnectionTestBed::Connect(m_connection);
    }

    Tavro::ODBC::Statement& NewStatement() { return ConnectionTestBed::AllocStatement(m_connection); }

    /// An application descriptor of the connection, as SQLAllocHandle makes it.
    Tavro::ODBC::ExplicitAppDescriptor& AllocDescriptor()
    {
        void* handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS, m_connection.GetCurrentState()->SQLAllocHandle(m_connection, SQL_HANDLE_DESC,
                                                                              m_connection.GetHandle(), &handle));
        return static_cast<Tavro::ODBC::ExplicitAppDescriptor&>(
            *Tavro::ODBC::Driver::GetDriver()->GetAppDescriptor(handle));
    }

    static DescOutcome Set(Tavro::ODBC::Descriptor& io_descriptor, int16_t in_record, int16_t in_field, void* in_value,
                           int32_t in_length = 0)
    {
        return OutcomeOf(io_descriptor, io_descriptor.SQLSetDescFieldW(in_record, in_field, in_value, in_length));
    }

    static DescOutcome SetNumber(Tavro::ODBC::Descriptor& io_descriptor, int16_t in_record, int16_t in_field,
                                 int64_t in_value)
    {
        return Set(io_descriptor, in_record, in_field, AsPointer(in_value));
    }

    /// A field read as SQLGetDescField reads it; the bytes land in a
    /// zeroed 64-bit buffer, so narrower fields read back as their value.
    template <class T>
    static DescOutcome Get(Tavro::ODBC::Descriptor& in_descriptor, int16_t in_record, int16_t in_field, T& out_value,
                           int32_t* out_length = nullptr)
    {
        return OutcomeOf(in_descriptor,
                         in_descriptor.SQLGetDescFieldW(in_record, in_field, &out_value, sizeof(T), out_length));
    }

    template <class T>
    static T Read(Tavro::ODBC::Descriptor& in_descriptor, int16_t in_record, int16_t in_field)
    {
        T value = 0;
        const DescOutcome outcome = Get(in_descriptor, in_record, in_field, value);
        EXPECT_EQ(SQL_SUCCESS, outcome.m_rc) << "field " << in_field << ": " << outcome.m_state;
        return value;
    }

    ConnectionTestBed m_bed;
    Tavro::ODBC::Connection& m_connection = m_bed.AllocConnection();
};

} // namespace FerrowTest
