// The C boundary's utilities: information-type kinds, text between 8-bit and
// wide buffers (the program runs once with 2-byte and once with 4-byte wide
// code units; the application encoding is varied here), task copies of wide
// text, catalog arguments and the wide diagnostic calls of any handle.
#include "ODBC/CInterfaceUtilities.h"

#include "ODBC/AppDescriptor.h"
#include "ODBC/CatalogFunctionUtilities.h"
#include "ODBC/DiagManager.h"
#include "ODBC/StatementTextCheck.h"
#include "ODBC/Driver.h"
#include "Support/Exceptions/ComponentId.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::Ansi;
using FerrowTest::ConnectionTestBed;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::Raises;
using FerrowTest::ScopedAppEncoding;
using FerrowTest::ToWide;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

// Output buffers are filled with this byte before a call, so a byte that still holds it was not
// written. None of the texts converted here encode to it. Comparisons cast it to char, because a
// plain char may be signed and would then not equal 171.
const unsigned char MARK = 0xAB;


// Accepted types are checked for their kind, refused ones for the error they raise, so an unknown
// type must not fall back to some default kind.
TEST(GetInfoSqlTypeTest, KindsOfKnownTypesAndRefusalOfUnknownOnes)
{
    const std::map<uint16_t, AttributeType> spotChecks = {{SQL_DM_VER, ATTR_WSTRING},
                                                          {SQL_ALTER_TABLE, ATTR_INT32},
                                                          {SQL_CURSOR_SENSITIVITY, ATTR_UINT32},
                                                          {SQL_MAX_IDENTIFIER_LEN, ATTR_UINT16},
                                                          {SQL_DRIVER_HDESC, ATTR_UINT_NATIVE},
                                                          {SQL_ODBC_SQL_CONFORMANCE, ATTR_INT16},
                                                          {SQL_MAX_DRIVER_CONNECTIONS, ATTR_UINT16},
                                                          {SQL_CATALOG_NAME, ATTR_WSTRING},
                                                          {SQL_ASYNC_NOTIFICATION, ATTR_UINT32},
                                                          {SQL_CONVERT_BIGINT, ATTR_UINT32},
                                                          {173, ATTR_UINT32}};
    for (const auto& check : spotChecks)
    {
        EXPECT_EQ(check.second, CInterfaceUtilities::GetInfoSqlType(check.first)) << check.first;
    }
    // The refused values sit at the edges of the accepted ones: 174 directly follows 173, which is
    // accepted above, 10006 and 10020 lie in gaps below SQL_ASYNC_NOTIFICATION (10025), 10026
    // follows it, and 65535 is the largest 16-bit value.
    for (const uint16_t refused : {174, 9999, 10006, 10020, 10026, 65535})
    {
        const FerrowTest::Raised raised = Raises([&] { CInterfaceUtilities::GetInfoSqlType(refused); });
        EXPECT_EQ("InvalidGetInfoField", raised.m_key) << refused;
        EXPECT_EQ(DIAG_INVALID_INFO_TYPE, raised.m_state) << refused;
    }
}

// Scans the numbers from 0 to 10025 and collects those reported as text. A type wrongly added to
// the text kinds fails the comparison just as a missing one does, which spot checks alone would
// not show.
TEST(GetInfoSqlTypeTest, ExactlyTheThirtyNineTextTypesAreText)
{
    // The ANSI SQLGetInfo converts exactly these through a wide buffer.
    std::vector<uint16_t> textTypes;
    for (uint32_t type = 0; type <= 10025; ++type)
    {
        // Most numbers in the range are no information type and raise. The error is swallowed so
        // that the scan goes on with the next number; an exception of another kind still fails the
        // test.
        try
        {
            if (ATTR_WSTRING == CInterfaceUtilities::GetInfoSqlType(static_cast<uint16_t>(type)))
            {
                textTypes.push_back(static_cast<uint16_t>(type));
            }
        }
        catch (const ErrorException&)
        {
        }
    }
    // The scan collects in ascending order, so this list has to stay sorted for the vectors to
    // compare equal.
    const std::vector<uint16_t> expected = {2,  6,  7,  10, 11, 13,  14,  16,  17,  18,    19,    20,    21,
                                            25, 27, 29, 36, 37, 38,  39,  40,  41,  42,    45,    47,    73,
                                            77, 87, 89, 90, 94, 103, 111, 113, 171, 10000, 10002, 10003, 10004};
    EXPECT_EQ(expected, textTypes);
}

