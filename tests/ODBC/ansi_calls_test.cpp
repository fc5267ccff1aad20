// The ANSI forms over their wide methods: 8-bit arguments converted into the
// driver manager's wide text, wide results converted back with the 01004
// warning. The wide methods here write as the real ones do (through the
// wide-string helper, warnings posted to the object's diagnostics). The
// program runs once with 2-byte and once with 4-byte wide code units; the
// application encoding is UTF-8 or Latin-1 per case.
#include "ODBC/AnsiCalls.h"

#include "ODBC/DiagManager.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/SQLState.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <string>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::Ansi;
using FerrowTest::ConnectionTestBed;
using FerrowTest::CountingMessageSource;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::Raises;
using FerrowTest::ScopedAppEncoding;
using FerrowTest::ToWide;
using FerrowTest::W;

namespace {

const char FILL = '#';


/// Wide text as the wide method received it, as UTF-8.
std::string FromWide(const void* in_text, int32_t in_units)
{
    return tavro_wstring(static_cast<const unsigned char*>(in_text), in_units * ODBCTestEnvironment::CodeUnitBytes(),
                         ODBCTestEnvironment::WideEncoding())
        .GetAsUTF8();
}

class AnsiCallsTest : public ::testing::Test
{
protected:
    AnsiCallsTest() : m_diagnostics(m_source, tavro_wstring(), tavro_wstring()) {}

    int32_t Records()
    {
        int32_t count = 0;
        bool truncated = false;
        m_diagnostics.GetField(0, 2 /* SQL_DIAG_NUMBER */, 0, true, &count, truncated, nullptr);
        return count;
    }

    /// A wide method answering with the text, as SQLDescribeColW does:
    /// lengths in characters, its own cut reported by its own warning.
    SQLRETURN WriteName(const tavro_wstring& in_name, void* out_name, int16_t in_bufferLength, int16_t* out_length)
    {
        ++m_wideCalls;
        m_wideBufferLength = in_bufferLength;
        bool truncated = false;
        TavroWStringHelper::ExtractWStringForODBCReturnValue(in_name, true, out_name, in_bufferLength, out_length,
                                                             &m_diagnostics, &truncated);
        return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }

