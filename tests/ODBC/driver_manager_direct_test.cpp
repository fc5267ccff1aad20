// The direct calls of an application through unixODBC to the test driver
// library: which functions the driver supports, what it says about itself,
// native SQL, descriptor fields and records read, set and copied, and cursor
// names, in the ANSI and the wide forms (2-byte SQLWCHAR).
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <vector>

namespace {

using FerrowTest::StateOf;
using FerrowTest::Text;
using FerrowTest::Utf16;
using FerrowTest::WideText;

// Connects through a connection string of its own and works on the handles it inherits, so each
// test starts with a connected statement that has run nothing.
class DriverManagerDirectTest : public FerrowTest::UnixODBCTest
{
protected:
    // The base class goes first because the connection is allocated from m_environment. A failed
    // ASSERT leaves only this method, but GoogleTest then skips the test body, so no test runs on
    // a null handle.
    void SetUp() override
    {
        UnixODBCTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        // With SQL_DRIVER_NOPROMPT and no window, the string alone has to be enough to connect. A
        // warning still counts as connected.
        const SQLRETURN connected = SQLDriverConnect(m_connection, nullptr, Text("DRIVER={Ferrow Test};"), SQL_NTS,
                                                     nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(connected)) << StateOf(SQL_HANDLE_DBC, m_connection);
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // Returns one of the descriptors the statement was given when it was allocated. It belongs to
    // the statement and must not be freed by the caller. After a failed call the result is
    // SQL_NULL_HDESC, since a function that returns a value can't use ASSERT.
    SQLHDESC StatementDescriptor(SQLINTEGER in_attribute)
    {
        SQLHDESC descriptor = SQL_NULL_HDESC;
        EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, in_attribute, &descriptor, 0, nullptr));
        return descriptor;
    }
};

TEST_F(DriverManagerDirectTest, TheDriverSaysWhatItSupportsAndWhatItIs)
{
    // One bit for each function: SQL_FUNC_EXISTS looks in word id / 16 at bit id % 16.
    // SQL_API_SQLGETINFO is 45, so its answer is bit 13 of word 2.
    std::vector<SQLUSMALLINT> words(SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0);
    ASSERT_EQ(SQL_SUCCESS, SQLGetFunctions(m_connection, SQL_API_ODBC3_ALL_FUNCTIONS, words.data()));
    for (const SQLUSMALLINT function : {SQL_API_SQLGETDESCFIELD, SQL_API_SQLCOPYDESC, SQL_API_SQLGETINFO,
                                        SQL_API_SQLNATIVESQL, SQL_API_SQLSETCURSORNAME})
    {
        EXPECT_TRUE(SQL_FUNC_EXISTS(words.data(), function)) << function;
    }

    SQLCHAR ansi[64] = {0};
    SQLSMALLINT ansiLength = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_DBMS_NAME, ansi, sizeof ansi, &ansiLength));
    const std::string name(reinterpret_cast<const char*>(ansi));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(static_cast<SQLSMALLINT>(name.size()), ansiLength);
    SQLWCHAR wide[64] = {0};
    SQLSMALLINT wideLength = 0;
    // SQLGetInfoW takes and returns lengths in bytes, not characters, hence sizeof here and the
    // factor of two below. That factor holds for a name of one-byte characters.
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfoW(m_connection, SQL_DBMS_NAME, wide, sizeof wide, &wideLength));
    EXPECT_EQ(Utf16(name), std::u16string(reinterpret_cast<const char16_t*>(wide)));
    EXPECT_EQ(static_cast<SQLSMALLINT>(2 * name.size()), wideLength);

    // Cut into a short buffer: a warning the application can read.
    SQLCHAR shortName[3] = {0};
    // Three bytes leave room for two characters and the terminator.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetInfo(m_connection, SQL_DBMS_NAME, shortName, 3, &ansiLength));
    EXPECT_EQ(name.substr(0, 2), std::string(reinterpret_cast<const char*>(shortName)));
    EXPECT_EQ("01004", StateOf(SQL_HANDLE_DBC, m_connection));

    SQLCHAR native[64] = {0};
    SQLINTEGER nativeLength = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNativeSql(m_connection, Text("SELECT 1"), SQL_NTS, native, sizeof native, &nativeLength));
    EXPECT_EQ(8, nativeLength);
    EXPECT_FALSE(std::string(reinterpret_cast<const char*>(native)).empty());
}

