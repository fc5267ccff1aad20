// SQLGetData on the forward-only cursor's current row: character and binary
// values in parts through each strategy, zero-length probes that leave the
// value unread, type changes, nulls, strict column order, and the refusals
// of columns, types and buffer lengths before anything is retyped.
#include "cursor_testing.h"

#include "Support/EncodingInfo.h"

#include <algorithm>
#include <cstring>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

constexpr unsigned char MARK = 0xAB;

int Unit()
{
    return ODBCTestEnvironment::CodeUnitBytes();
}

// Text in the driver manager's wide encoding, without its terminator.
std::string Wide(const std::string& in_utf8)
{
    const std::vector<unsigned char> units = ToWide(in_utf8);
    return std::string(units.begin(), units.end() - Unit());
}

class CursorGetDataTest : public CursorTest
{
protected:
    // A one-row result of the columns and cells, fetched.
    void OpenRow(std::vector<TestColumnScript> in_columns, std::vector<TestCell> in_cells,
                 std::vector<int64_t> in_pieceSizes = {}, bool in_restrict = false)
    {
        TestResultScript script;
        script.m_columns = std::move(in_columns);
        script.m_rows = {std::move(in_cells)};
        script.m_pieceSizes = std::move(in_pieceSizes);
        Open(script, in_restrict);
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    }

    EncodingType AppEncoding()
    {
        return static_cast<EncodingType>(m_statement.GetDSIStatement()
                                             ->GetParentConnection()
                                             ->GetProperty(Tavro::DSI::DSI_CONN_APP_CHAR_ENCODING)
                                             ->GetInt16Value());
    }
};

// One call's delivery: the data bytes up to the terminator of the C type
// (all of them for binary buffers), the length and the return code.
struct Part
{
    std::string m_bytes;
    int64_t m_length;
    int16_t m_rc;

    bool operator==(const Part& in_other) const
    {
        return m_bytes == in_other.m_bytes && m_length == in_other.m_length && m_rc == in_other.m_rc;
    }
};

std::ostream& operator<<(std::ostream& io_stream, const Part& in_part)
{
    return io_stream << "{" << ::testing::PrintToString(in_part.m_bytes) << ", " << in_part.m_length << ", "
                     << in_part.m_rc << "}";
}

std::string Terminated(const std::vector<unsigned char>& in_buffer, int16_t in_cType, int64_t in_length)
{
    if (SQL_C_BINARY == in_cType)
    {
        const size_t size = (SQL_NO_TOTAL == in_length) ? in_buffer.size() : static_cast<size_t>(in_length);
        return std::string(in_buffer.begin(), in_buffer.begin() + static_cast<long>(size));
    }
    const size_t unit = (SQL_C_WCHAR == in_cType) ? static_cast<size_t>(Unit()) : 1;
    for (size_t at = 0; at + unit <= in_buffer.size(); at += unit)
    {
        if (std::all_of(in_buffer.begin() + static_cast<long>(at), in_buffer.begin() + static_cast<long>(at + unit),
                        [](unsigned char b) { return 0 == b; }))
        {
            return std::string(in_buffer.begin(), in_buffer.begin() + static_cast<long>(at));
        }
    }
    return "<unterminated>";
}