// ---------------------------------------------------------------------------
// Wide text into 8-bit buffers

struct ToAnsiCase
{
    const char* text; // UTF-8
    int16_t bufferLength;
    EncodingType encoding; // the application's
    // Built with an explicit count, because a std::string made from a literal alone stops at the
    // first NUL and would lose the terminator: std::string("abc", 4) holds four bytes.
    std::string written;   // in the application encoding, terminator included; "" for nothing
    // Bytes the whole text needs in the application encoding, without the terminator and
    // regardless of how much was written.
    int16_t length;
    bool truncated;
};

// Each case compares the whole buffer, the reported length and the truncation flag. The length is
// that of the full text even when it was cut, so "abc" into 3 bytes writes "ab" and a terminator
// but reports 3.
TEST(ConvertToAnsiTest, CopiesWhatFitsCutAtAByteAndReportsTheWholeLength)
{
    // A buffer of 0 bytes gets nothing, not even a terminator, while 1 byte gets the terminator
    // alone; both still report length 3 and truncation. "hé" needs 3 bytes and a terminator in
    // UTF-8, so 3 bytes hold only 'h', the first byte of "é" and the terminator. In Latin-1 the
    // same buffer holds all of it.
    const ToAnsiCase cases[] = {
        {"abc", 4, ENC_UTF_8, std::string("abc", 4), 3, false},
        {"abc", 3, ENC_UTF_8, std::string("ab", 3), 3, true},
        {"abc", 1, ENC_UTF_8, std::string("", 1), 3, true},
        {"abc", 0, ENC_UTF_8, "", 3, true},
        // "é" is two bytes in UTF-8: the cut falls inside it.
        {"h\xC3\xA9", 3, ENC_UTF_8, std::string("h\xC3", 3), 3, true},
        {"h\xC3\xA9", 4, ENC_UTF_8, std::string("h\xC3\xA9", 4), 3, false},
        // One byte in Latin-1: it fits.
        {"h\xC3\xA9", 3, ENC_LATIN1, std::string("h\xE9", 3), 2, false},
        {"", 1, ENC_LATIN1, std::string("", 1), 0, false},
    };
    for (const ToAnsiCase& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        const std::vector<unsigned char> wide = ToWide(c.text);
        std::string buffer(8, static_cast<char>(MARK));
        int16_t length = -99;
        // Starts as the opposite of the expected value, so a call that leaves the flag unset fails
        // the case.
        bool truncated = !c.truncated;
        // The cast gives the text length the same 16-bit type as the reported length. The calls
        // with an int32_t length further down use the 32-bit form.
        CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(
            wide.data(), static_cast<int16_t>(SQL_NTS), &buffer[0], c.bufferLength, &length, false, truncated);
        // The rest of the 8 bytes must still be the fill byte. For "abc" into 3 bytes that is
        // "ab", the terminator and five fill bytes, which catches a write past the given buffer
        // length.
        const std::string expected = c.written + std::string(8 - c.written.size(), static_cast<char>(MARK));
        EXPECT_EQ(expected, buffer) << c.text << " into " << c.bufferLength;
        EXPECT_EQ(c.length, length) << c.text << " into " << c.bufferLength;
        EXPECT_EQ(c.truncated, truncated) << c.text << " into " << c.bufferLength;
    }
}