    CountingMessageSource m_source;
    DiagManager m_diagnostics;
    int m_wideCalls = 0;
    int16_t m_wideBufferLength = 0;
};

// ---------------------------------------------------------------------------
// Output text

TEST_F(AnsiCallsTest, ColumnNamesComeBackInTheApplicationEncodingCutAtAByte)
{
    struct Case
    {
        const char* name; // UTF-8
        EncodingType encoding;
        int16_t bufferLength;
        std::string written; // application encoding, terminator included; "" for nothing
        int16_t length;
        SQLRETURN result;
        int32_t warnings;
        // Where 4-byte units differ: the wide method's buffer then holds
        // fewer characters, so it cuts first.
        int16_t length32 = -1;
        int32_t warnings32 = -1;
    };
    const bool fourByteUnits = (4 == ODBCTestEnvironment::CodeUnitBytes());
    const Case cases[] = {
        {"abc", ENC_UTF_8, 10, std::string("abc", 4), 3, SQL_SUCCESS, 0},
        {"abc", ENC_UTF_8, 4, std::string("abc", 4), 3, SQL_SUCCESS, 0},
        // One byte short: cut with a warning (by the ANSI copy under 2-byte
        // units, by the wide method itself under 4-byte ones).
        {"abc", ENC_UTF_8, 3, std::string("ab", 3), 3, SQL_SUCCESS_WITH_INFO, 1},
        // No room at all: nothing written, the whole length and two cuts.
        {"abc", ENC_UTF_8, 0, "", 3, SQL_SUCCESS_WITH_INFO, 2},
        // More bytes than characters: the application hears of the bytes.
        {"h\xC3\xA9llo", ENC_UTF_8, 10, std::string("h\xC3\xA9llo", 7), 6, SQL_SUCCESS, 0},
        {"h\xC3\xA9llo", ENC_LATIN1, 10, std::string("h\xE9llo", 6), 5, SQL_SUCCESS, 0},
        {"h\xC3\xA9llo", ENC_UTF_8, 6, std::string("h\xC3\xA9ll", 6), 6, SQL_SUCCESS_WITH_INFO, 1},
        // The cut falls inside "é".
        {"h\xC3\xA9llo", ENC_UTF_8, 3, std::string("h\xC3", 3), 6, SQL_SUCCESS_WITH_INFO, 1, 5, 2},
        {"h\xC3\xA9llo", ENC_LATIN1, 3, std::string("h\xE9", 3), 5, SQL_SUCCESS_WITH_INFO, 1},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        m_diagnostics.Clear();
        std::string buffer(12, FILL);
        int16_t length = -99;
        const SQLRETURN result =
            AnsiCalls::DescribeCol(m_diagnostics, &buffer[0], c.bufferLength, &length,
                                   [&](void* out_name, int16_t in_length, int16_t* out_length) {
                                       return WriteName(W(c.name), out_name, in_length, out_length);
                                   });
        const std::string label = std::string(c.name) + " into " + std::to_string(c.bufferLength);
        EXPECT_EQ(c.written + std::string(12 - c.written.size(), FILL), buffer) << label;
        EXPECT_EQ((fourByteUnits && c.length32 >= 0) ? c.length32 : c.length, length) << label;
        EXPECT_EQ(c.result, result) << label;
        EXPECT_EQ((fourByteUnits && c.warnings32 >= 0) ? c.warnings32 : c.warnings, Records()) << label;
        if (0 != c.warnings)
        {
            EXPECT_TRUE(m_diagnostics.HasRecordWithODBC3xState(SQLState("01004"))) << label;
        }
    }
}

TEST_F(AnsiCallsTest, WithoutANameBufferTheWideMethodAloneAnswers)
{
    int16_t length = 0;
    EXPECT_EQ(SQL_SUCCESS, AnsiCalls::DescribeCol(m_diagnostics, nullptr, 10, &length,
                                                  [&](void* out_name, int16_t in_length, int16_t* out_length) {
                                                      EXPECT_EQ(nullptr, out_name);
                                                      return WriteName(W("h\xC3\xA9llo"), out_name, in_length,
                                                                       out_length);
                                                  }));
    EXPECT_EQ(5, length);
    EXPECT_EQ(10, m_wideBufferLength);

    // A negative length without a buffer is the wide method's to judge.
    AnsiCalls::DescribeCol(m_diagnostics, nullptr, -1, &length, [&](void*, int16_t in_length, int16_t*) {
        m_wideBufferLength = in_length;
        return SQL_SUCCESS;
    });
    EXPECT_EQ(-1, m_wideBufferLength);
}

TEST_F(AnsiCallsTest, ANegativeBufferLengthWithABufferLeavesOnlyItsOwnError)
{
    m_diagnostics.PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, W("GenErr"), -1, -1);
    char buffer[8] = {};
    int16_t length = 0;
    const auto wide = [&](void*, int16_t, int16_t*) {
        ++m_wideCalls;
        return SQL_SUCCESS;
    };
    EXPECT_EQ(SQL_ERROR, AnsiCalls::DescribeCol(m_diagnostics, buffer, -1, &length, wide));
    EXPECT_EQ(1, Records());
    EXPECT_TRUE(m_diagnostics.HasRecordWithODBC3xState(SQLState("HY090")));

    m_diagnostics.Clear();
    EXPECT_EQ(SQL_ERROR, AnsiCalls::DriverConnect(m_diagnostics, "DSN=x", SQL_NTS, buffer, -1, &length,
                                                  [&](void*, int16_t, void*, int16_t, int16_t*) {
                                                      ++m_wideCalls;
                                                      return SQL_SUCCESS;
                                                  }));
    EXPECT_EQ(1, Records());
    EXPECT_EQ(0, m_wideCalls);
}

