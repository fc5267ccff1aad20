// Text parameters as clients bind them, through unixODBC against the test
// server, read back byte for byte: a null value pointer with a length of 0
// (LibreOffice Base's empty text field) is the empty text, SQL_NULL_DATA is
// NULL, and HY009 and HY090 come only where ODBC puts them; a NUL inside a
// text reaches the server escaped, never raw, and comes back whole; a
// length that counts the terminating NUL (Qt's) leaves that NUL out.
#include "product_server_testing.h"

#include <optional>
#include <string>

using namespace FerrowTest;

namespace {

constexpr SQLLEN NO_INDICATOR = -12345; // no length/indicator pointer at all

class ProductBoundTextTest : public ProductServerTest
{
protected:
    void SetUp() override
    {
        ProductServerTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Run("CREATE TABLE bound_text (id INT, c_text STRING)");
    }

    // Prepares the INSERT, binds the id and the text parameter as given and
    // executes; the SQLSTATE and message of the failure, or "" on success.
    std::string Insert(int in_id, SQLSMALLINT in_cType, void* in_value, SQLLEN in_bufferLength, SQLLEN in_indicator)
    {
        std::string text = "INSERT INTO bound_text (id, c_text) VALUES (?, ?)";
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(text), SQL_NTS));
        SQLINTEGER id = in_id;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr));
        SQLLEN indicator = in_indicator;
        const SQLSMALLINT sqlType = (SQL_C_WCHAR == in_cType) ? SQL_WVARCHAR : SQL_VARCHAR;
        EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, in_cType, sqlType, 100, 0, in_value,
                                                in_bufferLength, &indicator));
        if (NO_INDICATOR == in_indicator)
        {
            // The driver manager refuses this pair at SQLBindParameter; an
            // application setting the descriptor reaches the driver with it.
            SQLHDESC apd = SQL_NULL_HDESC;
            EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr));
            EXPECT_EQ(SQL_SUCCESS, SQLSetDescField(apd, 2, SQL_DESC_OCTET_LENGTH_PTR, nullptr, 0));
            EXPECT_EQ(SQL_SUCCESS, SQLSetDescField(apd, 2, SQL_DESC_INDICATOR_PTR, nullptr, 0));
        }
        const SQLRETURN executed = SQLExecute(m_statement);
        std::string failure;
        if (!SQL_SUCCEEDED(executed))
        {
            const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
            failure = diagnostic.m_state + " " + diagnostic.m_message;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return failure;
    }

    // The SQLSTATE of an Insert's failure.
    static std::string StateIn(const std::string& in_failure) { return in_failure.substr(0, 5); }

    // The stored text of the row, all of its bytes (UTF-8); nullopt for
    // NULL, "<no row>" when the row is not there.
    std::optional<std::string> Stored(int in_id)
    {
        std::string text = "SELECT c_text FROM bound_text WHERE id = " + std::to_string(in_id);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(text), SQL_NTS)))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        std::optional<std::string> stored = std::string("<no row>");
        if (SQL_SUCCEEDED(SQLFetch(m_statement)))
        {
            char value[256] = {0};
            SQLLEN indicator = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_CHAR, value, sizeof value, &indicator));
            if (SQL_NULL_DATA == indicator)
            {
                stored.reset();
            }
            else
            {
                stored = std::string(value, static_cast<size_t>(indicator));
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return stored;
    }

    // Whether any statement the server was sent holds a zero byte.
    bool ServerGotARawNul() const
    {
        for (const FerrowTestServer::CallRecord& call : m_server.Calls())
        {
            if (std::string::npos != call.statement.find('\0'))
            {
                return true;
            }
        }
        return false;
    }
};

struct NoBufferCase
{
    const char* m_about;
    SQLSMALLINT m_cType;
    bool m_hasBuffer;    // an empty buffer, else a null value pointer
    SQLLEN m_indicator;  // NO_INDICATOR: a null length/indicator pointer
    const char* m_state; // "" when the row goes in
    std::optional<std::string> m_stored;
};