// The text ends at the given length or at an earlier NUL, whichever comes first. The source holds
// more characters than each call should take, so reading too far would show in the result.
TEST(ConvertToAnsiTest, GivenLengthsAndAnEmbeddedTerminatorEndTheText)
{
    ScopedAppEncoding encoding(ENC_UTF_8);
    const int unit = ODBCTestEnvironment::CodeUnitBytes();
    std::vector<unsigned char> wide = ToWide("abcd");
    char buffer[8] = {};
    int32_t length = 0;
    bool truncated = true;
    // With the flag false the text length counts code units: 2 means "ab" for either code unit
    // size.
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(wide.data(), 2, buffer, 8, &length, false, truncated);
    EXPECT_STREQ("ab", buffer);
    // With the flag true the same argument counts bytes, so three characters are 6 bytes with
    // 2-byte code units and 12 with 4-byte ones.
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(wide.data(), 3 * unit, buffer, 8, &length, true,
                                                              truncated);
    EXPECT_STREQ("abc", buffer);
    // Zeroes the whole second code unit, 'b', whatever its size. The text is then 'a', NUL, 'c',
    // 'd', and although 4 units are given, the conversion ends after "a" and reports length 1.
    std::fill(wide.begin() + unit, wide.begin() + 2 * unit, 0);
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(wide.data(), 4, buffer, 8, &length, false, truncated);
    EXPECT_STREQ("a", buffer);
    EXPECT_EQ(1, length);
    EXPECT_FALSE(truncated);
}

// With a null buffer even the length stays as it was, unlike a buffer of length 0, which still
// reports the length and truncation. The start values -99 and true would reveal a write to either.
TEST(ConvertToAnsiTest, WithoutABufferNothingIsSet)
{
    const std::vector<unsigned char> wide = ToWide("abc");
    int16_t length = -99;
    bool truncated = true;
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(wide.data(), static_cast<int16_t>(SQL_NTS), nullptr, 10,
                                                              &length, false, truncated);
    EXPECT_EQ(-99, length);
    EXPECT_TRUE(truncated);
}

TEST(ConvertToAnsiTest, TextsBeyondSixteenBitsStayInsideTheBufferAndReportTheLargestLength)
{
    ScopedAppEncoding encoding(ENC_UTF_8);
    // 30000 characters, 40000 bytes as UTF-8: more than a 16-bit length holds.
    std::string text(20000, 'x');
    for (int i = 0; i < 10000; ++i)
    {
        text += "\xC3\xA9";
    }
    const std::vector<unsigned char> wide = ToWide(text);
    // The 16 bytes beyond the 32767 announced to the call hold the fill byte and expose a write
    // past the end.
    std::vector<char> buffer(32767 + 16, MARK);
    int16_t length = 0;
    bool truncated = false;
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(wide.data(), static_cast<int16_t>(SQL_NTS), buffer.data(),
                                                              32767, &length, false, truncated);
    // 40000 does not fit in an int16_t, so the length is held at the largest value, 32767, rather
    // than wrapping to a negative number.
    EXPECT_EQ(32767, length);
    EXPECT_TRUE(truncated);
    // Index 32766 is the last byte inside the buffer and must hold the terminator; index 32767 is
    // the first one outside and must be untouched.
    EXPECT_EQ('\0', buffer[32766]);
    EXPECT_EQ(static_cast<char>(MARK), buffer[32767]);

    // The 32-bit form reports the whole length.
    int32_t wholeLength = 0;
    // Only 100 bytes are offered, yet the full 40000 is reported: the 32-bit length depends on
    // neither the buffer size nor the 16-bit limit.
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(wide.data(), SQL_NTS, buffer.data(), 100, &wholeLength,
                                                              false, truncated);
    EXPECT_EQ(40000, wholeLength);
}

