// The four diagnostic exports as an application calls them: they read the
// records a call left without clearing or adding any, in the driver
// manager's wide text or converted into the application's 8-bit text with
// the lengths and cuts of ODBC; what goes wrong in them is told by the
// return code and the driver log alone.
#include "ODBC/Connection.h"
#include "ODBC/DiagManager.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/Statement.h"
#include "DSI/IConnection.h"
#include "Support/DiagState.h"
#include "Support/tavro_wstring.h"
#include "TestDSIDriver.h"
#include "driver_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using FerrowTest::DriverTest;
using Tavro::Support::tavro_wstring;

namespace {

// The fill byte for buffers. The texts read in these tests contain C3 and A9 but never AB, so the
// first AB in a buffer is the first byte the driver left alone. A test text with AB in its UTF-8
// form would make Written stop too early.
constexpr unsigned char MARK = 0xAB;

tavro_wstring Utf8(const std::string& in_text)
{
    return tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), Tavro::Support::ENC_UTF_8);
}

// in_units counts two-byte code units without the terminator, as SQLGetDiagRecW reports them, so 5
// units are read as 10 bytes. The conversion relies on the driver's wide text being UTF-16LE here.
std::string WideToUtf8(const std::vector<unsigned char>& in_bytes, size_t in_units)
{
    return tavro_wstring(in_bytes.data(), static_cast<int32_t>(in_units * 2), Tavro::Support::ENC_UTF_16LE)
        .GetAsUTF8();
}

// What an 8-bit read gave: the code, the length reported and the buffer's
// bytes up to the first untouched one.
struct AnsiRead
{
    // Both read helpers start this at SQL_ERROR and then overwrite it with the call's return code.
    SQLRETURN m_result;
    // Starts at -7, a length no read reports, so -7 afterwards means the driver did not write it.
    SQLSMALLINT m_length;
    // Includes the terminator when one was written, since a zero byte differs from MARK. Expected
    // values therefore end in '\0', and an empty string means that not even a terminator was
    // stored.
    std::string m_written;
};

class DiagExportsTest : public DriverTest
{
protected:
    // Reaches the connected state without a connect call: the DSI connection is connected directly
    // with an empty settings map and the state manager is told of it. Both must come before the
    // statement is allocated, because ODBC allows statements only on an open connection.
    void SetUp() override
    {
        DriverTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        Connection* connection = ObjectHandles<Connection>::Map(m_connection);
        connection->GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
        connection->GetStateManager().NotifyConnected();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // Frees children before parents, as ODBC requires. Once the only environment is gone the
    // library must be back in NOT_INITIALIZED, so a handle leaked by a test shows up here.
    void TearDown() override
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, m_environment));
        EXPECT_EQ(LibraryState::NOT_INITIALIZED, LibraryState::Get());
        DriverTest::TearDown();
    }

    /// Makes the statement's one record an error with this text.
    void PostOnStatement(const std::string& in_text)
    {
        DiagManager& diagnostics = ObjectHandles<Statement>::Map(m_statement)->GetDiagManager();
        // Without this, a second post would add a record instead of replacing the first, and the
        // tests that expect a count of one would fail.
        diagnostics.Clear();
        diagnostics.PostPreformattedError(Tavro::Support::DIAG_GENERAL_ERROR, 7, Utf8(in_text), -1, -1);
    }

    // Record 0 addresses the header, where the number of records is kept. The start value of -1
    // keeps a failed read from passing for an empty list.
    SQLINTEGER RecordCount()
    {
        SQLINTEGER count = -1;
        EXPECT_EQ(SQL_SUCCESS, SQLGetDiagFieldW(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_NUMBER, &count, 0, nullptr));
        return count;
    }

    /// The statement's first message, read whole through the wide form.
    std::string WideMessage()
    {
        // The call below counts its buffer in characters: 32767, the most a SQLSMALLINT holds,
        // take 65534 bytes, which these 80000 cover.
        std::vector<unsigned char> text(2 * 40000, 0);
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetDiagRecW(SQL_HANDLE_STMT, m_statement, 1, state, &native,
                                              reinterpret_cast<SQLWCHAR*>(text.data()), 32767, &length));
        return WideToUtf8(text, static_cast<size_t>(length));
    }

    // Returns everything before the first MARK, embedded zero bytes included, so tests see the
    // terminator and anything written after it.
    static std::string Written(const std::vector<unsigned char>& in_buffer)
    {
        std::string written;
        for (unsigned char byte : in_buffer)
        {
            if (MARK == byte)
            {
                break;
            }
            written.push_back(static_cast<char>(byte));
        }
        return written;
    }

    // Reads record 1 through the 8-bit SQLGetDiagRec. in_bufferLength is passed on unchanged, even
    // when negative; in_withBuffer false passes a null pointer instead.
    AnsiRead ReadRecord(SQLSMALLINT in_bufferLength, bool in_withBuffer)
    {
        // Eight spare MARK bytes follow the length told to the driver. A write past that length
        // lengthens the text Written returns and so fails the comparison. A length of -1 is raised
        // to 0 here, leaving a buffer of 8 bytes.
        std::vector<unsigned char> buffer(static_cast<size_t>(std::max<int>(in_bufferLength, 0)) + 8, MARK);
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        AnsiRead read{SQL_ERROR, -7, ""};
        read.m_result = SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native,
                                      in_withBuffer ? buffer.data() : nullptr, in_bufferLength, &read.m_length);
        read.m_written = Written(buffer);
        return read;
    }

    // The same read as ReadRecord through the field function. In the 8-bit form both take and
    // report bytes, so one set of expected values serves both.
    AnsiRead ReadMessageField(SQLSMALLINT in_bufferLength, bool in_withBuffer)
    {
        std::vector<unsigned char> buffer(static_cast<size_t>(std::max<int>(in_bufferLength, 0)) + 8, MARK);
        AnsiRead read{SQL_ERROR, -7, ""};
        read.m_result = SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 1, SQL_DIAG_MESSAGE_TEXT,
                                        in_withBuffer ? buffer.data() : nullptr, in_bufferLength, &read.m_length);
        read.m_written = Written(buffer);
        return read;
    }

    // The log grows during a test, so callers compare the count before and after a call instead of
    // using the total.
    size_t WarningLines(const std::string& in_function) const
    {
        return LogTexts("|CInterface|" + in_function, "LogWarning").size();
    }

    SQLHANDLE m_environment = nullptr;
    SQLHANDLE m_connection = nullptr;
    SQLHANDLE m_statement = nullptr;
};