TEST_F(AnsiCallsTest, ConnectionStringsGoInWideAndComeBackOnSuccessAndBrowseNeedData)
{
    ScopedAppEncoding encoding(ENC_UTF_8);
    const std::string in = "DSN=d\xC3\xA9j\xC3\xA0";
    std::string received;
    int16_t receivedLength = -1;
    const auto answer = [&](SQLRETURN in_result, const char* in_out) {
        return [&, in_result, in_out](void* in_text, int16_t in_length, void* out_text, int16_t in_bufferLength,
                                      int16_t* out_length) {
            received = FromWide(in_text, in_length);
            receivedLength = in_length;
            TavroWStringHelper::ExtractWStringForODBCReturnValue(W(in_out), true, out_text, in_bufferLength, out_length,
                                                                 &m_diagnostics, nullptr);
            return in_result;
        };
    };

    char out[20];
    std::memset(out, FILL, sizeof(out));
    int16_t length = 0;
    EXPECT_EQ(SQL_SUCCESS, AnsiCalls::DriverConnect(m_diagnostics, in.c_str(), SQL_NTS, out, sizeof(out), &length,
                                                    answer(SQL_SUCCESS, "DSN=d\xC3\xA9j\xC3\xA0;UID=u")));
    EXPECT_EQ("DSN=d\xC3\xA9j\xC3\xA0", received);
    EXPECT_EQ(8, receivedLength);
    EXPECT_STREQ("DSN=d\xC3\xA9j\xC3\xA0;UID=u", out);
    EXPECT_EQ(16, length);

    // No connection made: the buffer is left alone.
    std::memset(out, FILL, sizeof(out));
    EXPECT_EQ(SQL_NO_DATA, AnsiCalls::DriverConnect(m_diagnostics, in.c_str(), SQL_NTS, out, sizeof(out), &length,
                                                    answer(SQL_NO_DATA, "DSN=x")));
    EXPECT_EQ(std::string(sizeof(out), FILL), std::string(out, sizeof(out)));

    // Browsing on: the settings still wanted, cut, the code unchanged.
    EXPECT_EQ(SQL_NEED_DATA, AnsiCalls::BrowseConnect(m_diagnostics, in.c_str(), SQL_NTS, out, 6, &length,
                                                      answer(SQL_NEED_DATA, "UID:User=?;PWD:Password=?")));
    EXPECT_STREQ("UID:U", out);
    EXPECT_EQ(25, length);
    EXPECT_TRUE(m_diagnostics.HasRecordWithODBC3xState(SQLState("01004")));
}

TEST_F(AnsiCallsTest, CharacterAttributesCountBytesInsideAndCodeUnitsOutside)
{
    // The wide method of a text field counts bytes.
    const auto wideName = [&](void* out_text, int16_t in_bufferLength, int16_t* out_length) {
        m_wideBufferLength = in_bufferLength;
        TavroWStringHelper::ExtractWStringForODBCReturnValue(W("price"), false, out_text, in_bufferLength, out_length,
                                                             &m_diagnostics, nullptr);
        return SQL_SUCCESS;
    };
    int16_t length = 0;
    EXPECT_EQ(SQL_SUCCESS, AnsiCalls::ColAttribute(m_diagnostics, true, nullptr, 0, &length, wideName));
    EXPECT_EQ(5, length);

    char text[8];
    EXPECT_EQ(SQL_SUCCESS, AnsiCalls::ColAttribute(m_diagnostics, true, text, sizeof(text), &length, wideName));
    EXPECT_STREQ("price", text);
    EXPECT_EQ(5, length);
    // Room for the worst case: four bytes per character in either encoding.
    EXPECT_EQ(static_cast<int16_t>(sizeof(text) * 4), m_wideBufferLength);

    EXPECT_EQ(SQL_ERROR, AnsiCalls::ColAttribute(m_diagnostics, true, text, -2, &length, wideName));
    EXPECT_TRUE(m_diagnostics.HasRecordWithODBC3xState(SQLState("HY090")));

    // A numeric field passes straight through, whatever its buffer length.
    SQLLEN number = 0;
    m_diagnostics.Clear();
    EXPECT_EQ(SQL_SUCCESS, AnsiCalls::ColAttribute(m_diagnostics, false, &number, -2, &length,
                                                   [&](void* out_value, int16_t in_bufferLength, int16_t*) {
                                                       EXPECT_EQ(-2, in_bufferLength);
                                                       *static_cast<SQLLEN*>(out_value) = 42;
                                                       return SQL_SUCCESS;
                                                   }));
    EXPECT_EQ(42, number);
    EXPECT_EQ(0, Records());
}

// ---------------------------------------------------------------------------
// Input text