TEST(ConvertToAnsiTest, NegativeLengthsOtherThanNtsAreRefusedBeforeAnythingIsRead)
{
    char buffer[4] = {'q', 'q', 'q', 'q'};
    int16_t length = -99;
    bool truncated = false;
    const FerrowTest::Raised raised = Raises([&] {
        // The text pointer is never read: it points at nothing.
        CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(
            reinterpret_cast<const void*>(16), static_cast<int16_t>(-1), buffer, 4, &length, false, truncated);
    });
    EXPECT_EQ("InvalidStrOrBuffLen", raised.m_key);
    EXPECT_EQ(DIAG_INVALID_STR_OR_BUFFER_LENGTH, raised.m_state);
    // The refusal must also come before any output is set, so the length and the buffer keep their
    // start values.
    EXPECT_EQ(-99, length);
    EXPECT_EQ('q', buffer[0]);
}

// ---------------------------------------------------------------------------
// 8-bit text into wide buffers

TEST(ConvertToWideTest, DecodesTheApplicationEncodingAndCountsWhatWasWritten)
{
    // The 8-bit text is "héllo" in each case; the cases vary its encoding, how much of it is
    // given, and the size and unit of the wide buffer.
    struct Case
    {
        EncodingType encoding;
        // Counts bytes, not characters: 3 bytes of the UTF-8 text are 'h' and the two bytes of
        // "é", which gives "hé".
        int32_t length; // of the 8-bit text, or SQL_NTS
        int32_t bufferLength;
        // Applies to both the buffer length passed in and the count returned.
        bool lengthInBytes;
        const char* expected; // UTF-8
        bool truncated;
    };
    const int unit = ODBCTestEnvironment::CodeUnitBytes();
    // The terminator takes one unit of the buffer: 3 units hold "hé", and 4 units, given as 8 or
    // 16 bytes, hold "hél". Both are cut short and set the flag. A buffer of 0 sets it too, but is
    // not written at all.
    const Case cases[] = {
        {ENC_UTF_8, SQL_NTS, 10, false, "h\xC3\xA9llo", false},
        {ENC_LATIN1, SQL_NTS, 10, false, "h\xC3\xA9llo", false},
        {ENC_UTF_8, 3, 10, false, "h\xC3\xA9", false},
        {ENC_UTF_8, SQL_NTS, 3, false, "h\xC3\xA9", true},
        {ENC_LATIN1, SQL_NTS, 4 * unit, true, "h\xC3\xA9l", true},
        {ENC_UTF_8, SQL_NTS, 0, false, "", true},
    };
    for (const Case& c : cases)
    {
        ScopedAppEncoding encoding(c.encoding);
        // Re-encodes the UTF-8 literal into the application encoding of the case, so the Latin-1
        // text is 5 bytes long and the UTF-8 one 6.
        const std::string text = Ansi("h\xC3\xA9llo", c.encoding);
        WideBuffer buffer(12);
        bool truncated = !c.truncated;
        const int32_t written = CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(
            text.c_str(), c.length, buffer.Data(), c.bufferLength, c.lengthInBytes, truncated);
        // What was written, without the terminator. This differs from the other direction, which
        // reports the length of the whole text even when it was cut.
        const int32_t expectedUnits = W(c.expected).GetLength();
        // With no room there is no terminator either, so the check is that the buffer was left
        // alone rather than what text it holds.
        if (0 == c.bufferLength)
        {
            EXPECT_TRUE(buffer.IsUntouched());
        }
        else
        {
            EXPECT_EQ(c.expected, buffer.Text()) << c.encoding << " " << c.bufferLength;
        }
        // The count comes back in the unit the buffer length was given in: "hél" is 3 units,
        // returned as 6 or 12 bytes in the case that measures in bytes.
        EXPECT_EQ(c.lengthInBytes ? expectedUnits * unit : expectedUnits, written) << c.bufferLength;
        EXPECT_EQ(c.truncated, truncated) << c.bufferLength;
    }
}