TEST_F(DiagExportsTest, AnsiReadsCopyConvertAndCutAsOdbcSays)
{
    // Two-byte characters in the application's UTF-8 text: lengths count
    // bytes, and a cut may fall inside a character.
    const std::string text = "Syntax error near \xC3\xA9t\xC3\xA9 at line 3";
    PostOnStatement(text);
    const std::string message = WideMessage();
    ASSERT_NE(std::string::npos, message.find(text));
    const SQLSMALLINT bytes = static_cast<SQLSMALLINT>(message.size());
    // Each é is one character but two bytes, so this is smaller than the byte count, and the cases
    // can tell which unit was reported.
    const SQLSMALLINT characters = static_cast<SQLSMALLINT>(Utf8(message).GetLength());
    // Counts the bytes up to and including the lead byte C3. In the posted text C3 is at index 18,
    // which gives 19; a buffer of 20 then holds those 19 bytes and the terminator, and A9 is lost.
    const size_t cutInsideCharacter = message.find('\xC3') + 1;

    struct Case
    {
        const char* m_name;
        SQLSMALLINT m_bufferLength;
        bool m_withBuffer;
        AnsiRead m_expected;
        size_t m_warnings;
    };
    // A cut still reports the full length in bytes. With length 0 or no buffer, the length comes
    // back in characters instead. Only a cut or a zero length logs a warning; a null buffer is a
    // plain length query and succeeds. A negative length fails and leaves the length at -7.
    const std::vector<Case> cases = {
        {"fits", static_cast<SQLSMALLINT>(bytes + 1), true, {SQL_SUCCESS, bytes, message + '\0'}, 0},
        {"one byte short", bytes, true,
         {SQL_SUCCESS_WITH_INFO, bytes, message.substr(0, bytes - 1) + '\0'}, 1},
        {"cut inside a character", static_cast<SQLSMALLINT>(cutInsideCharacter + 1), true,
         {SQL_SUCCESS_WITH_INFO, bytes, message.substr(0, cutInsideCharacter) + '\0'}, 1},
        {"no room at all", 0, true, {SQL_SUCCESS_WITH_INFO, characters, ""}, 1},
        {"no buffer", 10, false, {SQL_SUCCESS, characters, ""}, 0},
        {"negative length", -1, true, {SQL_ERROR, -7, ""}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        for (const char* function : {"SQLGetDiagRec", "SQLGetDiagField"})
        {
            SCOPED_TRACE(function);
            const size_t warningsBefore = WarningLines(function);
            const AnsiRead read = (std::string("SQLGetDiagRec") == function)
                                      ? ReadRecord(c.m_bufferLength, c.m_withBuffer)
                                      : ReadMessageField(c.m_bufferLength, c.m_withBuffer);
            EXPECT_EQ(c.m_expected.m_result, read.m_result);
            EXPECT_EQ(c.m_expected.m_length, read.m_length);
            EXPECT_EQ(c.m_expected.m_written, read.m_written);
            EXPECT_EQ(c.m_warnings, WarningLines(function) - warningsBefore);
            EXPECT_EQ(1, RecordCount());
        }
    }
}

TEST_F(DiagExportsTest, ALongMessageIsReadThroughAScratchOfTheLargestWideLength)
{
    // In UTF-16 this is 40000 bytes, more than a 16-bit length can tell, while WideMessage still
    // reads it whole because its call counts characters.
    PostOnStatement(std::string(20000, 'x'));
    const std::string message = WideMessage();

    // 30000 bytes would hold all 20000 characters posted, so the cut seen below comes from the
    // wide scratch and not from the caller's buffer.
    const AnsiRead read = ReadMessageField(30000, true);

    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, read.m_result);
    // 32767 bytes of UTF-16 hold 16383 code units, the last the terminator;
    // the whole length in bytes does not fit the wide path's 16 bits and
    // comes back as the most it holds, in characters.
    EXPECT_EQ(message.substr(0, 16382) + '\0', read.m_written);
    EXPECT_EQ(32767 / 2, read.m_length);
    EXPECT_EQ(1, RecordCount());
}

