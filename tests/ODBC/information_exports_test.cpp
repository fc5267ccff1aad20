// The driver-information exports as an application calls them: SQLGetInfo
// converts the values that are text (and refuses types it does not know
// before the connection sees them) while SQLGetInfoW passes everything on;
// SQLNativeSql converts both texts; SQLGetFunctions answers what the
// driver's table says, for one function or as either array, and refuses a
// null answer pointer. Run with 2- and 4-byte wide text.
#include "DSI/DSIConnPropertyKey.h"
#include "ODBC/Connection.h"
#include "ODBC/ODBCFunctionsHelper.h"
#include "export_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::ENC_LATIN1;
using Tavro::Support::ENC_UTF_8;
using Tavro::Support::EncodingType;

namespace {

const char FILL = '#';

class InformationExportsTest : public ExportsTest
{
protected:
    void SetDbmsName(const std::string& in_utf8) { SetConnectionText(Tavro::DSI::DSI_CONN_DBMS_NAME, in_utf8); }

    std::vector<std::string> Records() { return RecordsOf<Connection>(m_connection); }

    size_t CountOf(const std::string& in_state)
    {
        size_t count = 0;
        for (const std::string& record : Records())
        {
            count += (0 == record.find(in_state)) ? 1 : 0;
        }
        return count;
    }

    /// A connection allocated and never connected.
    SQLHANDLE UnconnectedConnection()
    {
        SQLHANDLE connection = nullptr;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        return connection;
    }
};

TEST_F(InformationExportsTest, TextInformationComesBackInTheApplicationEncodingCutAtAByte)
{
    struct Case
    {
        const char* value; // UTF-8
        EncodingType encoding;
        SQLSMALLINT bufferLength;
        std::string written; // application encoding, terminator included
        SQLSMALLINT length;
        size_t records16;
        size_t records32;
    };
    const Case cases[] = {
        // The wide text is cut first under UTF-32 (4 code units fit), under
        // UTF-16 only the 8-bit copy is.
        {"ABCDEFGHIJ", ENC_LATIN1, 5, std::string("ABCD", 5), 10, 2, 1},
        {"ABCDEFGHIJ", ENC_UTF_8, 5, std::string("ABCD", 5), 10, 2, 1},
        {"ABCDEFGHIJ", ENC_LATIN1, 11, std::string("ABCDEFGHIJ", 11), 10, 0, 0},
        // More bytes than code units: the 8-bit length is the one reported.
        {"\xC3\xA9\xC3\xA9\xC3\xA9", ENC_UTF_8, 10, std::string("\xC3\xA9\xC3\xA9\xC3\xA9", 7), 6, 0, 0},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", ENC_UTF_8, 4, std::string("\xC3\xA9\xC3", 4), 6, 1, 1},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", ENC_LATIN1, 4, std::string("\xE9\xE9\xE9", 4), 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        SetDbmsName(c.value);
        std::string buffer(12, FILL);
        SQLSMALLINT length = -99;
        const size_t records = IsUtf32() ? c.records32 : c.records16;
        const std::string label = std::string(c.value) + " into " + std::to_string(c.bufferLength);
        EXPECT_EQ((0 == records) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO,
                  SQLGetInfo(m_connection, SQL_DBMS_NAME, &buffer[0], c.bufferLength, &length))
            << label;
        EXPECT_EQ(c.written + std::string(12 - c.written.size(), FILL), buffer) << label;
        EXPECT_EQ(c.length, length) << label;
        EXPECT_EQ(records, CountOf("01004")) << label;
        EXPECT_EQ(records, Records().size()) << label;
    }
}

TEST_F(InformationExportsTest, WithoutABufferTheAnsiFormCountsCodeUnitsAndTheWideFormBytes)
{
    SetDbmsName("ABCDEFGHIJ");
    SQLSMALLINT length = -99;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_DBMS_NAME, nullptr, 0, &length));
    EXPECT_EQ(10, length);
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfoW(m_connection, SQL_DBMS_NAME, nullptr, 0, &length));
    EXPECT_EQ(10 * WideUnit(), length);

    // A buffer of no bytes: nothing written, the full length, the cut told.
    std::string buffer(4, FILL);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetInfo(m_connection, SQL_DBMS_NAME, &buffer[0], 0, &length));
    EXPECT_EQ(std::string(4, FILL), buffer);
    EXPECT_EQ(10, length);
    EXPECT_LE(1u, CountOf("01004"));

    // The wide form writes the driver manager's text as it is.
    std::vector<unsigned char> wide(64, 0xAB);
    EXPECT_EQ(SQL_SUCCESS,
              SQLGetInfoW(m_connection, SQL_DBMS_NAME, wide.data(), static_cast<SQLSMALLINT>(wide.size()), &length));
    EXPECT_EQ("ABCDEFGHIJ", FromWide(wide.data(), length));
}