// The flag starts as true and has to stay true: a null text returns 0 without deciding anything
// about truncation.
TEST(ConvertToWideTest, ANullTextWritesNothingAndLeavesTheFlag)
{
    WideBuffer buffer(4);
    bool truncated = true;
    EXPECT_EQ(0, CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(nullptr, SQL_NTS, buffer.Data(), 4, false,
                                                                           truncated));
    EXPECT_TRUE(truncated);
    EXPECT_TRUE(buffer.IsUntouched());
}

// -2 is negative but not SQL_NTS (-3), so it must raise instead of being taken as a request to
// look for the terminator.
TEST(ConvertToWideTest, NegativeLengthsOtherThanNtsAreRefused)
{
    WideBuffer buffer(4);
    bool truncated = false;
    const FerrowTest::Raised raised = Raises([&] {
        CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer("abc", -2, buffer.Data(), 4, false, truncated);
    });
    EXPECT_EQ("InvalidStrOrBuffLen", raised.m_key);
    EXPECT_TRUE(buffer.IsUntouched());
}

// ---------------------------------------------------------------------------
// Task copies of wide text

TEST(CopyFromDriverManagerTest, CopiesWholeCodeUnitsWithoutTheTerminatorAndReusesTheArray)
{
    const int unit = ODBCTestEnvironment::CodeUnitBytes();
    const std::vector<unsigned char> wide = ToWide("abc");
    AutoArrayPtr<unsigned char> copy;
    // The return value counts code units while the array's length counts bytes, so 3 goes with 6
    // or 12. The terminator is in neither.
    EXPECT_EQ(3, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(wide.data(), SQL_NTS, copy));
    ASSERT_EQ(static_cast<size_t>(3 * unit), copy.GetLength());
    EXPECT_TRUE(std::equal(wide.begin(), wide.begin() + 3 * unit, copy.Get()));

    // The next text needs exactly as many bytes as the array already has, so the copy must land in
    // the same memory; the pointer is kept to prove that.
    const unsigned char* const array = copy.Get();
    const std::vector<unsigned char> other = ToWide("xyz");
    EXPECT_EQ(3, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(other.data(), 3, copy));
    EXPECT_EQ(array, copy.Get());
    EXPECT_EQ(W("xyz"),
              tavro_wstring(copy.Get(), static_cast<int32_t>(copy.GetLength()), ODBCTestEnvironment::WideEncoding()));

    // A shorter text must also shrink the reported length, or the last character of the previous
    // text would be read as part of this one.
    EXPECT_EQ(2, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(other.data(), 2, copy));
    EXPECT_EQ(static_cast<size_t>(2 * unit), copy.GetLength());

    // An empty text yields an array that exists with length 0, which keeps it distinct from an
    // array that was never filled, as in the refused call below.
    EXPECT_EQ(0, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(other.data(), 0, copy));
    EXPECT_FALSE(copy.IsNull());
    EXPECT_EQ(0u, copy.GetLength());
}

TEST(CopyFromDriverManagerTest, NegativeLengthsOtherThanNtsAreRefused)
{
    const std::vector<unsigned char> wide = ToWide("abc");
    AutoArrayPtr<unsigned char> copy;
    const FerrowTest::Raised raised =
        Raises([&] { CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(wide.data(), -5, copy); });
    EXPECT_EQ("InvalidStrOrBuffLen", raised.m_key);
    EXPECT_TRUE(copy.IsNull());
}

// ---------------------------------------------------------------------------
// Catalog arguments

