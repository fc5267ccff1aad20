// The rows of the system environment table in the HiveServer2 client, in
// both row-set forms (columnar and row-based) and both layouts (one
// "key=value" text per row, or key and value cells): the driver's own rows,
// the shape every fetched page is given, and the split of each text row,
// against "set -v" or "set" on the test server.
#include "statement_execution_testing.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneResultSetCurrentRowContext.h"
#include "driver/HiveClient/DruneResultSetSchema.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "DSI/DSIResultSetColumns.h"

#include <sql.h>

#include <map>

using namespace FerrowTest;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneSettings;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

const char NULL_CELL[] = "<null>";

struct SysEnvCase
{
    const char* name;
    bool isColumnar;
    bool isOneText; // the rows need splitting
};

// A server that answers SET the way the layout needs, over a protocol that
// gives the form.
FerrowTestServer::ServerProfile ProfileOf(const SysEnvCase& in_case)
{
    FerrowTestServer::ServerProfile profile =
        FerrowTestServer::ProfileNamed(in_case.isOneText ? "hive" : "spark1.5");
    if (!in_case.isColumnar)
    {
        profile.highestProtocol = cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5;
    }
    return profile;
}

class SysEnvRows : public ServerClientTest, public ::testing::WithParamInterface<SysEnvCase>
{
protected:
    void SetUp() override
    {
        ServerOptions options;
        options.profile = ProfileOf(GetParam());
        Start(options, [](DruneSettings& io) {
            io.m_useAsyncExec = false;
            io.m_systemTableRequresRowParsing = GetParam().isOneText;
            io.m_useSetCommandForSystemTable = !GetParam().isOneText;
        });
        for (const char* name : {"envkey", "envvalue"})
        {
            m_columns.AddColumn(Tavro::Support::AutoPtr<Tavro::DSI::IColumn>(
                Tavro::Drune::DruneHiveResultSetUtilities::CreateResultSetBasicColumn(
                    "SPARK", "spark_system", "spark_system", name, SQL_VARCHAR, Settings())
                    .Detach()));
        }
        m_schema.m_preparedColumns = &m_columns;
        m_schema.m_columns = &m_columns;
        m_buffer.reset(Tavro::Drune::DruneRowSetBuffer::CreateRowSetBuffer(&m_log, &Settings(), true));
    }

    // The table's own steps: a context of "set -v" (or "set"), the two
    // driver rows, the execution and the shaping of the buffer.
    void ExecuteTable()
    {
        m_context.reset(dynamic_cast<Tavro::Drune::DruneHS2AutoQueryExecutionContext*>(
            m_client->CreateQueryExecutionContext(GetParam().isOneText ? "set -v" : "set", Tavro::Drune::WILL_NOT_CANCEL, false,
                                                  nullptr, &m_schema, nullptr)));
        m_context->m_isSysEnvTableQuery = true;
        m_client->AddSysEnvTableRowTorBuffer(Tavro::Drune::ENV_KEY_SERVER_VERSION, "3.5.1", *m_buffer);
        m_client->AddSysEnvTableRowTorBuffer(Tavro::Drune::ENV_KEY_DISTRIBUTION_VENDOR, "UNKNOWN", *m_buffer);
        m_buffer->m_rowCount = 2;
        m_client->Execute(*m_context);
        m_client->PrepareSysEnvResultBufferForDataRetrieval(*m_buffer, *m_context);
    }

    size_t RowCount() const
    {
        const cli::TRowSet& rows = m_buffer->m_fetchResultsResp.results;
        return GetParam().isColumnar ? rows.columns.at(0).stringVal.values.size() : rows.rows.size();
    }

    // Parses the row as the table does while it moves, when the layout
    // needs it; then its two cells.
    std::pair<std::string, std::string> ReadRow(size_t in_row)
    {
        Tavro::Drune::DruneResultSetCurrentRowContext& current = *m_context->m_currentRowContext;
        current.m_rowSetBuffer = m_buffer.get();
        current.m_currentRow = static_cast<int64_t>(in_row);
        m_buffer->m_nullsByteIdx = in_row / 8;
        m_buffer->m_nullsBitIdx = static_cast<uint8_t>(in_row % 8);
        if (Settings().m_systemTableRequresRowParsing)
        {
            m_client->ParseCurrentRow(*m_context);
        }
        return {Cell(in_row, 0), Cell(in_row, 1)};
    }

    std::string Cell(size_t in_row, size_t in_column) const
    {
        const cli::TRowSet& rows = m_buffer->m_fetchResultsResp.results;
        if (GetParam().isColumnar)
        {
            return rows.columns.at(in_column).stringVal.values.at(in_row);
        }
        const cli::TColumnValue& cell = rows.rows.at(in_row).colVals.at(in_column);
        return cell.__isset.stringVal && cell.stringVal.__isset.value ? cell.stringVal.value : NULL_CELL;
    }

    // A row as a server sends it in the one-text layout.
    void AppendServerText(const std::string& in_text)
    {
        cli::TRowSet& rows = m_buffer->m_fetchResultsResp.results;
        if (GetParam().isColumnar)
        {
            rows.columns.at(0).stringVal.values.push_back(in_text);
        }
        else
        {
            cli::TStringValue text;
            text.__set_value(in_text);
            cli::TColumnValue value;
            value.__set_stringVal(text);
            cli::TRow row;
            row.colVals.push_back(value);
            rows.rows.push_back(row);
        }
        ++m_buffer->m_rowCount;
    }