TEST_F(AnsiCallsTest, StatementTextReachesTheWideMethodWithItsCodeUnitCount)
{
    struct Case
    {
        EncodingType encoding;
        int32_t length;
        const char* expected;
    };
    const Case cases[] = {{ENC_UTF_8, SQL_NTS, "SELECT 'h\xC3\xA9'"},
                          {ENC_LATIN1, SQL_NTS, "SELECT 'h\xC3\xA9'"},
                          {ENC_UTF_8, 6, "SELECT"},
                          {ENC_UTF_8, 0, ""}};
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        const std::string text = Ansi("SELECT 'h\xC3\xA9'", c.encoding);
        std::string received;
        int32_t receivedLength = SQL_NTS;
        AnsiCalls::StatementText(text.c_str(), c.length, [&](void* in_text, int32_t in_length) {
            received = FromWide(in_text, in_length);
            receivedLength = in_length;
            return SQL_SUCCESS;
        });
        EXPECT_EQ(c.expected, received);
        EXPECT_EQ(W(c.expected).GetLength(), receivedLength);
    }
}

// Texts shorter and longer than the room kept on the stack for them reach
// the wide method whole and terminated, ASCII or not.
TEST_F(AnsiCallsTest, StatementTextsOfAnyLengthReachTheWideMethodWholeAndTerminated)
{
    ScopedAppEncoding encoding(ENC_UTF_8);
    for (const size_t characters : {size_t{0}, size_t{100}, size_t{254}, size_t{255}, size_t{256}, size_t{70000}})
    {
        for (const char* filler : {"x", "\xC3\xA9"})
        {
            std::string text;
            for (size_t i = 0; i < characters; ++i)
            {
                text += filler;
            }
            std::string received;
            int32_t receivedLength = SQL_NTS;
            bool terminated = false;
            AnsiCalls::StatementText(text.c_str(), SQL_NTS, [&](void* in_text, int32_t in_length) {
                received = FromWide(in_text, in_length);
                receivedLength = in_length;
                const int16_t unit = AnsiCalls::WideCodeUnitBytes();
                const auto* end = static_cast<const unsigned char*>(in_text) + static_cast<size_t>(in_length) * unit;
                terminated = std::all_of(end, end + unit, [](unsigned char in_byte) { return 0 == in_byte; });
                return SQL_SUCCESS;
            });
            const std::string where = std::to_string(characters) + " of " + filler;
            EXPECT_EQ(text, received) << where;
            EXPECT_EQ(W(text.c_str()).GetLength(), receivedLength) << where;
            EXPECT_TRUE(terminated) << where;
        }
    }
}

TEST_F(AnsiCallsTest, NullTextsPassAsNullAndBadLengthsNeverReachTheText)
{
    bool called = false;
    AnsiCalls::StatementText(nullptr, 17, [&](void* in_text, int32_t in_length) {
        called = true;
        EXPECT_EQ(nullptr, in_text);
        EXPECT_EQ(17, in_length);
        return SQL_SUCCESS;
    });
    EXPECT_TRUE(called);

    called = false;
    const FerrowTest::Raised raised = Raises([&] {
        AnsiCalls::StatementText(reinterpret_cast<const void*>(16), -2, [&](void*, int32_t) {
            called = true;
            return SQL_SUCCESS;
        });
    });
    EXPECT_EQ("InvalidStrOrBuffLen", raised.m_key);
    EXPECT_EQ(DIAG_INVALID_STR_OR_BUFFER_LENGTH, raised.m_state);
    EXPECT_FALSE(called);
}

TEST_F(AnsiCallsTest, ConnectConvertsEachOfItsThreeStrings)
{
    std::string server, user, password;
    AnsiCalls::Connect("dsn", SQL_NTS, "user", 2, nullptr, SQL_NTS,
                       [&](void* in_server, int16_t in_serverLength, void* in_user, int16_t in_userLength,
                           void* in_password, int16_t in_passwordLength) {
                           server = FromWide(in_server, in_serverLength);
                           user = FromWide(in_user, in_userLength);
                           EXPECT_EQ(nullptr, in_password);
                           EXPECT_EQ(SQL_NTS, in_passwordLength);
                           return SQL_SUCCESS;
                       });
    EXPECT_EQ("dsn", server);
    EXPECT_EQ("us", user);
}