class CatalogStatement : public ICatalogFunctionContext
{
public:
    // Answers the two information types a test case can set and returns null for the rest. The
    // catalog-name answer is null as well until a case assigns it, which stands for a data source
    // that gives no answer.
    const AttributeData* GetInfo(uint16_t in_infoType) const override
    {
        if (SQL_CATALOG_NAME == in_infoType)
        {
            return m_catalogName.Get();
        }
        return (SQL_SEARCH_PATTERN_ESCAPE == in_infoType) ? m_escape.Get() : nullptr;
    }
    bool HasSchemaSupport() const override { return true; }
    uint64_t GetStatementAttribute(int32_t in_attribute) const override
    {
        return (SQL_ATTR_METADATA_ID == in_attribute) ? m_metadataId : 0;
    }
    // The underscore is deliberate: it is a wildcard in a search pattern, so whether it was
    // escaped can be seen in the result.
    tavro_wstring GetDriverFilterForNullCatalog(Tavro::DSI::DSIMetadataTableID) const override { return W("my_db"); }

    AutoPtr<AttributeData> m_catalogName;
    AutoPtr<AttributeData> m_escape{AttributeData::MakeNewWStringAttributeData(W("\\"))};
    uint64_t m_metadataId = SQL_FALSE;
};

// A null catalog is replaced only if the data source answers "Y" for catalog names and
// SQL_ATTR_METADATA_ID is off. Otherwise it stays null, and an argument that was given, even an
// empty one, is passed unchanged.
TEST(AddCatalogParameterTest, NullCatalogsStandForTheCurrentOneOnlyWhereCatalogsAreNames)
{
    struct Case
    {
        // Null and "" are different inputs: null may be replaced by the driver's filter, while ""
        // has to arrive as an empty text.
        const char* argument; // null: a null argument
        const char* catalogName;
        uint64_t metadataId;
        bool isPattern;
        const char* expected; // null: null text
    };
    // As a pattern, "my_db" becomes "my\_db" with the escape character the statement reports, so
    // that it matches only itself and not, for example, "myXdb".
    const Case cases[] = {
        {"", "Y", SQL_FALSE, false, ""},
        {"given", "Y", SQL_FALSE, false, "given"},
        {nullptr, "Y", SQL_FALSE, false, "my_db"},
        {nullptr, "Y", SQL_FALSE, true, "my\\_db"},
        {nullptr, "Y", SQL_TRUE, false, nullptr},
        {nullptr, "N", SQL_FALSE, false, nullptr},
        {nullptr, nullptr, SQL_FALSE, false, nullptr},
    };
    for (const Case& c : cases)
    {
        CatalogStatement statement;
        if (nullptr != c.catalogName)
        {
            statement.m_catalogName = AttributeData::MakeNewWStringAttributeData(W(c.catalogName));
        }
        statement.m_metadataId = c.metadataId;
        // One argument is already present, so the size check below proves that the call appends
        // exactly one entry, and appends it for a null catalog too. Leaving it out would shift the
        // arguments that follow.
        std::vector<Variant> arguments(1, Variant(W("first")));
        CInterfaceUtilities::AddCatalogParameter(Tavro::DSI::DSI_TABLE_METADATA, statement,
                                                 (nullptr == c.argument) ? tavro_wstring() : W(c.argument), c.isPattern,
                                                 arguments);
        ASSERT_EQ(2u, arguments.size());
        EXPECT_EQ(nullptr == c.expected, arguments[1].GetWStringValue().IsNull());
        if (nullptr != c.expected)
        {
            EXPECT_EQ(c.expected, arguments[1].GetWStringValue().GetAsUTF8());
        }
    }
}

// ---------------------------------------------------------------------------
// Diagnostics of any handle

class DiagnosticsOfHandlesTest : public ::testing::Test
{
protected:
    // The connection comes from the bed and the statement from the connection, so this relies on
    // the members being declared in that order.
    DiagnosticsOfHandlesTest() : m_connection(m_bed.AllocConnection()), m_statement(ConnectedStatement(m_connection)) {}

    // Static because it runs while the fixture is still being constructed. The connection is
    // connected before a statement is allocated on it.
    static Statement& ConnectedStatement(Connection& io_connection)
    {
        ConnectionTestBed::Connect(io_connection);
        return ConnectionTestBed::AllocStatement(io_connection);
    }

