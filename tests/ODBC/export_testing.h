// What the tests of the exported functions share: an environment, a
// connection the test driver has connected and a statement on it, all
// allocated through the exports as an application does; the application's
// 8-bit encoding for one test; wide text in the driver manager's encoding
// (FERROW_TEST_WIDE chooses it); and each object's records read as text.
#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/ObjectHandles.h"
#include "Support/AttributeData.h"
#include "Support/EncodingInfo.h"
#include "Support/tavro_wstring.h"
#include "driver_testing.h"
#include "scoped_app_encoding.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace FerrowTest {

inline Tavro::Support::tavro_wstring Utf8(const std::string& in_text)
{
    return Tavro::Support::tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()),
                                         Tavro::Support::ENC_UTF_8);
}

class ExportsTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        Tavro::ODBC::Connection* connection = Tavro::ODBC::ObjectHandles<Tavro::ODBC::Connection>::Map(m_connection);
        connection->GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
        connection->GetStateManager().NotifyConnected();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    void TearDown() override
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, m_environment));
        DriverTest::TearDown();
    }

    Tavro::ODBC::Connection& ConnectionObject()
    {
        return *Tavro::ODBC::ObjectHandles<Tavro::ODBC::Connection>::Map(m_connection);
    }

    /// A text property of the data store's connection, given in UTF-8.
    void SetConnectionText(Tavro::DSI::DSIConnPropertyKey in_key, const std::string& in_utf8)
    {
        ConnectionObject().GetDSIConnection()->SetProperty(
            in_key, Tavro::Support::AttributeData::MakeNewWStringAttributeData(Utf8(in_utf8)));
    }

    template <class TObject>
    std::vector<std::string> RecordsOf(SQLHANDLE in_handle)
    {
        return Records(Tavro::ODBC::ObjectHandles<TObject>::Map(in_handle)->GetDiagManager());
    }

    /// Bytes in one code unit of the driver manager's wide encoding.
    static int WideUnit()
    {
        return Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(
            Tavro::Support::tavro_wstring::s_driverManagerEncoding.load());
    }

    static bool IsUtf32() { return 4 == WideUnit(); }

    /// UTF-8 text as terminated wide text of the driver manager.
    static std::vector<unsigned char> Wide(const std::string& in_utf8)
    {
        const std::string encoded =
            Utf8(in_utf8).GetAsEncodedBytes(Tavro::Support::tavro_wstring::s_driverManagerEncoding.load());
        std::vector<unsigned char> bytes(encoded.begin(), encoded.end());
        bytes.insert(bytes.end(), static_cast<size_t>(WideUnit()), 0);
        return bytes;
    }

    /// Wide text of the driver manager, in_bytes long, as UTF-8.
    static std::string FromWide(const void* in_text, int32_t in_bytes)
    {
        return Tavro::Support::tavro_wstring(static_cast<const char*>(in_text), in_bytes,
                                             Tavro::Support::tavro_wstring::s_driverManagerEncoding.load())
            .GetAsUTF8();
    }

    SQLHANDLE m_environment = nullptr;
    SQLHANDLE m_connection = nullptr;
    SQLHANDLE m_statement = nullptr;
};

} // namespace FerrowTest
