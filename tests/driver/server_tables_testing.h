// A product statement whose backend client answers the server tables' needs
// from a script: the pages of a table's rows (see result_sets_testing.h),
// canned table columns for the metadata cache, the texts of every context
// made, row-count texts that fail, and the driver's rows of the system
// environment table. For the tests of DruneTable and DruneSysEnvTable.
#pragma once

#include "result_sets_testing.h"

#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneTableDescription.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <thrift-generated/TCLIService_types.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace FerrowTest {

struct TableScript : ClientScript
{
    // Column names by "catalog.schema.table" as the cache asks for them.
    std::map<std::string, std::vector<std::string>> tableColumns;
    // "catalog.schema.table" of each GetTableSchema call.
    std::vector<std::string> tableSchemaCalls;
    // The text of every context made, in order.
    std::vector<std::string> contextTexts;
    // Row-count texts whose execution raises a server error.
    std::set<std::string> failingTexts;
    int parsedRows = 0;
    int sysEnvBufferPreparations = 0;
};

// A cell of a driver row (a row the table put into its own buffer) reads its
// text; any other cell reads "page.row@nullsByte.nullsBit".
class TableRetriever : public Tavro::Drune::IDruneDataRetriever
{
public:
    TableRetriever(const Tavro::Drune::DruneQueryExecutionContext& in_context, uint16_t in_column,
                   ClientScript& io_script)
        : m_context(in_context), m_column(in_column), m_script(io_script)
    {
    }

    // The cell's text also goes into a character holder, from offset 0.
    bool RetrieveData(Tavro::Support::SqlData& io_data, uint64_t, int64_t in_offset, int64_t) const override
    {
        Deliver();
        if (0 == in_offset && io_data.GetMetadata()->IsCharacterType())
        {
            io_data.SetNull(false);
            io_data.SetLength(static_cast<uint32_t>(m_script.m_lastCell.size()));
            std::memcpy(io_data.GetBuffer(), m_script.m_lastCell.data(), m_script.m_lastCell.size());
        }
        return false;
    }

private:
    void Deliver() const
    {
        const Tavro::Drune::DruneResultSetCurrentRowContext& row = *m_context.m_currentRowContext;
        const Tavro::Drune::DruneRowSetBuffer& buffer = *row.m_rowSetBuffer;
        const auto& rows = buffer.m_fetchResultsResp.results.rows;
        if (!rows.empty())
        {
            m_script.m_lastCell = rows.at(static_cast<size_t>(row.m_currentRow)).colVals.at(m_column).stringVal.value;
            return;
        }
        m_script.m_lastCell = std::to_string(buffer.m_fetchResultsResp.results.startRowOffset) + "." +
                              std::to_string(row.m_currentRow) + "@" + std::to_string(buffer.m_nullsByteIdx) + "." +
                              std::to_string(buffer.m_nullsBitIdx);
    }

    const Tavro::Drune::DruneQueryExecutionContext& m_context;
    uint16_t m_column;
    ClientScript& m_script;
};

class TableClient : public ScriptedClient
{
public:
    TableClient(Tavro::Support::ILogger* in_log, TableScript& io_script)
        : ScriptedClient(in_log, io_script), m_script(io_script)
    {
    }

    Tavro::Drune::DruneQueryExecutionContext*
    CreateQueryExecutionContext(const std::string& in_query, const std::atomic<bool>& in_cancelFlag,
                                bool in_isExecuteOnly, const Tavro::Drune::DruneStatement* in_statement,
                                Tavro::Drune::_DruneResultSetSchema* in_schema,
                                const std::string* in_untranslated) override
    {
        m_script.contextTexts.push_back(in_query);
        return ScriptedClient::CreateQueryExecutionContext(in_query, in_cancelFlag, in_isExecuteOnly, in_statement,
                                                           in_schema, in_untranslated);
    }