TEST_F(CursorGetDataTest, ValuesInPartsThroughEachStrategy)
{
    const std::string text = "añ€\xF0\x9D\x84\x9Ex"; // a, n-tilde, euro sign, G clef, x: 1 to 4 bytes each
    const struct
    {
        const char* m_name;
        TestColumnScript m_column;
        std::string m_value;
        std::vector<int64_t> m_pieceSizes;
        int16_t m_cType;
        int64_t m_bufferLength;
        std::vector<Part> m_parts; // then SQL_NO_DATA
    } cases[] = {
        {"copy of bytes into 4",
         {SQL_VARCHAR, 100, ENC_INVALID},
         "0123456789",
         {},
         SQL_C_CHAR,
         4,
         // Each truncated part reports what remains from its start.
         {{"012", 10, SQL_SUCCESS_WITH_INFO},
          {"345", 7, SQL_SUCCESS_WITH_INFO},
          {"678", 4, SQL_SUCCESS_WITH_INFO},
          {"9", 1, SQL_SUCCESS}}},
        {"copy of wide code units: an odd byte stays unused",
         {SQL_WVARCHAR, 100, ODBCTestEnvironment::WideEncoding()},
         Wide("abcde"),
         {3},
         SQL_C_WCHAR,
         3 * Unit() + 1,
         {{Wide("ab"), 5 * Unit(), SQL_SUCCESS_WITH_INFO},
          {Wide("cd"), 3 * Unit(), SQL_SUCCESS_WITH_INFO},
          {Wide("e"), Unit(), SQL_SUCCESS}}},
        {"UTF-8 re-encoded to wide text, characters split across pieces",
         {SQL_VARCHAR, 100, ENC_UTF_8},
         text,
         {3},
         SQL_C_WCHAR,
         4 * Unit(),
         // The re-encoded rest is measured, and the next part goes on
         // where this one stopped.
         {{Wide("añ€"), static_cast<int64_t>(Wide(text).size()), SQL_SUCCESS_WITH_INFO},
          {Wide("\xF0\x9D\x84\x9Ex"), static_cast<int64_t>(Wide("\xF0\x9D\x84\x9Ex").size()), SQL_SUCCESS}}},
        {"binary as hexadecimal text in 9 bytes",
         {SQL_VARBINARY, 100, ENC_INVALID},
         std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10),
         {},
         SQL_C_CHAR,
         9,
         {{"00010203", SQL_NO_TOTAL, SQL_SUCCESS_WITH_INFO},
          {"04050607", SQL_NO_TOTAL, SQL_SUCCESS_WITH_INFO},
          {"0809", 4, SQL_SUCCESS}}},
        {"character data as raw bytes",
         {SQL_VARCHAR, 100, ENC_INVALID},
         "abcdefg",
         {2},
         SQL_C_BINARY,
         3,
         {{"abc", SQL_NO_TOTAL, SQL_SUCCESS_WITH_INFO},
          {"def", SQL_NO_TOTAL, SQL_SUCCESS_WITH_INFO},
          {"g", 1, SQL_SUCCESS}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        TestColumnScript column = c.m_column;
        if (ENC_INVALID == column.m_encoding && SQL_VARBINARY != column.m_sqlType)
        {
            column.m_encoding = AppEncoding();
        }
        OpenRow({column}, {TestCell::Bytes(c.m_value)}, c.m_pieceSizes);
        std::vector<Part> parts;
        for (size_t call = 0; call <= c.m_parts.size() + 1; ++call)
        {
            std::vector<unsigned char> buffer(static_cast<size_t>(c.m_bufferLength), MARK);
            int64_t length = 12345;
            const GetDataOutcome outcome = GetData(1, c.m_cType, buffer.data(), c.m_bufferLength, &length);
            if (SQL_NO_DATA == outcome.m_rc || SQL_ERROR == outcome.m_rc)
            {
                EXPECT_EQ(SQL_NO_DATA, outcome.m_rc) << outcome.m_key;
                break;
            }
            parts.push_back(Part{Terminated(buffer, c.m_cType, length), length, outcome.m_rc});
        }
        EXPECT_EQ(c.m_parts, parts);
        // One 01004 per truncated part, for row 1 and the column.
        const size_t truncated = c.m_parts.size() - 1;
        EXPECT_EQ(std::vector<CellDiagnostic>(truncated, CellDiagnostic{"01004", 1, 1}), Diagnostics());
        Diag().Clear();
    }
}

TEST_F(CursorGetDataTest, AZeroLengthBufferOnlyProbes)
{
    OpenRow({{SQL_VARCHAR, 100, AppEncoding()}, {SQL_VARCHAR, 100, AppEncoding()}, {SQL_INTEGER}},
            {TestCell::Bytes("hello"), TestCell::Bytes(""), TestCell::Of<int32_t>(42)});
    char text[16] = {};
    int64_t length = 0;
    // A probe of a character value reports its length and leaves it unread.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, text, 0, &length).m_rc);
        EXPECT_EQ(5, length);
    }
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_CHAR, text, sizeof(text), &length).m_rc);
    EXPECT_STREQ("hello", text);
    EXPECT_EQ(5, length);
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_CHAR, text, sizeof(text), &length).m_rc);
    EXPECT_EQ((std::vector<CellDiagnostic>{{"01004", 1, 1}, {"01004", 1, 1}}), Diagnostics());
    Diag().Clear();

    // An empty value has nothing left over: no warning.
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_CHAR, text, 0, &length).m_rc);
    EXPECT_TRUE(Diagnostics().empty());

    // A fixed-size value is delivered by every probe and never runs out;
    // a real buffer takes it once.
    int32_t number = 0;
    for (int i = 0; i < 3; ++i)
    {
        number = 0;
        EXPECT_EQ(SQL_SUCCESS, GetData(3, SQL_C_SLONG, &number, 0, &length).m_rc);
        EXPECT_EQ(42, number);
        EXPECT_EQ(4, length);
    }
    EXPECT_EQ(SQL_SUCCESS, GetData(3, SQL_C_SLONG, &number, 4, &length).m_rc);
    EXPECT_EQ(SQL_NO_DATA, GetData(3, SQL_C_SLONG, &number, 4, &length).m_rc);
    // Another column and back starts the value again.
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_CHAR, text, sizeof(text), &length).m_rc);
    EXPECT_EQ(SQL_SUCCESS, GetData(3, SQL_C_SLONG, &number, -1, &length).m_rc)
        << "a fixed-size buffer's length is ignored";
    EXPECT_EQ(42, number);
}