TEST_F(DiagExportsTest, ReadsNeverChangeTheRecords)
{
    PostOnStatement("first");
    const AnsiRead once = ReadRecord(100, true);
    const AnsiRead twice = ReadRecord(100, true);
    EXPECT_EQ(SQL_SUCCESS, once.m_result);
    EXPECT_EQ(once.m_written, twice.m_written);
    EXPECT_EQ(1, RecordCount());

    // A record beyond the last: SQL_NO_DATA, the buffers as they were.
    SQLCHAR state[6] = {'s', 't', 'a', 't', 'e', 0};
    // State, text and length are all filled beforehand, so that any write by the refused call
    // would show.
    std::vector<unsigned char> text(20, MARK);
    SQLSMALLINT length = -7;
    EXPECT_EQ(SQL_NO_DATA,
              SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 2, state, nullptr, text.data(), 20, &length));
    EXPECT_EQ(std::string("state"), reinterpret_cast<const char*>(state));
    EXPECT_EQ("", Written(text));
    EXPECT_EQ(-7, length);
    EXPECT_EQ(1, RecordCount());
}

TEST_F(DiagExportsTest, HandlesAndIdentifiersTheyRefuse)
{
    PostOnStatement("first");
    const SQLHANDLE unknown = reinterpret_cast<SQLHANDLE>(static_cast<uintptr_t>(4711));
    SQLINTEGER number = 0;
    // Remembers how many lines were there already, so that only lines added by the calls below are
    // compared.
    const size_t linesBefore = LogTexts("|CInterface|SQLGetDiagFieldW", "LogError").size();

    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDiagField(SQL_HANDLE_DBC, unknown, 0, SQL_DIAG_NUMBER, &number, 0, nullptr));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDiagFieldW(SQL_HANDLE_DBC, unknown, 0, SQL_DIAG_NUMBER, &number, 0, nullptr));
    // The handle itself is valid; the handle type 7 alone gets the call refused.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLGetDiagFieldW(7, m_statement, 0, SQL_DIAG_NUMBER, &number, 0, nullptr));
    const std::vector<std::string> lines = LogTexts("|CInterface|SQLGetDiagFieldW", "LogError");
    // Two lines for three refused calls: the 8-bit call adds none under the wide function's name.
    EXPECT_EQ((std::vector<std::string>{"Invalid handle.", "Invalid handle."}),
              std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()));

    // A negative buffer length is refused before the handle is looked at.
    SQLCHAR text[10];
    EXPECT_EQ(SQL_ERROR, SQLGetDiagRec(SQL_HANDLE_DBC, unknown, 1, nullptr, nullptr, text, -1, nullptr));
    EXPECT_EQ(SQL_ERROR, SQLGetDiagRecW(SQL_HANDLE_DBC, unknown, 1, nullptr, nullptr, nullptr, -1, nullptr));
    // ... but only for text: a numeric field is answered.
    EXPECT_EQ(SQL_SUCCESS, SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 0, SQL_DIAG_NUMBER, &number, -1, nullptr));
    EXPECT_EQ(1, number);

    // Row and column numbers belong to statements.
    SQLLEN row = 0;
    // The answer is SQL_ERROR and not SQL_NO_DATA, although this test posts nothing on the
    // connection: the field is refused for the handle type, whatever records exist.
    EXPECT_EQ(SQL_ERROR, SQLGetDiagField(SQL_HANDLE_DBC, m_connection, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, SQLGetDiagField(SQL_HANDLE_STMT, m_statement, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(1, RecordCount());
}

} // namespace