TEST_F(AnsiCallsTest, OnlyWideStringAttributesAreConvertedAndTheirLengthsCountBytes)
{
    const int unit = ODBCTestEnvironment::CodeUnitBytes();
    std::string received;
    int32_t receivedLength = 0;
    AnsiCalls::SetAttribute(ATTR_WSTRING, "cat", SQL_NTS, [&](void* in_value, int32_t in_length) {
        received = FromWide(in_value, in_length / unit);
        receivedLength = in_length;
        return SQL_SUCCESS;
    });
    EXPECT_EQ("cat", received);
    EXPECT_EQ(3 * unit, receivedLength);

    void* const integer = reinterpret_cast<void*>(uintptr_t{5});
    AnsiCalls::SetAttribute(ATTR_UINT32, integer, SQL_IS_UINTEGER, [&](void* in_value, int32_t in_length) {
        EXPECT_EQ(integer, in_value);
        EXPECT_EQ(SQL_IS_UINTEGER, in_length);
        return SQL_SUCCESS;
    });
}

TEST_F(AnsiCallsTest, StringAttributesAreReadThroughAWideBufferAndOthersPassStraightThrough)
{
    struct Case
    {
        const char* value; // UTF-8
        EncodingType encoding;
        int32_t bufferLength;
        bool withBuffer;
        std::string written; // application encoding, terminator included; "" for nothing
        int32_t length;
        SQLRETURN result;
        int32_t records;
    };
    const Case cases[] = {
        {"cat", ENC_LATIN1, 10, false, "", 3, SQL_SUCCESS, 0},
        {"abcd", ENC_LATIN1, 3, true, std::string("ab", 3), 4, SQL_SUCCESS_WITH_INFO, 1},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", ENC_UTF_8, 10, true, std::string("\xC3\xA9\xC3\xA9\xC3\xA9", 7), 6, SQL_SUCCESS,
         0},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", ENC_UTF_8, 4, true, std::string("\xC3\xA9\xC3", 4), 6, SQL_SUCCESS_WITH_INFO, 1},
        // No room: nothing written, the whole length, the wide method's cut
        // and the ANSI one.
        {"cat", ENC_LATIN1, 0, true, "", 3, SQL_SUCCESS_WITH_INFO, 2},
        // A negative length is refused, buffer or not.
        {"cat", ENC_LATIN1, -1, false, "", -99, SQL_ERROR, 1},
        {"cat", ENC_LATIN1, SQL_NTS, true, "", -99, SQL_ERROR, 1},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        m_diagnostics.Clear();
        std::string buffer(12, FILL);
        int32_t length = -99;
        const SQLRETURN result = AnsiCalls::GetAttribute(
            m_diagnostics, ATTR_WSTRING, c.withBuffer ? &buffer[0] : nullptr, c.bufferLength, &length,
            [&](void* out_value, int32_t in_bufferLength, int32_t* out_length) {
                bool truncated = false;
                TavroWStringHelper::ExtractWStringForODBCReturnValue(W(c.value), false, out_value, in_bufferLength,
                                                                     out_length, &m_diagnostics, &truncated);
                return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
            });
        const std::string label = std::string(c.value) + " into " + std::to_string(c.bufferLength);
        EXPECT_EQ(c.written + std::string(12 - c.written.size(), FILL), buffer) << label;
        EXPECT_EQ(c.length, length) << label;
        EXPECT_EQ(c.result, result) << label;
        EXPECT_EQ(c.records, Records()) << label;
    }

    // Any other kind: straight through, whatever its buffer length.
    uint32_t value = 0;
    int32_t length = 0;
    EXPECT_EQ(SQL_SUCCESS, AnsiCalls::GetAttribute(m_diagnostics, ATTR_UINT32, &value, -5, &length,
                                                   [&](void* out_value, int32_t in_bufferLength, int32_t* out_length) {
                                                       EXPECT_EQ(-5, in_bufferLength);
                                                       *static_cast<uint32_t*>(out_value) = 1;
                                                       *out_length = 4;
                                                       return SQL_SUCCESS;
                                                   }));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(4, length);
}