TEST_F(CursorGetDataTest, TheTypeStaysWhileAValueIsReadInParts)
{
    OpenRow({{SQL_VARCHAR, 100, AppEncoding()}, {SQL_INTEGER}},
            {TestCell::Bytes("0123456789"), TestCell::Of<int32_t>(7)});
    char text[4] = {};
    std::vector<unsigned char> wide(static_cast<size_t>(8 * Unit()));
    int64_t length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, text, sizeof(text), &length).m_rc);
    const GetDataOutcome changed = GetData(1, SQL_C_WCHAR, wide.data(), static_cast<int64_t>(wide.size()), &length);
    EXPECT_EQ(SQL_ERROR, changed.m_rc);
    EXPECT_EQ(DIAG_GENERAL_ERROR, changed.m_state);
    EXPECT_EQ("ChangeTypesInMultipartSQLGetDataNotSupported", changed.m_key);
    EXPECT_EQ(1, changed.m_column);
    // The first type goes on where it stopped.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, text, sizeof(text), &length).m_rc);
    EXPECT_STREQ("345", text);

    // Another column in between starts the value again, in any type.
    int32_t number = 0;
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_SLONG, &number, 4, &length).m_rc);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              GetData(1, SQL_C_WCHAR, wide.data(), static_cast<int64_t>(wide.size()), &length).m_rc);
    EXPECT_EQ(Wide("0123456"), Terminated(wide, SQL_C_WCHAR, length));
}

TEST_F(CursorGetDataTest, NullValuesNeedAnIndicator)
{
    OpenRow({{SQL_VARCHAR, 100, AppEncoding()}, {SQL_INTEGER}}, {TestCell::Null(), TestCell::Null()});
    char text[8] = {};
    int32_t number = 0;
    int64_t indicator = 0;
    for (uint16_t column : {1, 2})
    {
        SCOPED_TRACE(column);
        void* target = (1 == column) ? static_cast<void*>(text) : static_cast<void*>(&number);
        const int16_t type = (1 == column) ? SQL_C_CHAR : SQL_C_SLONG;
        const GetDataOutcome missing = GetData(column, type, target, 8, nullptr);
        EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, missing.m_state);
        EXPECT_EQ("NullIndPtrNotSupplied", missing.m_key);
        EXPECT_EQ(SQL_SUCCESS, GetData(column, type, target, 8, &indicator).m_rc);
        EXPECT_EQ(SQL_NULL_DATA, indicator);
        EXPECT_EQ(SQL_NO_DATA, GetData(column, type, target, 8, &indicator).m_rc);
    }
}

