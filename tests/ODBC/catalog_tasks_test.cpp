// The catalog functions' tasks, observed through what the connection's
// catalog entry receives: the function and its arguments as the log line
// writes them (NULL for no name, texts quoted, numbers bare).
#include "DSI/DSIConnPropertyKey.h"
#include "ODBC/CatalogTasks.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/DoTask.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Raised;
using FerrowTest::Raises;
using FerrowTest::ToWide;

namespace {

// What the connection's catalog entry was given: "function: arguments".
std::vector<std::string> s_received;

class ReceivingState5 : public ConnectionState5
{
public:
    int16_t ExecuteCatalogFunction(Connection&, Statement&, CatalogFunctionId in_function,
                                   const std::vector<Variant>& in_arguments) override
    {
        s_received.push_back(std::to_string(in_function) + ": " + Connection::GetParameterString(in_arguments));
        return SQL_SUCCESS;
    }
};

/// Narrow text with its length; the pointer stays valid while the text
/// lives.
CatalogText<false> Narrow(const std::string& in_text, int16_t in_length = SQL_NTS)
{
    return CatalogText<false>{reinterpret_cast<const SQLCHAR*>(in_text.c_str()), in_length};
}

/// Wide texts in the driver manager's encoding, kept for the test.
class WideTexts
{
public:
    CatalogText<true> operator()(const std::string& in_text, int16_t in_length = SQL_NTS)
    {
        m_texts.push_back(ToWide(in_text));
        return CatalogText<true>{reinterpret_cast<const SQLWCHAR*>(m_texts.back().data()), in_length};
    }

private:
    std::vector<std::vector<unsigned char>> m_texts;
};

constexpr CatalogText<true> NO_WIDE_NAME{nullptr, 0};
constexpr CatalogText<false> NO_NAME{nullptr, 0};

class CatalogTasksTest : public ::testing::Test
{
protected:
    explicit CatalogTasksTest(uint32_t in_odbcVersion = 3) : m_bed(in_odbcVersion) {}

    void SetUp() override
    {
        s_received.clear();
        ConnectionTestBed::Connect(m_connection);
        m_statement = &ConnectionTestBed::AllocStatement(m_connection);
        SingletonWrapperT<ConnectionState5>::SetInstance(new ReceivingState5());
    }

    void TearDown() override { SingletonWrapperT<ConnectionState5>::SetInstance(new ConnectionState5()); }

    void SetCurrentCatalog(const wchar_t* in_catalog)
    {
        ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_CURRENT_CATALOG,
                                                 AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_catalog)));
    }

    /// What the one call since the last look received.
    std::string Received()
    {
        EXPECT_EQ(1u, s_received.size());
        const std::string received = s_received.empty() ? "" : s_received.back();
        s_received.clear();
        return received;
    }

    ConnectionTestBed m_bed;
    Connection& m_connection = m_bed.AllocConnection();
    Statement* m_statement = nullptr;
    WideTexts m_wide;
};

class CatalogTasksOfODBC2Test : public CatalogTasksTest
{
protected:
    CatalogTasksOfODBC2Test() : CatalogTasksTest(2) {}
};

// Each function's arguments in its order; numbers as their own 16-bit
// kinds; a name of the data source's catalog and the others passed as given.
TEST_F(CatalogTasksTest, EachFunctionPassesItsArgumentsInOrder)
{
    Statement& statement = *m_statement;
    SQLColumnsTask<true>::DoSynchronously(statement,
                                          {{m_wide("cat"), m_wide("sch"), m_wide("tab", 2), m_wide("col", 0)}});
    EXPECT_EQ("5: \"cat\", \"sch\", \"ta\", \"\"", Received());

    SQLColumnPrivilegesTask<false>::DoSynchronously(statement, {{Narrow("c"), Narrow("s"), Narrow("t"), Narrow("co")}});
    EXPECT_EQ("6: \"c\", \"s\", \"t\", \"co\"", Received());

    SQLTablePrivilegesTask<false>::DoSynchronously(statement, {{Narrow("c"), Narrow("s"), Narrow("tabs", 3)}});
    EXPECT_EQ("4: \"c\", \"s\", \"tab\"", Received());

    SQLPrimaryKeysTask<true>::DoSynchronously(statement, {{m_wide("c"), NO_WIDE_NAME, m_wide("t")}});
    EXPECT_EQ("8: \"c\", NULL, \"t\"", Received());

    SQLProceduresTask<false>::DoSynchronously(statement, {{Narrow("c"), Narrow("s"), Narrow("p%")}});
    EXPECT_EQ("11: \"c\", \"s\", \"p%\"", Received());

    SQLProcedureColumnsTask<true>::DoSynchronously(statement, {{m_wide("c"), m_wide("s"), m_wide("p"), m_wide("x")}});
    EXPECT_EQ("12: \"c\", \"s\", \"p\", \"x\"", Received());

    SQLSpecialColumnsTask<false>::DoSynchronously(
        statement, {SQL_BEST_ROWID, {{Narrow("c"), Narrow("s"), Narrow("t")}}, SQL_SCOPE_SESSION, SQL_NULLABLE});
    EXPECT_EQ("9: 1, \"c\", \"s\", \"t\", 2, 1", Received());

    SQLStatisticsTask<true>::DoSynchronously(statement,
                                             {{{m_wide("c"), m_wide("s"), m_wide("t")}}, SQL_INDEX_ALL, SQL_QUICK});
    EXPECT_EQ("10: \"c\", \"s\", \"t\", 1, 0", Received());

    SQLGetTypeInfoTask::DoSynchronously(statement, {SQL_WVARCHAR});
    EXPECT_EQ("13: -9", Received());
}

