// Statement attributes set on a connection through unixODBC, the way ODBC 2
// applications give every statement of a connection a value: by an ANSI
// application (SQLSetConnectAttr, SQLGetConnectAttr), by an ODBC 2 one
// (SQLSetConnectOption, SQLGetConnectOption) and by a wide one, which all
// see the same outcome: the value stored on the connection and taken over by
// its statements, allocated before or after; a value the driver cannot honour
// changed or refused; an id nobody knows refused.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace {

using FerrowTest::StateOf;

/// An id that neither the driver manager nor the driver knows.
constexpr SQLINTEGER UNKNOWN_ATTRIBUTE = 1999;

/// The calls one kind of application makes.
class AttributeCalls
{
public:
    virtual ~AttributeCalls() = default;
    virtual SQLINTEGER OdbcVersion() const { return SQL_OV_ODBC3; }
    virtual SQLRETURN SetOnConnection(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLULEN in_value) const = 0;
    virtual SQLRETURN GetOnConnection(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLULEN& out_value) const = 0;
    virtual SQLRETURN GetOnStatement(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLULEN& out_value) const = 0;
};

/// An ODBC 3 application: the ANSI and the wide calls take integer
/// attributes with the same arguments.
class Odbc3Calls : public AttributeCalls
{
public:
    typedef SQLRETURN (*SetFunction)(SQLHANDLE, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    typedef SQLRETURN (*GetFunction)(SQLHANDLE, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);

    Odbc3Calls(SetFunction in_setConnectAttr, GetFunction in_getConnectAttr, GetFunction in_getStmtAttr)
        : m_setConnectAttr(in_setConnectAttr), m_getConnectAttr(in_getConnectAttr), m_getStmtAttr(in_getStmtAttr)
    {
    }

    SQLRETURN SetOnConnection(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLULEN in_value) const override
    {
        return m_setConnectAttr(in_connection, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    SQLRETURN GetOnConnection(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLULEN& out_value) const override
    {
        return m_getConnectAttr(in_connection, in_attribute, &out_value, sizeof(out_value), nullptr);
    }

    SQLRETURN GetOnStatement(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLULEN& out_value) const override
    {
        return m_getStmtAttr(in_statement, in_attribute, &out_value, sizeof(out_value), nullptr);
    }

private:
    SetFunction m_setConnectAttr;
    GetFunction m_getConnectAttr;
    GetFunction m_getStmtAttr;
};

/// An ODBC 2 application: its environment says so, and it knows only the
/// option calls, whose ids are 16-bit.
class Odbc2Calls : public AttributeCalls
{
public:
    SQLINTEGER OdbcVersion() const override { return SQL_OV_ODBC2; }

    SQLRETURN SetOnConnection(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLULEN in_value) const override
    {
        return SQLSetConnectOption(in_connection, static_cast<SQLUSMALLINT>(in_attribute), in_value);
    }

    SQLRETURN GetOnConnection(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLULEN& out_value) const override
    {
        return SQLGetConnectOption(in_connection, static_cast<SQLUSMALLINT>(in_attribute), &out_value);
    }

    SQLRETURN GetOnStatement(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLULEN& out_value) const override
    {
        return SQLGetStmtOption(in_statement, static_cast<SQLUSMALLINT>(in_attribute), &out_value);
    }
};

enum class Form
{
    ANSI,
    WIDE,
    ODBC2
};

std::unique_ptr<AttributeCalls> MakeCalls(Form in_form)
{
    switch (in_form)
    {
    case Form::ANSI:
        return std::make_unique<Odbc3Calls>(SQLSetConnectAttr, SQLGetConnectAttr, SQLGetStmtAttr);
    case Form::WIDE:
        return std::make_unique<Odbc3Calls>(SQLSetConnectAttrW, SQLGetConnectAttrW, SQLGetStmtAttrW);
    default:
        return std::make_unique<Odbc2Calls>();
    }
}

const char* FormName(Form in_form)
{
    return (Form::ANSI == in_form) ? "Ansi" : (Form::WIDE == in_form) ? "Wide" : "Odbc2";
}

struct AttributeCase
{
    const char* m_name;
    SQLINTEGER m_attribute;
    SQLULEN m_value;
    SQLRETURN m_result;
    /// The connection's first record afterwards, as an ODBC 3 and as an
    /// ODBC 2 application reads it (the driver's 2.x table gives HY024 as
    /// S1000); "<none>" for none.
    const char* m_state;
    const char* m_odbc2State;
    /// Whether the connection reads the value back.
    bool m_isStored;
    /// What statements allocated before and after read; only for
    /// statement attributes.
    bool m_isStatementAttribute;
    SQLULEN m_statementValue;
};

std::ostream& operator<<(std::ostream& io_stream, const AttributeCase& in_case)
{
    return io_stream << in_case.m_name;
}

const AttributeCase CASES[] = {
    {"QueryTimeout", SQL_ATTR_QUERY_TIMEOUT, 5, SQL_SUCCESS, "<none>", "<none>", true, true, 5},
    {"StaticCursor", SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, SQL_SUCCESS_WITH_INFO, "01S02", "01S02", false, true,
     SQL_CURSOR_FORWARD_ONLY},
    {"LockConcurrency", SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, SQL_ERROR, "HY024", "S1000", false, true,
     SQL_CONCUR_READ_ONLY},
    {"UnknownId", UNKNOWN_ATTRIBUTE, 1, SQL_ERROR, "HY092", "S1092", false, false, 0},
};

class ConnectionLevelStatementAttributeTest : public FerrowTest::UnixODBCTest,
                                              public ::testing::WithParamInterface<std::tuple<Form, AttributeCase>>
{
protected:
    void SetUp() override
    {
        UnixODBCTest::SetUp();
        m_calls = MakeCalls(std::get<0>(GetParam()));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(m_calls->OdbcVersion())), 0));
        ConnectToSample();
    }