TEST_F(CursorGetDataTest, RefusalsBeforeAnythingChanges)
{
    OpenRow({{SQL_INTEGER}, {SQL_VARCHAR, 100, AppEncoding()}}, {TestCell::Of<int32_t>(5), TestCell::Bytes("text")});
    char buffer[16] = {};
    int64_t length = 0;
    const struct
    {
        const char* m_name;
        uint16_t m_column;
        int16_t m_type;
        int64_t m_bufferLength;
        DiagState m_state;
        const char* m_key;
        int32_t m_reportedColumn;
    } cases[] = {
        {"bookmark column", 0, SQL_C_SLONG, 4, DIAG_INVALID_DSCPTR_INDEX, "BookmarkColumnNotSupported", -1},
        {"beyond the last column", 3, SQL_C_SLONG, 4, DIAG_INVALID_DSCPTR_INDEX, "InvalidColNumInResultSet", 3},
        {"no C type at all", 1, 12345, 4, DIAG_INVALID_APP_BUFFER_TYPE, "InvalidAppBufferType", -1},
        {"a driver C type it does not take", 1, 16500, 4, DIAG_OPTL_FEAT_NOT_IMPLD, "SqlCTypeNotSupported", -1},
        {"negative length of a character buffer", 2, SQL_C_CHAR, -1, DIAG_INVALID_STR_OR_BUFFER_LENGTH,
         "InvalidStrOrBuffLen", -1},
        {"negative length of a binary buffer", 2, SQL_C_BINARY, -5, DIAG_INVALID_STR_OR_BUFFER_LENGTH,
         "InvalidStrOrBuffLen", -1},
        {"negative length of a default character buffer", 2, SQL_C_DEFAULT, -1, DIAG_INVALID_STR_OR_BUFFER_LENGTH,
         "InvalidStrOrBuffLen", -1},
        {"the ARD's type without a record", 2, SQL_ARD_TYPE, 4, DIAG_INVALID_DSCPTR_INDEX, "InvalidDescIndex", -1},
        {"a conversion ODBC does not allow", 1, SQL_C_GUID, 16, DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION,
         "DataConvNotSupported", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const GetDataOutcome outcome = GetData(c.m_column, c.m_type, buffer, c.m_bufferLength, &length);
        EXPECT_EQ(SQL_ERROR, outcome.m_rc);
        EXPECT_EQ(c.m_state, outcome.m_state);
        EXPECT_EQ(c.m_key, outcome.m_key);
        EXPECT_EQ(c.m_reportedColumn, outcome.m_column);
    }
    // None of them disturbed the row.
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), &length).m_rc);
    EXPECT_STREQ("text", buffer);
}

TEST_F(CursorGetDataTest, TheARDsTypeOfTheHighestRecord)
{
    // The highest record of the ARD, bound to a narrower type than the data.
    int16_t bound = 0;
    int64_t boundLength = 0;
    Bind(2, SQL_C_SSHORT, &bound, 0, &boundLength, &boundLength);
    OpenRow({{SQL_INTEGER}, {SQL_INTEGER}}, {TestCell::Of<int32_t>(1), TestCell::Of<int32_t>(258)});
    EXPECT_EQ(258, bound);
    int16_t value = 0;
    int64_t length = 0;
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_ARD_TYPE, &value, 0, &length).m_rc);
    EXPECT_EQ(258, value);
    EXPECT_EQ(2, length);
    // The default type of an unbound column is its SQL type's.
    int32_t wide = 0;
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_DEFAULT, &wide, 0, &length).m_rc);
    EXPECT_EQ(1, wide);
}