// A null catalog stands for the driver's filter (the current catalog)
// where the data source has catalogs; SQLTables matches it as a pattern,
// escaped so that it matches only itself. A given catalog, even an empty
// one, is passed as it is.
TEST_F(CatalogTasksTest, ANullCatalogBecomesTheCurrentOneEscapedForTables)
{
    SetCurrentCatalog(L"sa_les");
    SQLTablesTask<true>::DoSynchronously(*m_statement, {{NO_WIDE_NAME, m_wide("s"), m_wide("t"), m_wide("TABLE")}});
    EXPECT_EQ("0: \"sa\\_les\", \"s\", \"t\", \"TABLE\"", Received());

    SQLTablesTask<false>::DoSynchronously(*m_statement, {{Narrow(""), Narrow("s"), Narrow("t"), NO_NAME}});
    EXPECT_EQ("0: \"\", \"s\", \"t\", NULL", Received());

    SQLColumnsTask<false>::DoSynchronously(*m_statement, {{NO_NAME, Narrow("s"), Narrow("t"), Narrow("c")}});
    EXPECT_EQ("5: \"sa_les\", \"s\", \"t\", \"c\"", Received());

    // Foreign keys never stand a filter for a null catalog.
    SQLForeignKeysTask<true>::DoSynchronously(
        *m_statement, {{NO_WIDE_NAME, m_wide("s"), m_wide("t"), NO_WIDE_NAME, m_wide("s2"), m_wide("t2")}});
    EXPECT_EQ("7: NULL, \"s\", \"t\", NULL, \"s2\", \"t2\"", Received());
}

TEST_F(CatalogTasksOfODBC2Test, ANullCatalogOfTablesIsNoPatternForODBC2)
{
    SetCurrentCatalog(L"sa_les");
    SQLTablesTask<false>::DoSynchronously(*m_statement, {{NO_NAME, Narrow("s"), Narrow("t"), NO_NAME}});
    EXPECT_EQ("0: \"sa_les\", \"s\", \"t\", NULL", Received());
}

// The wide form reads the table types up to a NUL inside the given length;
// the 8-bit form takes every byte.
TEST_F(CatalogTasksTest, OnlyTheWideFormCutsTableTypesAtANul)
{
    std::vector<unsigned char> types = ToWide("A");
    const std::vector<unsigned char> rest = ToWide("B");
    types.insert(types.end(), rest.begin(), rest.end());
    SQLTablesTask<true>::DoSynchronously(*m_statement,
                                         {{m_wide("c"), m_wide("s"), m_wide("t"),
                                           CatalogText<true>{reinterpret_cast<const SQLWCHAR*>(types.data()), 3}}});
    EXPECT_EQ("0: \"c\", \"s\", \"t\", \"A\"", Received());

    const char narrowTypes[] = {'A', '\0', 'B'};
    SQLTablesTask<false>::DoSynchronously(*m_statement,
                                          {{Narrow("c"), Narrow("s"), Narrow("t"),
                                            CatalogText<false>{reinterpret_cast<const SQLCHAR*>(narrowTypes), 3}}});
    EXPECT_EQ("0: \"c\", \"s\", \"t\", \"A\\0B\"", Received());
}

// A negative length other than SQL_NTS is refused before any text is read,
// in either form, and nothing reaches the connection.
TEST_F(CatalogTasksTest, ANegativeLengthIsRefusedBeforeAnyConversion)
{
    const Raised wide = Raises([&] {
        SQLColumnsTask<true>::DoSynchronously(*m_statement, {{m_wide("c"), m_wide("s"), m_wide("t", -5), m_wide("c")}});
    });
    const Raised narrow = Raises([&] {
        SQLColumnsTask<false>::DoSynchronously(*m_statement, {{Narrow("c"), Narrow("s", -2), Narrow("t"), NO_NAME}});
    });
    for (const Raised& raised : {wide, narrow})
    {
        EXPECT_TRUE(raised.m_raised);
        EXPECT_EQ(DIAG_INVALID_STR_OR_BUFFER_LENGTH, raised.m_state);
        EXPECT_EQ("InvalidStrOrBuffLen", raised.m_key);
    }
    EXPECT_TRUE(s_received.empty());
}

// Asynchronously, the names are read when the call is made: the application
// may reuse its buffers before the task runs.
TEST_F(CatalogTasksTest, AnAsynchronousCallRunsOnTheNamesOfItsFirstCall)
{
    m_statement->SetAsyncExecution(true);
    const std::string catalog = "c";
    const std::string schema = "s";
    std::string table = "orders";
    SQLColumnsTask<false>::TaskParameters parameters{{Narrow(catalog), Narrow(schema), Narrow(table), NO_NAME}};

    SQLRETURN result = DoTaskImpl::Dispatch<SQLColumnsTask<false>>(*m_statement, parameters);
    EXPECT_EQ(SQL_STILL_EXECUTING, result);
    std::memset(&table[0], 'x', table.size());
    while (SQL_STILL_EXECUTING == result)
    {
        result = DoTaskImpl::Dispatch<SQLColumnsTask<false>>(*m_statement, parameters);
    }

    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_EQ("5: \"c\", \"s\", \"orders\", NULL", Received());
}

} // namespace