    /// The attribute as a statement reads it.
    SQLULEN StatementValue(SQLHSTMT in_statement, SQLINTEGER in_attribute)
    {
        SQLULEN value = 12345;
        EXPECT_EQ(SQL_SUCCESS, m_calls->GetOnStatement(in_statement, in_attribute, value))
            << StateOf(SQL_HANDLE_STMT, in_statement);
        return value;
    }

    std::unique_ptr<AttributeCalls> m_calls;
};

TEST_P(ConnectionLevelStatementAttributeTest, EveryFormOfApplicationSeesTheSameOutcome)
{
    const Form form = std::get<0>(GetParam());
    const AttributeCase& c = std::get<1>(GetParam());
    // m_statement was allocated before the call.
    const SQLULEN before = c.m_isStatementAttribute ? StatementValue(m_statement, c.m_attribute) : 0;

    EXPECT_EQ(c.m_result, m_calls->SetOnConnection(m_connection, c.m_attribute, c.m_value));
    EXPECT_EQ((Form::ODBC2 == form) ? c.m_odbc2State : c.m_state, StateOf(SQL_HANDLE_DBC, m_connection));

    if (c.m_isStored)
    {
        SQLULEN stored = 0;
        EXPECT_EQ(SQL_SUCCESS, m_calls->GetOnConnection(m_connection, c.m_attribute, stored))
            << StateOf(SQL_HANDLE_DBC, m_connection);
        EXPECT_EQ(c.m_value, stored);
    }
    if (!c.m_isStatementAttribute)
    {
        return;
    }
    if (c.m_isStored)
    {
        EXPECT_NE(c.m_value, before) << "the case shows no change";
    }
    EXPECT_EQ(c.m_statementValue, StatementValue(m_statement, c.m_attribute));
    SQLHSTMT after = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &after));
    EXPECT_EQ(c.m_statementValue, StatementValue(after, c.m_attribute));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, after));
}

INSTANTIATE_TEST_SUITE_P(FormsAndAttributes, ConnectionLevelStatementAttributeTest,
                         ::testing::Combine(::testing::Values(Form::ANSI, Form::ODBC2, Form::WIDE),
                                            ::testing::ValuesIn(CASES)),
                         [](const ::testing::TestParamInfo<std::tuple<Form, AttributeCase>>& in_info) {
                             return std::string(FormName(std::get<0>(in_info.param))) + "_" +
                                    std::get<1>(in_info.param).m_name;
                         });

} // namespace