TEST_F(CursorGetDataTest, OnlyOnASingleFetchedRow)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}};
    script.m_rows = {{TestCell::Of<int32_t>(1)}, {TestCell::Of<int32_t>(2)}, {TestCell::Of<int32_t>(3)}};
    Open(script);
    int32_t value = 0;
    int64_t length = 0;
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    const GetDataOutcome rowset = GetData(1, SQL_C_SLONG, &value, 4, &length);
    EXPECT_EQ(DIAG_INVALID_CURSOR_POS, rowset.m_state);
    EXPECT_EQ("InvalidCursorPos", rowset.m_key);
    EXPECT_EQ(1, rowset.m_column);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &value, 4, &length).m_rc);
    EXPECT_EQ(3, value);
    ASSERT_EQ(SQL_NO_DATA, Fetch(1));
    const GetDataOutcome after = GetData(1, SQL_C_SLONG, &value, 4, &length);
    EXPECT_EQ(DIAG_INVALID_CURSOR_STATE, after.m_state);
    EXPECT_EQ("InvalidCursorPos", after.m_key);
}

TEST_F(CursorGetDataTest, StrictOrderOnlyAfterTheBoundColumns)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_INTEGER}, {SQL_INTEGER}, {SQL_INTEGER}};
    for (int32_t row = 0; row < 2; ++row)
    {
        script.m_rows.push_back({TestCell::Of<int32_t>(row * 10 + 1), TestCell::Of<int32_t>(row * 10 + 2),
                                 TestCell::Of<int32_t>(row * 10 + 3), TestCell::Of<int32_t>(row * 10 + 4)});
    }
    Open(script, true);
    int32_t bound = 0;
    int64_t boundLength = 0;
    Bind(2, SQL_C_SLONG, &bound, 0, &boundLength, &boundLength);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(2, bound);
    EXPECT_FALSE(Result().GetDataNeeded(0)) << "only bound columns and those after them are read";
    EXPECT_TRUE(Result().GetDataNeeded(2));
    int32_t value = 0;
    int64_t length = 0;
    const struct
    {
        uint16_t m_column;
        const char* m_key; // empty: delivered
    } calls[] = {
        {1, "InvalidColNumInResultSet"},       {2, "InvalidColNumInResultSet"},       {4, ""},
        {3, "NotAllowedToGetSpecifiedColumn"}, {4, "NotAllowedToGetSpecifiedColumn"},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.m_column);
        const GetDataOutcome outcome = GetData(call.m_column, SQL_C_SLONG, &value, 4, &length);
        EXPECT_EQ(call.m_key, outcome.m_key);
        if ('\0' == call.m_key[0])
        {
            EXPECT_EQ(call.m_column, value);
        }
    }
    // The next row starts over.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(SQL_SUCCESS, GetData(3, SQL_C_SLONG, &value, 4, &length).m_rc);
    EXPECT_EQ(13, value);
}

TEST_F(CursorGetDataTest, StrictColumnsDecidedAfreshAfterARowsetOfSeveralRows)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_INTEGER}, {SQL_INTEGER}};
    for (int32_t row = 0; row < 4; ++row)
    {
        script.m_rows.push_back({TestCell::Of<int32_t>(row * 10 + 1), TestCell::Of<int32_t>(row * 10 + 2),
                                 TestCell::Of<int32_t>(row * 10 + 3)});
    }
    Open(script, true);
    int32_t value = 0;
    int64_t length = 0;
    // Nothing bound: every column may be read.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &value, 4, &length).m_rc);
    EXPECT_EQ(1, value);
    int32_t bound[2] = {};
    int64_t boundLength[2] = {};
    Bind(2, SQL_C_SLONG, bound, 0, boundLength, boundLength);
    ASSERT_EQ(SQL_SUCCESS, Fetch(2));
    // Back to single rows with column 2 bound: only column 3 is left.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ(32, bound[0]);
    const struct
    {
        uint16_t m_column;
        const char* m_key; // empty: delivered
    } calls[] = {
        {1, "InvalidColNumInResultSet"},
        {2, "InvalidColNumInResultSet"},
        {3, ""},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.m_column);
        EXPECT_EQ(call.m_key, GetData(call.m_column, SQL_C_SLONG, &value, 4, &length).m_key);
    }
    EXPECT_EQ(33, value);
}

} // namespace