TEST_F(InformationExportsTest, ANegativeLengthIsRefusedForTextTypesOnly)
{
    SetDbmsName("ABCDEFGHIJ");
    for (const bool withBuffer : {true, false})
    {
        // A record left by an earlier call goes.
        EXPECT_EQ(SQL_ERROR, SQLGetInfo(m_connection, 500, nullptr, 0, nullptr));
        std::string buffer(8, FILL);
        SQLSMALLINT length = -99;
        EXPECT_EQ(SQL_ERROR, SQLGetInfo(m_connection, SQL_DBMS_NAME, withBuffer ? &buffer[0] : nullptr, -1, &length));
        const std::vector<std::string> records = Records();
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(0u, records[0].find("HY090"));
        EXPECT_EQ(std::string(8, FILL), buffer);
        EXPECT_EQ(-99, length);
    }
    // A number: the same through both forms, whatever the length.
    SQLUSMALLINT ansi = 0;
    SQLUSMALLINT wide = 1;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_MAX_CURSOR_NAME_LEN, &ansi, -1, nullptr));
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfoW(m_connection, SQL_MAX_CURSOR_NAME_LEN, &wide, -1, nullptr));
    EXPECT_EQ(wide, ansi);
}

TEST_F(InformationExportsTest, BothFormsRefuseATypeTheyDoNotKnowWithOneRecord)
{
    // Types ODBC does not list: each read the same through the ANSI and the
    // wide form.
    for (const SQLUSMALLINT infoType : {500, 10010, 10026})
    {
        SQLUINTEGER value = 0;
        EXPECT_EQ(SQL_ERROR, SQLGetInfo(m_connection, infoType, &value, sizeof value, nullptr)) << infoType;
        const std::vector<std::string> ansi = Records();
        EXPECT_EQ(SQL_ERROR, SQLGetInfoW(m_connection, infoType, &value, sizeof value, nullptr)) << infoType;
        const std::vector<std::string> wide = Records();
        ASSERT_EQ(1u, ansi.size()) << infoType;
        EXPECT_EQ(0u, ansi[0].find("HY096")) << ansi[0];
        EXPECT_NE(std::string::npos, ansi[0].find(std::to_string(infoType))) << ansi[0];
        EXPECT_EQ(ansi, wide) << infoType;
    }
}