TEST(AnsiAttributeKindTest, KnownAttributesByTheTableAndUnknownOnesRefusedWithTheirNumber)
{
    ConnectionTestBed bed;
    Connection& connection = bed.AllocConnection();
    EXPECT_EQ(ATTR_WSTRING, AnsiCalls::GetConnectionAttributeType(connection, SQL_ATTR_CURRENT_CATALOG));
    EXPECT_EQ(ATTR_UINT32, AnsiCalls::GetConnectionAttributeType(connection, SQL_ATTR_AUTOCOMMIT));
    // Statement attributes set on the connection take the statement table's
    // kind; ids in both tables keep the connection's.
    EXPECT_EQ(ATTR_UINT_NATIVE, AnsiCalls::GetConnectionAttributeType(connection, SQL_ATTR_QUERY_TIMEOUT));
    EXPECT_EQ(ATTR_UINT_NATIVE, AnsiCalls::GetConnectionAttributeType(connection, SQL_ATTR_CURSOR_TYPE));
    EXPECT_EQ(ATTR_POINTER, AnsiCalls::GetConnectionAttributeType(connection, SQL_ATTR_ROW_STATUS_PTR));
    EXPECT_EQ(ATTR_UINT32, AnsiCalls::GetConnectionAttributeType(connection, SQL_ATTR_METADATA_ID));
    ErrorException refused(DIAG_GENERAL_ERROR, ODBC_ERROR, W("none"));
    try
    {
        AnsiCalls::GetConnectionAttributeType(connection, 123456);
        ADD_FAILURE() << "an unknown attribute was given a kind";
    }
    catch (const ErrorException& e)
    {
        refused = e;
    }
    EXPECT_EQ(DIAG_INVALID_ATTR_OPT_IDENT, refused.GetStateKey());
    EXPECT_EQ("InvalidAttrIdent", refused.GetMessageKeyOrText().GetAsUTF8());
    ASSERT_EQ(1u, refused.GetMessageParams().size());
    EXPECT_EQ("123456", refused.GetMessageParams()[0].GetAsUTF8());

    // Statements: none of the known attributes holds text; the ids ODBC
    // defines but the driver does not know are refused like any other.
    ConnectionTestBed::Connect(connection);
    Statement& statement = ConnectionTestBed::AllocStatement(connection);
    EXPECT_EQ(ATTR_UINT_NATIVE, AnsiCalls::GetStatementAttributeType(statement, SQL_ATTR_MAX_ROWS));
    for (const int32_t unknown :
         {SQL_ATTR_KEYSET_SIZE, SQL_ATTR_SIMULATE_CURSOR, SQL_GET_BOOKMARK, SQL_ATTR_FETCH_BOOKMARK_PTR})
    {
        const FerrowTest::Raised raised = Raises([&] { AnsiCalls::GetStatementAttributeType(statement, unknown); });
        EXPECT_EQ(DIAG_INVALID_ATTR_OPT_IDENT, raised.m_state) << unknown;
        EXPECT_EQ("InvalidAttrIdent", raised.m_key) << unknown;
    }
}

// ---------------------------------------------------------------------------
// Task copies of ANSI text

TEST(AnsiCopyTextTest, TheCopyOutlivesTheApplicationsBuffer)
{
    std::string text = "SELECT 1";
    AutoArrayPtr<unsigned char> copy;
    EXPECT_EQ(8, AnsiCalls::CopyText(text.c_str(), SQL_NTS, copy));
    text.assign("DROP ALL");
    EXPECT_EQ("SELECT 1", std::string(reinterpret_cast<const char*>(copy.Get()), copy.GetLength()));
    EXPECT_EQ(6, AnsiCalls::CopyText(text.c_str(), 6, copy));
    EXPECT_EQ("DROP A", std::string(reinterpret_cast<const char*>(copy.Get()), copy.GetLength()));

    EXPECT_EQ("InvalidNullPtr", Raises([&] { AnsiCalls::CopyText(nullptr, SQL_NTS, copy); }).m_key);
    EXPECT_EQ("InvalidStrOrBuffLen", Raises([&] { AnsiCalls::CopyText(text.c_str(), -1, copy); }).m_key);
}

} // namespace