TEST_F(ProductBoundTextTest, AnEmptyOrMissingValueIsTakenAsODBCSaysAndRefusedOnlyWhereItSays)
{
    const NoBufferCase cases[] = {
        {"a null pointer and a length of 0 (LibreOffice)", SQL_C_CHAR, false, 0, "", std::string()},
        {"the same for wide text", SQL_C_WCHAR, false, 0, "", std::string()},
        {"SQL_NTS on an empty buffer", SQL_C_CHAR, true, SQL_NTS, "", std::string()},
        {"SQL_NTS on an empty wide buffer", SQL_C_WCHAR, true, SQL_NTS, "", std::string()},
        {"a length of 0 on a buffer", SQL_C_CHAR, true, 0, "", std::string()},
        {"SQL_NULL_DATA with a null pointer", SQL_C_CHAR, false, SQL_NULL_DATA, "", std::nullopt},
        {"SQL_NULL_DATA with a buffer", SQL_C_WCHAR, true, SQL_NULL_DATA, "", std::nullopt},
        {"a null pointer and no length/indicator pointer", SQL_C_CHAR, false, NO_INDICATOR, "HY009", "<no row>"},
        {"a null pointer and a length of 5", SQL_C_CHAR, false, 5, "HY090", "<no row>"},
        {"a null pointer and SQL_NTS", SQL_C_WCHAR, false, SQL_NTS, "HY090", "<no row>"},
        {"a null pointer to an integer", SQL_C_SLONG, false, 0, "HY009", "<no row>"},
    };
    int id = 0;
    for (const NoBufferCase& one : cases)
    {
        SCOPED_TRACE(one.m_about);
        ++id;
        // Room for a wide terminator of any size, filled with zeros.
        char empty[8] = {0};
        const std::string failure = Insert(id, one.m_cType, one.m_hasBuffer ? empty : nullptr,
                                           one.m_hasBuffer ? SQLLEN(sizeof empty) : 0, one.m_indicator);
        EXPECT_EQ(one.m_state, StateIn(failure)) << failure;
        EXPECT_EQ(one.m_stored, Stored(id));
    }
    // The empty texts are no NULLs: a comparison with '' finds them.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4", "5"}),
              RowsOf(m_statement, "SELECT id FROM bound_text WHERE c_text = '' ORDER BY id"));
}

struct NulCase
{
    const char* m_about;
    SQLSMALLINT m_cType;
    std::string m_value; // UTF-8; written as UTF-16 for SQL_C_WCHAR
    SQLLEN m_characters; // the length stated, in characters of the C type
    std::string m_stored;
};

// U+00E9 is two bytes in UTF-8 and one UTF-16 code unit.
const NulCase NUL_CASES[] = {
    {"an inner NUL", SQL_C_CHAR, std::string("a\0b", 3), 3, std::string("a\0b", 3)},
    {"an inner NUL in wide text", SQL_C_WCHAR, std::string("\xC3\xA9\0z", 4), 3, std::string("\xC3\xA9\0z", 4)},
    {"NULs with a quote and a backslash", SQL_C_CHAR, std::string("\0'\\\0x", 5), 5, std::string("\0'\\\0x", 5)},
    {"the terminator counted (Qt)", SQL_C_CHAR, std::string("thirty characters of some text\0", 31), 31,
     "thirty characters of some text"},
    {"the wide terminator counted (Qt)", SQL_C_WCHAR, std::string("thirty characters of s\xC3\xA9me text\0", 32), 31,
     "thirty characters of s\xC3\xA9me text"},
    {"two NULs ending the length: the last is the terminator", SQL_C_CHAR, std::string("ab\0\0", 4), 4,
     std::string("ab\0", 3)},
    {"a lone NUL counted as the terminator", SQL_C_WCHAR, std::string("\0", 1), 1, ""},
};

TEST_F(ProductBoundTextTest, ANulInsideATextReachesTheServerEscapedAndATerminatorCountedIsLeftOut)
{
    int id = 100;
    for (const NulCase& one : NUL_CASES)
    {
        SCOPED_TRACE(one.m_about);
        ++id;
        std::string narrow = one.m_value;
        std::u16string wide = Utf16(one.m_value);
        const bool isWide = SQL_C_WCHAR == one.m_cType;
        ASSERT_EQ(static_cast<size_t>(one.m_characters), isWide ? wide.size() : narrow.size());
        void* value = isWide ? static_cast<void*>(&wide[0]) : static_cast<void*>(&narrow[0]);
        const SQLLEN bytes = one.m_characters * (isWide ? 2 : 1);
        EXPECT_EQ("", Insert(id, one.m_cType, value, bytes, bytes));
        EXPECT_EQ(std::optional<std::string>(one.m_stored), Stored(id));
    }
    EXPECT_FALSE(ServerGotARawNul());
}

// A Qt application looking a row up by a text it binds with the terminator
// counted finds the row written as plain text.
TEST_F(ProductBoundTextTest, AComparisonWithATextCountingItsTerminatorMatches)
{
    Run("INSERT INTO bound_text VALUES (1, 'qt text'), (2, 'other')");
    std::string text = "SELECT id FROM bound_text WHERE c_text = ?";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(text), SQL_NTS));
    std::u16string wide = Utf16(std::string("qt text\0", 8));
    SQLLEN indicator = static_cast<SQLLEN>(2 * wide.size());
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 7, 0, &wide[0],
                                            indicator, &indicator));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    EXPECT_EQ((std::vector<std::string>{"1"}), ResultRows(m_statement));
}

} // namespace