TEST_F(InformationExportsTest, NativeSqlConvertsBothTexts)
{
    struct Case
    {
        const char* text; // application encoding
        EncodingType encoding;
        SQLINTEGER textLength;
        SQLINTEGER bufferLength;
        std::string written; // terminator included
        SQLINTEGER length;
        SQLRETURN result;
    };
    const Case cases[] = {
        {"SELECT 1", ENC_LATIN1, SQL_NTS, 20, std::string("SELECT 1", 9), 8, SQL_SUCCESS},
        {"SELECT 1", ENC_LATIN1, 6, 20, std::string("SELECT", 7), 6, SQL_SUCCESS},
        {"SELECT 1", ENC_LATIN1, 0, 20, std::string("", 1), 0, SQL_SUCCESS},
        {"SELECT 1", ENC_UTF_8, SQL_NTS, 5, std::string("SELE", 5), 8, SQL_SUCCESS_WITH_INFO},
        // The full 32-bit length governs the copy.
        {"SELECT 1", ENC_UTF_8, SQL_NTS, 40000, std::string("SELECT 1", 9), 8, SQL_SUCCESS},
        {"'\xC3\xA9\xC3\xA9'", ENC_UTF_8, SQL_NTS, 20, std::string("'\xC3\xA9\xC3\xA9'", 7), 6, SQL_SUCCESS},
        {"'\xE9\xE9'", ENC_LATIN1, SQL_NTS, 20, std::string("'\xE9\xE9'", 5), 4, SQL_SUCCESS},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        std::vector<char> buffer(static_cast<size_t>(c.bufferLength) + 4, FILL);
        SQLINTEGER length = -99;
        const std::string label = std::string(c.text) + " into " + std::to_string(c.bufferLength);
        EXPECT_EQ(c.result,
                  SQLNativeSql(m_connection, reinterpret_cast<SQLCHAR*>(const_cast<char*>(c.text)), c.textLength,
                               reinterpret_cast<SQLCHAR*>(buffer.data()), c.bufferLength, &length))
            << label;
        EXPECT_EQ(c.written, std::string(buffer.data(), c.written.size())) << label;
        EXPECT_EQ(FILL, buffer[c.written.size()]) << label;
        EXPECT_EQ(c.length, length) << label;
    }

    // Without an output buffer: the length in code units only.
    SQLINTEGER length = -99;
    EXPECT_EQ(SQL_SUCCESS, SQLNativeSql(m_connection, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT 1")),
                                        SQL_NTS, nullptr, 0, &length));
    EXPECT_EQ(8, length);
    // The wide form counts code units both ways.
    std::vector<unsigned char> in = Wide("SELECT 2");
    std::vector<unsigned char> out(64, 0xAB);
    EXPECT_EQ(SQL_SUCCESS, SQLNativeSqlW(m_connection, reinterpret_cast<SQLWCHAR*>(in.data()), SQL_NTS,
                                         reinterpret_cast<SQLWCHAR*>(out.data()), 10, &length));
    EXPECT_EQ(8, length);
    EXPECT_EQ("SELECT 2", FromWide(out.data(), length * WideUnit()));
}

TEST_F(InformationExportsTest, ANativeTextBeyondTheScratchIsCut)
{
    const std::string text(40000, 'x');
    std::vector<char> buffer(40004, FILL);
    SQLINTEGER length = -99;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLNativeSql(m_connection, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS,
                           reinterpret_cast<SQLCHAR*>(buffer.data()), 40000, &length));
    EXPECT_EQ(40000, length);
    EXPECT_EQ(std::string(32766, 'x') + '\0' + FILL, std::string(buffer.data(), 32768));
    EXPECT_EQ(1u, CountOf("01004"));
}

TEST_F(InformationExportsTest, NativeSqlRefusesANegativeLengthAndAnUnconnectedConnection)
{
    for (SQLCHAR* out : {static_cast<SQLCHAR*>(nullptr), reinterpret_cast<SQLCHAR*>(const_cast<char*>("#"))})
    {
        EXPECT_EQ(SQL_ERROR, SQLNativeSql(m_connection, reinterpret_cast<SQLCHAR*>(const_cast<char*>("x")), SQL_NTS,
                                          out, -1, nullptr));
        const std::vector<std::string> records = Records();
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(0u, records[0].find("HY090"));
    }
    SQLHANDLE unconnected = UnconnectedConnection();
    char buffer[8];
    EXPECT_EQ(SQL_ERROR, SQLNativeSql(unconnected, reinterpret_cast<SQLCHAR*>(const_cast<char*>("x")), SQL_NTS,
                                      reinterpret_cast<SQLCHAR*>(buffer), sizeof buffer, nullptr));
    const std::vector<std::string> records = RecordsOf<Connection>(unconnected);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("08003"));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, unconnected));
}