TEST_F(DriverManagerDirectTest, DescriptorFieldsAndRecordsAreReadSetAndCopied)
{
    SQLHDESC ard = StatementDescriptor(SQL_ATTR_APP_ROW_DESC);
    SQLHDESC ipd = StatementDescriptor(SQL_ATTR_IMP_PARAM_DESC);
    SQLHDESC ird = StatementDescriptor(SQL_ATTR_IMP_ROW_DESC);

    SQLINTEGER data = 0;
    SQLLEN indicator = 0;
    // Does the work of SQLBindCol through the descriptor. The record keeps the addresses of the
    // two locals, but no row is fetched here, so nothing is written to them.
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescRec(ard, 1, SQL_C_SLONG, 0, sizeof data, 0, 0, &data, nullptr, &indicator));
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescField(ard, 1, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr));
    EXPECT_EQ(SQL_C_SLONG, type);

    // A name set in one form reads back in the other.
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescField(ipd, 1, SQL_DESC_NAME, Text("param"), SQL_NTS));
    SQLWCHAR wide[16] = {0};
    SQLINTEGER wideLength = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescFieldW(ipd, 1, SQL_DESC_NAME, wide, sizeof wide, &wideLength));
    EXPECT_EQ(u"param", std::u16string(reinterpret_cast<const char16_t*>(wide)));
    // Descriptor fields are measured in bytes in the wide form too: 5 characters of 2 bytes make
    // 10.
    EXPECT_EQ(10, wideLength);
    std::u16string other = Utf16("other");
    ASSERT_EQ(SQL_SUCCESS, SQLSetDescFieldW(ipd, 1, SQL_DESC_NAME, WideText(other), SQL_NTS));
    SQLCHAR name[4] = {0};
    SQLSMALLINT nameLength = 0;
    // The name is cut to three characters and a terminator, while nameLength still reports all 5.
    // The call also writes to type, the variable the copy is checked with later.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetDescRec(ipd, 1, name, sizeof name, &nameLength, &type, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr));
    EXPECT_EQ("oth", std::string(reinterpret_cast<const char*>(name)));
    EXPECT_EQ(5, nameLength);
    EXPECT_EQ("01004", StateOf(SQL_HANDLE_DESC, ipd));

    // Copied into a descriptor of the application's own, refused into the
    // row descriptor of the implementation.
    SQLHDESC own = SQL_NULL_HDESC;
    // A descriptor allocated this way belongs to the connection, not to a statement, and is freed
    // at the end of the test.
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_connection, &own));
    EXPECT_EQ(SQL_SUCCESS, SQLCopyDesc(ard, own));
    // Cleared so that a value left by an earlier call can't pass for the copied one.
    type = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDescFieldW(own, 1, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr));
    EXPECT_EQ(SQL_C_SLONG, type);
    EXPECT_EQ(SQL_ERROR, SQLCopyDesc(ard, ird));
    // The refusal is recorded on the target of the copy, not on its source.
    EXPECT_EQ("HY016", StateOf(SQL_HANDLE_DESC, ird));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, own));
}

TEST_F(DriverManagerDirectTest, CursorNamesAreSetAndReadInBothForms)
{
    SQLCHAR name[64] = {0};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetCursorName(m_statement, name, sizeof name, &length));
    // No name has been set yet, so the driver has made one up. Searching backwards from position 0
    // tests the prefix only.
    EXPECT_EQ(0, std::string(reinterpret_cast<const char*>(name)).rfind("SQL_CUR", 0));

    ASSERT_EQ(SQL_SUCCESS, SQLSetCursorName(m_statement, Text("orders_cursor"), SQL_NTS));
    SQLWCHAR wide[32] = {0};
    // Cursor names are measured in characters, unlike the information and descriptor calls: the
    // buffer is given as 32, not 64, and the length comes back as 13, not 26.
    EXPECT_EQ(SQL_SUCCESS, SQLGetCursorNameW(m_statement, wide, 32, &length));
    EXPECT_EQ(u"orders_cursor", std::u16string(reinterpret_cast<const char16_t*>(wide)));
    EXPECT_EQ(13, length);

    std::u16string other = Utf16("lines");
    ASSERT_EQ(SQL_SUCCESS, SQLSetCursorNameW(m_statement, WideText(other), SQL_NTS));
    // Room for three characters and the terminator; the length is that of the whole name.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetCursorName(m_statement, name, 4, &length));
    EXPECT_EQ("lin", std::string(reinterpret_cast<const char*>(name)));
    EXPECT_EQ(5, length);
    EXPECT_EQ("01004", StateOf(SQL_HANDLE_STMT, m_statement));

    // The connection's other statement may not take the same name.
    SQLHSTMT second = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &second));
    // The name was set in the wide form and is refused here in the ANSI form, so the two forms
    // share one set of names.
    EXPECT_EQ(SQL_ERROR, SQLSetCursorName(second, Text("lines"), SQL_NTS));
    EXPECT_EQ("3C000", StateOf(SQL_HANDLE_STMT, second));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, second));
}

} // namespace