    // SQL_DIAG_NUMBER is a header field, hence record 0. The count starts at -1, so a read that
    // sets nothing is not mistaken for an empty list.
    static int32_t RecordCount(DiagManager& in_diagnostics)
    {
        int32_t count = -1;
        bool truncated = false;
        in_diagnostics.GetField(0, SQL_DIAG_NUMBER, 0, true, &count, truncated, nullptr);
        return count;
    }

    // Members are initialised in declaration order, whatever the initialiser list says: the bed
    // must stay first and the statement last.
    ConnectionTestBed m_bed;
    Connection& m_connection;
    Statement& m_statement;
};

// Compares addresses, so it shows that the very object belonging to the handle is found and not
// another one with equal content.
TEST_F(DiagnosticsOfHandlesTest, EachHandleKindFindsItsOwnDiagnostics)
{
    Driver& driver = *Driver::GetDriverUnchecked();
    EXPECT_EQ(&m_bed.GetEnvironment().GetDiagManager(),
              CInterfaceUtilities::GetDiagManager(driver, SQL_HANDLE_ENV, m_bed.GetEnvironmentHandle()));
    EXPECT_EQ(&m_connection.GetDiagManager(),
              CInterfaceUtilities::GetDiagManager(driver, SQL_HANDLE_DBC, m_connection.GetHandle()));
    EXPECT_EQ(&m_statement.GetDiagManager(),
              CInterfaceUtilities::GetDiagManager(driver, SQL_HANDLE_STMT, m_statement.GetHandle()));
    EXPECT_EQ(&m_statement.GetARD()->GetDiagManager(),
              CInterfaceUtilities::GetDiagManager(driver, SQL_HANDLE_DESC, m_statement.GetARD()->GetHandle()));
    // A handle of another kind, and an unknown kind, find nothing.
    EXPECT_EQ(nullptr, CInterfaceUtilities::GetDiagManager(driver, SQL_HANDLE_DBC, m_statement.GetHandle()));
    EXPECT_EQ(nullptr, CInterfaceUtilities::GetDiagManager(driver, 5, m_connection.GetHandle()));
}