TEST_F(InformationExportsTest, FunctionsAreAnsweredFromTheDriversTable)
{
    // The ODBC 3 bitmap: every one of the 250 words written.
    std::vector<SQLUSMALLINT> words(ODBCFunctionsHelper::ODBC3_FUNCTION_WORDS + 1, 0xA5A5);
    std::vector<SQLUSMALLINT> expected(ODBCFunctionsHelper::ODBC3_FUNCTION_WORDS);
    ODBCFunctionsHelper::GetFunctionsODBC3(expected.data());
    EXPECT_EQ(SQL_SUCCESS, SQLGetFunctions(m_connection, SQL_API_ODBC3_ALL_FUNCTIONS, words.data()));
    EXPECT_EQ(expected, std::vector<SQLUSMALLINT>(words.begin(), words.end() - 1));
    EXPECT_EQ(0xA5A5, words.back());
    EXPECT_EQ(0u, std::count(expected.begin(), expected.end(), 0xA5A5));

    std::vector<SQLUSMALLINT> flags(ODBCFunctionsHelper::ODBC2_FUNCTION_COUNT, 0xA5A5);
    EXPECT_EQ(SQL_SUCCESS, SQLGetFunctions(m_connection, SQL_API_ALL_FUNCTIONS, flags.data()));
    EXPECT_EQ(SQL_TRUE, flags[SQL_API_SQLGETINFO]);
    EXPECT_EQ(0u, std::count(flags.begin(), flags.end(), 0xA5A5));

    SQLUSMALLINT supported = 7;
    EXPECT_EQ(SQL_SUCCESS, SQLGetFunctions(m_connection, SQL_API_SQLCOPYDESC, &supported));
    EXPECT_EQ(SQL_TRUE, supported);
    // Not exported, so not supported.
    EXPECT_EQ(SQL_SUCCESS, SQLGetFunctions(m_connection, SQL_API_SQLCANCELHANDLE, &supported));
    EXPECT_EQ(SQL_FALSE, supported);
}

TEST_F(InformationExportsTest, FunctionsNeedAConnectionAndSomewhereToWriteTheAnswer)
{
    SQLHANDLE unconnected = UnconnectedConnection();
    SQLUSMALLINT supported = 7;
    EXPECT_EQ(SQL_ERROR, SQLGetFunctions(unconnected, SQL_API_SQLGETINFO, &supported));
    std::vector<std::string> records = RecordsOf<Connection>(unconnected);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY010"));
    // The null pointer is refused before the connection is asked (which
    // would answer HY010 here).
    for (SQLHANDLE connection : {m_connection, unconnected})
    {
        EXPECT_EQ(SQL_ERROR, SQLGetFunctions(connection, SQL_API_SQLGETINFO, nullptr));
        records = RecordsOf<Connection>(connection);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(0u, records[0].find("HY009"));
    }
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, unconnected));
}

TEST_F(InformationExportsTest, AnUnknownHandleIsRefusedWithTheOutputsEachFormPromises)
{
    SQLHANDLE unknown = reinterpret_cast<SQLHANDLE>(uintptr_t{9999});
    SQLUSMALLINT supported = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetFunctions(unknown, SQL_API_SQLGETINFO, &supported));
    EXPECT_EQ(SQL_FALSE, supported);
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetFunctions(unknown, SQL_API_SQLGETINFO, nullptr));

    SQLSMALLINT length = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetInfo(unknown, SQL_DBMS_NAME, nullptr, 0, &length));
    EXPECT_EQ(7, length);
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetInfoW(unknown, SQL_DBMS_NAME, nullptr, 0, &length));
    EXPECT_EQ(0, length);

    SQLINTEGER textLength = 7;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLNativeSql(m_statement, nullptr, 0, nullptr, 0, &textLength));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLNativeSqlW(unknown, nullptr, 0, nullptr, 0, &textLength));
    EXPECT_EQ(7, textLength);
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ((std::vector<std::string>{"Invalid connection handle."}),
              LogTexts("|CInterface|SQLNativeSql", "LogError"));
}

} // namespace
