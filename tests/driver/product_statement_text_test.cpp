// Statement text with a NUL inside the length the application gave for it,
// through unixODBC against the test server: each entry that takes statement
// text refuses it whole, in its ANSI and wide form, and nothing reaches the
// server, when other text follows the NUL; NULs that only end the given
// length (Qt counts the terminator in it) end the text, and a NUL beyond
// the given length is no part of the text.
#include "product_server_testing.h"

#include <string>

using namespace FerrowTest;

namespace {

enum class Entry
{
    PREPARE,
    EXEC_DIRECT,
    NATIVE_SQL
};

const char* NameOf(Entry in_entry)
{
    switch (in_entry)
    {
    case Entry::PREPARE:
        return "SQLPrepare";
    case Entry::EXEC_DIRECT:
        return "SQLExecDirect";
    case Entry::NATIVE_SQL:
        return "SQLNativeSql";
    }
    return "?";
}

class ProductStatementTextTest : public ProductServerTest
{
protected:
    void SetUp() override
    {
        ProductServerTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Run("CREATE TABLE t (x INT)");
        Run("INSERT INTO t VALUES (1), (2), (3)");
    }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows = RowsOf(m_statement, "SELECT x FROM t ORDER BY x");
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    // The entry called with the text and its length in characters of the
    // form (bytes for ANSI, UTF-16 code units for wide); the diagnostic of
    // the handle it ran on, or "<none>" on success.
    std::pair<SQLRETURN, Diagnostic> Call(Entry in_entry, bool in_wide, const std::string& in_text,
                                          SQLINTEGER in_length)
    {
        std::u16string wide = Utf16(in_text);
        std::u16string wideOut(256, u'\0');
        std::string out(256, '\0');
        SQLINTEGER outLength = 0;
        SQLRETURN result = SQL_ERROR;
        SQLSMALLINT handleType = SQL_HANDLE_STMT;
        SQLHANDLE handle = m_statement;
        switch (in_entry)
        {
        case Entry::PREPARE:
            result = in_wide ? SQLPrepareW(m_statement, WideText(wide), in_length)
                             : SQLPrepare(m_statement, Text(in_text), in_length);
            break;
        case Entry::EXEC_DIRECT:
            result = in_wide ? SQLExecDirectW(m_statement, WideText(wide), in_length)
                             : SQLExecDirect(m_statement, Text(in_text), in_length);
            break;
        case Entry::NATIVE_SQL:
            handleType = SQL_HANDLE_DBC;
            handle = m_connection;
            result = in_wide
                         ? SQLNativeSqlW(m_connection, WideText(wide), in_length, WideText(wideOut), 255, &outLength)
                         : SQLNativeSql(m_connection, Text(in_text), in_length, Text(out), 255, &outLength);
            break;
        }
        const Diagnostic diagnostic =
            SQL_SUCCEEDED(result) ? Diagnostic{"<none>", ""} : DiagnosticOf(handleType, handle);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return {result, diagnostic};
    }
};

struct RefusedText
{
    const char* m_about;
    std::string m_text;      // UTF-8
    SQLINTEGER m_ansiLength; // bytes
    SQLINTEGER m_wideLength; // UTF-16 code units
    const char* m_where;     // what the message must say
};

const RefusedText REFUSED[] = {
    {"a DELETE whose WHERE clause follows the NUL", std::string("DELETE FROM t\0 WHERE x = 1", 26), 26, 26,
     "character 14"},
    {"text after the NUL and NULs ending the length", std::string("DELETE FROM t\0 WHERE x = 1\0\0", 28), 28, 28,
     "character 14"},
    {"a NUL between two that end the length", std::string("DELETE FROM t\0x\0", 16), 16, 16, "character 14"},
    {"a NUL inside a string literal", std::string("SELECT x FROM t WHERE 'a\0' = 'a'", 32), 32, 32, "character 25"},
    // U+1F600 is four UTF-8 bytes and a UTF-16 surrogate pair, one character.
    {"a character beyond the basic plane before it", std::string("SELECT '\xF0\x9F\x98\x80'\0 FROM t", 21), 21, 19,
     "character 11"},
};

TEST_F(ProductStatementTextTest, ANulWithinTheGivenLengthIsRefusedAndNothingReachesTheServer)
{
    for (const Entry entry : {Entry::PREPARE, Entry::EXEC_DIRECT, Entry::NATIVE_SQL})
    {
        for (const bool wide : {false, true})
        {
            for (const RefusedText& refused : REFUSED)
            {
                SCOPED_TRACE(std::string(NameOf(entry)) + (wide ? "W: " : ": ") + refused.m_about);
                const size_t callsBefore = m_server.Calls().size();
                const auto [result, diagnostic] =
                    Call(entry, wide, refused.m_text, wide ? refused.m_wideLength : refused.m_ansiLength);
                EXPECT_EQ(SQL_ERROR, result);
                EXPECT_EQ("42000", diagnostic.m_state) << diagnostic.m_message;
                EXPECT_NE(std::string::npos, diagnostic.m_message.find(refused.m_where)) << diagnostic.m_message;
                EXPECT_EQ(callsBefore, m_server.Calls().size()) << "the server was asked";
            }
        }
    }
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Rows());
}