TEST_F(DiagnosticsOfHandlesTest, RowAndColumnNumbersAreAnsweredForStatementsOnly)
{
    // The connection's record carries no row or column (-1, -1), while the statement's names row 4
    // and column 2.
    m_connection.GetDiagManager().PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("GenErr"), -1, -1);
    m_statement.GetDiagManager().PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("GenErr"), 4, 2);

    int64_t row = -7;
    // Asking a connection for a row number fails and leaves the output at -7. The failure itself
    // must not be posted either: the connection still has its one record afterwards.
    EXPECT_EQ(SQL_ERROR, CInterfaceUtilities::DoGetDiagFieldW(SQL_HANDLE_DBC, m_connection.GetHandle(), 1,
                                                              SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(-7, row);
    EXPECT_EQ(1, RecordCount(m_connection.GetDiagManager()));

    EXPECT_EQ(SQL_SUCCESS, CInterfaceUtilities::DoGetDiagFieldW(SQL_HANDLE_STMT, m_statement.GetHandle(), 1,
                                                                SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(4, row);

    int32_t count = 0;
    // 9999 is not a handle that was handed out, so the lookup finds no diagnostics and the call
    // answers SQL_INVALID_HANDLE instead of SQL_ERROR.
    EXPECT_EQ(SQL_INVALID_HANDLE, CInterfaceUtilities::DoGetDiagFieldW(SQL_HANDLE_STMT, reinterpret_cast<void*>(9999),
                                                                       0, SQL_DIAG_NUMBER, &count, 0, nullptr));
}

TEST_F(DiagnosticsOfHandlesTest, RecordsAreReadThroughTheHandlesDiagnostics)
{
    m_connection.GetDiagManager().PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("GenErr"), -1, -1);
    // An SQLSTATE is five characters, plus one unit for the terminator.
    WideBuffer state(6);
    WideBuffer message(200);
    int32_t native = 0;
    int16_t length = 0;
    EXPECT_EQ(SQL_SUCCESS, CInterfaceUtilities::DoGetDiagRecW(SQL_HANDLE_DBC, m_connection.GetHandle(), 1, state.Data(),
                                                              &native, message.Data(), 200, &length));
    EXPECT_EQ("HY000", state.Text());
    EXPECT_NE(std::string::npos, message.Text().find("General error"));
    EXPECT_EQ(SQL_INVALID_HANDLE,
              CInterfaceUtilities::DoGetDiagRecW(SQL_HANDLE_ENV, reinterpret_cast<void*>(9999), 1, state.Data(),
                                                 &native, message.Data(), 200, &length));
    // Reading a record neither removes it nor adds one, so the count is still 1.
    EXPECT_EQ(1, RecordCount(m_connection.GetDiagManager()));
}

} // namespace

// The first NUL is found wherever it lies in texts longer and shorter than
// the words the search reads at a time, and named by its character: a
// surrogate pair before it counts once.
TEST(FindNulCharacterTest, TheFirstNulIsNamedByItsCharacterWhereverItLies)
{
    // Tries both code unit sizes whatever size the program runs with, because the size is an
    // argument of the search.
    for (const int16_t unitBytes : {int16_t{2}, int16_t{4}})
    {
        for (int32_t length = 0; length <= 40; ++length)
        {
            // -1 stands for a text without a NUL; the other values put the first NUL at each
            // position in turn, including the first and the last unit.
            for (int32_t nul = -1; nul < length; ++nul)
            {
                for (const bool withPair : {false, true})
                {
                    // Text of 'a'; a pair at the start (UTF-16 only);
                    // NULs at nul and at every third unit after it.
                    std::vector<uint32_t> units(static_cast<size_t>(length), 'a');
                    // A pair needs 2-byte units and room for two of them. It is left out when the
                    // NUL falls on unit 0 or 1, since the NUL would overwrite half of the pair.
                    const bool pair = withPair && (2 == unitBytes) && (length >= 2) && (nul != 0) && (nul != 1);
                    if (pair)
                    {
                        // A high and a low surrogate, which together form one character in two
                        // units.
                        units[0] = 0xD83D;
                        units[1] = 0xDE00;
                    }
                    // The further NULs make sure that the first one is reported and not a later
                    // one. With nul at -1 the condition fails at once and none is written.
                    for (int32_t at = nul; at >= 0 && at < length; at += 3)
                    {
                        units[static_cast<size_t>(at)] = 0;
                    }
                    std::vector<unsigned char> bytes(units.size() * static_cast<size_t>(unitBytes));
                    for (size_t i = 0; i < units.size(); ++i)
                    {
                        // The value is narrowed to 16 bits before its bytes are copied; copying
                        // from the 32-bit unit directly would pick the right half only on
                        // little-endian machines.
                        if (2 == unitBytes)
                        {
                            const uint16_t unit = static_cast<uint16_t>(units[i]);
                            std::memcpy(bytes.data() + 2 * i, &unit, 2);
                        }
                        else
                        {
                            std::memcpy(bytes.data() + 4 * i, &units[i], 4);
                        }
                    }
                    // Positions count characters from 1, and 0 means no NUL. With a pair and the
                    // NUL at unit 5, the pair is character 1 and units 2 to 4 are characters 2 to
                    // 4, so the result is 5 + 1 - 1 = 5; without the pair it is 6.
                    const int64_t expected = (nul < 0) ? 0 : (nul + 1 - (pair ? 1 : 0));
                    EXPECT_EQ(expected, FindNulCharacter(bytes.data(), length, unitBytes))
                        << unitBytes << "-byte units, length " << length << ", NUL at " << nul
                        << (pair ? " after a pair" : "");
                }
            }
        }
    }
}