    // What an unwritten value cell reads: the padding of the columnar form,
    // the null cell of the row-based one.
    static std::string Unwritten() { return GetParam().isColumnar ? "" : NULL_CELL; }

    Tavro::DSI::DSIResultSetColumns m_columns{true};
    Tavro::Drune::_DruneResultSetSchema m_schema;
    std::unique_ptr<Tavro::Drune::DruneRowSetBuffer> m_buffer;
    std::unique_ptr<Tavro::Drune::DruneHS2AutoQueryExecutionContext> m_context;
};

TEST_P(SysEnvRows, DriverRowsComeFirstAsKeyAndValue)
{
    ExecuteTable();
    ASSERT_EQ(2u, RowCount());
    const cli::TRowSet& rows = m_buffer->m_fetchResultsResp.results;
    if (GetParam().isOneText)
    {
        // One text each until the row is parsed.
        EXPECT_EQ("sys.env.server.version=3.5.1", Cell(0, 0));
        EXPECT_EQ(Unwritten(), Cell(0, 1));
    }
    if (GetParam().isColumnar)
    {
        EXPECT_EQ(2u, rows.columns.size());
        EXPECT_GE(m_buffer->m_nullsLengths.size(), 2u);
    }
    EXPECT_EQ(std::make_pair(std::string("sys.env.server.version"), std::string("3.5.1")), ReadRow(0));
    EXPECT_EQ(std::make_pair(std::string("sys.env.distribution.vendor"), std::string("UNKNOWN")), ReadRow(1));
}

TEST_P(SysEnvRows, ServerRowsAreSplitIntoKeyAndTheWholeRest)
{
    Prepare("SET spark.driver.extraJavaOptions=-Da=b -Dc=d");
    Prepare("SET empty.value=");
    Prepare("SET null.value=NULL");
    ExecuteTable();
    ASSERT_TRUE(m_client->FetchNext(*m_buffer, *m_context));
    m_client->ThrowOnFetchFailure(*m_buffer);
    std::map<std::string, std::string> values;
    // Row by row as the table moves through the page's sub-pages.
    while (m_buffer->MoveToNextNonEmptySubPage())
    {
        for (int64_t row = m_buffer->m_subPageStartRowIdx; row < m_buffer->m_subPageEndRowIdx; ++row)
        {
            values.insert(ReadRow(static_cast<size_t>(row)));
        }
    }
    // A value holding "=" stays whole.
    EXPECT_EQ("-Da=b -Dc=d", values.at("spark.driver.extraJavaOptions"));
    EXPECT_EQ("", values.at("empty.value"));
    EXPECT_EQ(GetParam().isOneText ? Unwritten() : "NULL", values.at("null.value"));
    EXPECT_EQ(0u, values.count("sys.env.server.version"));
}

TEST_P(SysEnvRows, TextRowsWithoutValueOrKey)
{
    if (!GetParam().isOneText)
    {
        GTEST_SKIP() << "only text rows are split";
    }
    ExecuteTable();
    for (const char* text : {"a=b=c", "x=", "novalue", "k=NULL", ""})
    {
        AppendServerText(text);
    }
    m_client->PrepareSysEnvResultBufferForDataRetrieval(*m_buffer, *m_context);
    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(Row("a", "b=c"), ReadRow(2));
    EXPECT_EQ(Row("x", ""), ReadRow(3));
    EXPECT_EQ(Row("novalue", Unwritten()), ReadRow(4));
    EXPECT_EQ(Row("k", Unwritten()), ReadRow(5));
    EXPECT_EQ(Row("", Unwritten()), ReadRow(6));
    // Parsing a row again finds it split already.
    EXPECT_EQ(Row("a", "b=c"), ReadRow(2));
}

TEST_P(SysEnvRows, ColumnarRowWithANullFirstCellIsLeftAlone)
{
    if (!GetParam().isColumnar || !GetParam().isOneText)
    {
        GTEST_SKIP() << "a columnar text row only";
    }
    ExecuteTable();
    AppendServerText("hidden=value");
    m_client->PrepareSysEnvResultBufferForDataRetrieval(*m_buffer, *m_context);
    cli::TStringColumn& keys = m_buffer->m_fetchResultsResp.results.columns.at(0).stringVal;
    keys.nulls = std::string(1, static_cast<char>(1 << 2));
    m_buffer->m_nullsLengths[0] = 1;
    EXPECT_EQ(std::make_pair(std::string("hidden=value"), std::string()), ReadRow(2));
    // Past the bitmap's recorded length nothing is null.
    m_buffer->m_nullsLengths[0] = 0;
    EXPECT_EQ(std::make_pair(std::string("hidden"), std::string("value")), ReadRow(2));
}

TEST_P(SysEnvRows, TheClientAnswersItsPerRowQuestions)
{
    EXPECT_FALSE(m_client->IsRowParsingRequired());
    ExecuteTable();
    EXPECT_EQ(GetParam().isColumnar, m_client->IsNullCellInfosRequired());
}

INSTANTIATE_TEST_SUITE_P(FormsAndLayouts, SysEnvRows,
                         ::testing::Values(SysEnvCase{"ColumnarOneText", true, true},
                                           SysEnvCase{"ColumnarTwoCells", true, false},
                                           SysEnvCase{"RowBasedOneText", false, true},
                                           SysEnvCase{"RowBasedTwoCells", false, false}),
                         [](const ::testing::TestParamInfo<SysEnvCase>& in_info) { return in_info.param.name; });

} // namespace