struct AcceptedText
{
    const char* m_about;
    std::string m_text;
    SQLINTEGER m_length; // the same in bytes and in UTF-16 code units here
    std::vector<std::string> m_rowsLeft;
};

TEST_F(ProductStatementTextTest, TextEndingBeforeANulOrTerminatedByItRunsWhole)
{
    const AcceptedText accepted[] = {
        {"a NUL just beyond the given length", std::string("DELETE FROM t WHERE x = 1\0 OR 1 = 1", 35), 25, {"2", "3"}},
        {"SQL_NTS ending at the terminator", std::string("DELETE FROM t WHERE x = 3"), SQL_NTS, {"1", "2"}},
        {"the terminator counted in the length", std::string("DELETE FROM t WHERE x = 2\0", 26), 26, {"1", "3"}},
        {"several NULs ending the length", std::string("DELETE FROM t WHERE x = 1\0\0\0", 28), 28, {"2", "3"}},
    };
    for (const bool wide : {false, true})
    {
        for (const AcceptedText& text : accepted)
        {
            SCOPED_TRACE(std::string(wide ? "SQLExecDirectW: " : "SQLExecDirect: ") + text.m_about);
            Run("DELETE FROM t");
            Run("INSERT INTO t VALUES (1), (2), (3)");
            const auto [result, diagnostic] = Call(Entry::EXEC_DIRECT, wide, text.m_text, text.m_length);
            EXPECT_TRUE(SQL_SUCCEEDED(result)) << diagnostic.m_state << " " << diagnostic.m_message;
            EXPECT_EQ(text.m_rowsLeft, Rows());
        }
    }
}

// Qt 6.4's QODBC counts each statement's terminating NUL in its length, in
// every entry and form: the statement runs as the text before the NUL.
TEST_F(ProductStatementTextTest, EachEntryTakesTextWhoseLengthCountsItsTerminator)
{
    const std::string text("SELECT 41 + 1 AS answer\0", 24);
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "ANSI");
        std::u16string wideText = Utf16(text);
        std::string narrowText = text;
        ASSERT_EQ(SQL_SUCCESS, wide ? SQLPrepareW(m_statement, WideText(wideText), 24)
                                    : SQLPrepare(m_statement, Text(narrowText), 24))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ((std::vector<std::string>{"42"}), ResultRows(m_statement));
        SQLFreeStmt(m_statement, SQL_CLOSE);

        ASSERT_TRUE(SQL_SUCCEEDED(wide ? SQLExecDirectW(m_statement, WideText(wideText), 24)
                                       : SQLExecDirect(m_statement, Text(narrowText), 24)))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ((std::vector<std::string>{"42"}), ResultRows(m_statement));
        SQLFreeStmt(m_statement, SQL_CLOSE);

        // The native form of the text before the NUL, as SQL_NTS gives it.
        std::vector<std::string> natives;
        for (const SQLINTEGER length : {SQLINTEGER(SQL_NTS), SQLINTEGER(24)})
        {
            std::u16string wideOut(128, u'\0');
            std::string out(128, '\0');
            SQLINTEGER outLength = 0;
            ASSERT_EQ(SQL_SUCCESS,
                      wide ? SQLNativeSqlW(m_connection, WideText(wideText), length, WideText(wideOut), 128, &outLength)
                           : SQLNativeSql(m_connection, Text(narrowText), length, Text(out), 128, &outLength))
                << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
            natives.push_back(wide ? Utf8(wideOut.substr(0, static_cast<size_t>(outLength)))
                                   : out.substr(0, static_cast<size_t>(outLength)));
        }
        EXPECT_NE(std::string::npos, natives[0].find("41 + 1")) << natives[0];
        EXPECT_EQ(natives[0], natives[1]);
    }
}

} // namespace
