// A statement the server refuses once in the driver's text, through unixODBC
// against the test server in this process: one without parameter markers is
// tried again as written, one with markers never is (the server takes no
// `?`), so the application reads the server's refusal of the driver's text
// alone, and the server's statement log holds no marker.
#include "product_server_testing.h"

#include <TestServer/FaultRule.h>

#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

constexpr char REFUSAL[] = "[PARSE_SYNTAX_ERROR] refused once";

class ProductServerRefusalsTest : public ProductServerTest
{
protected:
    void SetUp() override
    {
        ProductServerTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Run("CREATE TABLE t (b BIGINT)");
        Run("INSERT INTO t VALUES (5), (7)");
    }

    // The next ExecuteStatement the server takes answers a syntax error.
    void RefuseTheNextStatement()
    {
        FerrowTestServer::FaultRule rule;
        rule.call = "ExecuteStatement";
        rule.occurrence = m_server.ArrivedCount("ExecuteStatement") + 1;
        rule.sqlState = "42000";
        rule.message = REFUSAL;
        m_server.AddFault(rule);
    }

    // The statement texts the server received from in_first on.
    std::vector<std::string> StatementsFrom(size_t in_first) const
    {
        std::vector<std::string> statements;
        const std::vector<FerrowTestServer::CallRecord> calls = m_server.Calls();
        for (size_t i = in_first; i < calls.size(); ++i)
        {
            if ("ExecuteStatement" == calls[i].call)
            {
                statements.push_back(calls[i].statement);
            }
        }
        return statements;
    }

    std::vector<Diagnostic> Records() const
    {
        std::vector<Diagnostic> records;
        for (SQLSMALLINT record = 1;; ++record)
        {
            Diagnostic one = DiagnosticOf(SQL_HANDLE_STMT, m_statement, record);
            if ("<none>" == one.m_state)
            {
                return records;
            }
            records.push_back(one);
        }
    }

    // Prepares the text, binds the BIGINT 1 to each of its markers and
    // executes it.
    SQLRETURN PrepareBindExecute(const std::string& in_text, SQLUSMALLINT in_markers)
    {
        if (SQL_SUCCESS != SQLPrepare(m_statement, Text(in_text), SQL_NTS))
        {
            return SQL_ERROR;
        }
        for (SQLUSMALLINT marker = 1; marker <= in_markers; ++marker)
        {
            if (!SQL_SUCCEEDED(SQLBindParameter(m_statement, marker, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                                                0, &m_one, 0, nullptr)))
            {
                return SQL_ERROR;
            }
        }
        return SQLExecute(m_statement);
    }

    SQLBIGINT m_one = 1;
};

struct RefusedOnce
{
    const char* m_text;
    SQLUSMALLINT m_markers;
    bool m_isTriedAsWritten;
};

const RefusedOnce REFUSED_ONCE[] = {
    {"SELECT SUM(b) FROM t WHERE ? = 1", 1, false},
    {"SELECT SUM(b) FROM t WHERE b > ? - 1 AND ? = 1", 2, false},
    // A question mark in a literal or a quoted name is no marker.
    {"SELECT SUM(b) FROM t WHERE 'a?' = 'a?'", 0, true},
    {"SELECT SUM(b) AS `total?` FROM t", 0, true},
};

TEST_F(ProductServerRefusalsTest, AStatementWithMarkersIsNeverSentAsWrittenAfterTheServerRefusedItsText)
{
    for (const RefusedOnce& refused : REFUSED_ONCE)
    {
        SCOPED_TRACE(refused.m_text);
        const size_t first = m_server.Calls().size();
        RefuseTheNextStatement();
        const SQLRETURN executed = PrepareBindExecute(refused.m_text, refused.m_markers);
        const std::vector<std::string> statements = StatementsFrom(first);
        if (refused.m_isTriedAsWritten)
        {
            ASSERT_TRUE(SQL_SUCCEEDED(executed)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            EXPECT_EQ((std::vector<std::string>{"12"}), ResultRows(m_statement));
            // At SQLPrepare the refused text is the server's description of
            // the statement, which the text as written then gives.
            ASSERT_LE(2u, statements.size());
            EXPECT_NE(std::string::npos, statements[1].find(refused.m_text)) << statements[1];
        }
        else
        {
            EXPECT_EQ(SQL_ERROR, executed);
            const std::vector<Diagnostic> records = Records();
            ASSERT_EQ(1u, records.size()) << records.back().m_message;
            EXPECT_EQ("42000", records[0].m_state);
            EXPECT_NE(std::string::npos, records[0].m_message.find(REFUSAL)) << records[0].m_message;
            ASSERT_EQ(1u, statements.size());
            // Executed again, the driver's text runs.
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement)))
                << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            EXPECT_EQ((std::vector<std::string>{"12"}), ResultRows(m_statement));
        }
        for (const std::string& statement : StatementsFrom(first))
        {
            if (0 != refused.m_markers)
            {
                EXPECT_EQ(std::string::npos, statement.find('?')) << statement;
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
    }
}

} // namespace