    // As the real client: the columns in use stay those the table gave; a
    // result has one retriever per column.
    void Execute(Tavro::Drune::DruneQueryExecutionContext& io_context) override
    {
        if (io_context.m_isExecuteOnly && (0 != m_script.failingTexts.count(io_context.GetStatement())))
        {
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Drune::DRUNE_ERROR,
                                                 Tavro::Support::tavro_wstring(L"DruneHQLSyntaxOrSemanticError"));
        }
        Tavro::DSI::IColumns* columns =
            io_context.m_resultSetSchema ? io_context.m_resultSetSchema->m_columns : nullptr;
        const bool isFirstRun = !io_context.m_hasExecuted && !io_context.m_isExecuteOnly;
        ScriptedClient::Execute(io_context);
        if (!isFirstRun)
        {
            return;
        }
        if (nullptr != columns)
        {
            io_context.m_resultSetSchema->m_columns = columns;
        }
        io_context.m_dataRetrievers.DeleteResize(0, nullptr);
        for (uint16_t column = 0; column < 2; ++column)
        {
            io_context.m_dataRetrievers.TakeOwnership(new TableRetriever(io_context, column, m_script));
        }
    }

    void ParseCurrentRow(Tavro::Drune::DruneQueryExecutionContext&) override { ++m_script.parsedRows; }

    void GetTableSchema(Tavro::DSI::DSIResultSetColumns& out_columns, const Tavro::Support::tavro_wstring& in_catalog,
                        const std::string&, const Tavro::Support::tavro_wstring& in_schema,
                        const Tavro::Support::tavro_wstring& in_table, Tavro::Drune::DruneColumnRemarkMap*) override
    {
        const std::string name = in_catalog.GetAsUTF8() + "." + in_schema.GetAsUTF8() + "." + in_table.GetAsUTF8();
        m_script.tableSchemaCalls.push_back(name);
        for (const std::string& column : m_script.tableColumns[name])
        {
            Tavro::Support::AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
            metadata->m_name = Tavro::Support::tavro_wstring(column);
            // VARCHAR(255), as the client declares a server's string columns.
            metadata->m_charOrBinaryLength = 255;
            out_columns.AddColumn(Tavro::Support::AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
                Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                    ->CreateNewSqlTypeMetadata(SQL_VARCHAR),
                std::move(metadata))));
        }
    }

    void GetTables(std::vector<Tavro::Drune::DruneTableDescription>&, std::vector<Tavro::Drune::DruneTableDescription>&,
                   std::vector<Tavro::Drune::DruneTableDescription>&, const std::string&, const std::string&,
                   const std::string&) override
    {
    }

    // Key and value cells, as a server that answers SET in two columns.
    void AddSysEnvTableRowTorBuffer(const std::string& in_key, const std::string& in_value,
                                    Tavro::Drune::DruneRowSetBuffer& io_buffer) override
    {
        namespace cli = apache::hive::service::cli::thrift;
        cli::TRow row;
        for (const std::string* text : {&in_key, &in_value})
        {
            cli::TColumnValue value;
            value.__isset.stringVal = true;
            value.stringVal.__set_value(*text);
            row.colVals.push_back(value);
        }
        io_buffer.m_fetchResultsResp.results.rows.push_back(row);
    }

    void PrepareSysEnvResultBufferForDataRetrieval(Tavro::Drune::DruneRowSetBuffer&,
                                                   Tavro::Drune::DruneQueryExecutionContext&) override
    {
        ++m_script.sysEnvBufferPreparations;
    }

private:
    TableScript& m_script;
};

class TableStatementTest : public ScriptedStatementTestT<TableClient, TableScript>
{
protected:
    Tavro::Drune::IDruneHiveClient& Client() { return *m_statement.GetClient(); }

    // A cache of the statement's client for the current catalog "cur".
    Tavro::Drune::DruneMetadataCache& Cache()
    {
        if (m_cache.IsNull())
        {
            m_cache.Attach(new Tavro::Drune::DruneMetadataCache(Client(), Settings(), m_log, "cur"));
        }
        return *m_cache;
    }

    // The steps up to the end or an error, and one more move after it.
    std::vector<std::string> ReadThroughEnd(Tavro::DSI::IResult& io_result, uint16_t in_cells = 1)
    {
        std::vector<std::string> steps = ReadAll(io_result, 1000, in_cells);
        steps.push_back(Step(io_result, in_cells));
        return steps;
    }

    Tavro::Support::AutoPtr<Tavro::Drune::DruneMetadataCache> m_cache;
};

} // namespace FerrowTest
