// The system environment table's rows in the HiveServer2 client: the
// driver's own rows, the fixed two-cell shape of every fetched row, and the
// split of rows that a server returns as one "key=value" text.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneDataRetriever.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneResultSetCurrentRowContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include <cstring>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceClient";
const size_t NULL_VALUE_LENGTH = sizeof(HIVE_COLUMN_NULL_VALUE_STR) - 1;

// The key and value columns need null-bitmap lengths even before a page
// filled them.
void EnsureTwoNullsLengths(DruneRowSetBuffer& io_buffer)
{
    if (io_buffer.m_nullsLengths.size() < 2)
    {
        io_buffer.m_nullsLengths.resize(2, 0);
    }
}

cli::TColumn NewStringColumn()
{
    cli::TColumn column;
    column.__set_stringVal(cli::TStringColumn());
    return column;
}

cli::TColumnValue NewStringValue(const std::string& in_text)
{
    cli::TStringValue text;
    text.__set_value(in_text);
    cli::TColumnValue value;
    value.__set_stringVal(text);
    return value;
}

void PadStringColumn(cli::TColumn& io_column, int64_t in_rowCount)
{
    std::vector<std::string>& values = io_column.stringVal.values;
    if (in_rowCount > 0 && values.size() < static_cast<size_t>(in_rowCount))
    {
        values.resize(static_cast<size_t>(in_rowCount));
    }
    io_column.__isset.stringVal = true;
}

bool IsNullText(const DruneResultSetCurrentRowContext::CellInfo& in_cell)
{
    return NULL_VALUE_LENGTH == in_cell.second &&
           0 == std::memcmp(in_cell.first, HIVE_COLUMN_NULL_VALUE_STR, NULL_VALUE_LENGTH);
}

// Splits in_text at "=" into io_cells: each "=" starts the next cell and the
// last cell takes the whole rest, so that values holding "=" (JVM options,
// URLs) stay whole. Cells that get no text read "NULL".
void SplitKeyValueText(const std::string& in_text, std::vector<DruneResultSetCurrentRowContext::CellInfo>& io_cells)
{
    const DruneResultSetCurrentRowContext::CellInfo nullCell(HIVE_COLUMN_NULL_VALUE_STR, NULL_VALUE_LENGTH);
    std::fill(io_cells.begin(), io_cells.end(), nullCell);
    size_t start = 0;
    for (size_t cell = 0; cell < io_cells.size(); ++cell)
    {
        const bool isLast = cell + 1 == io_cells.size();
        const size_t end = isLast ? std::string::npos : in_text.find('=', start);
        const size_t stop = std::string::npos == end ? in_text.size() : end;
        io_cells[cell] = DruneResultSetCurrentRowContext::CellInfo(in_text.data() + start, stop - start);
        if (std::string::npos == end)
        {
            return;
        }
        start = end + 1;
    }
}

} // namespace

void DruneTCLIServiceClient::AddSysEnvTableRowTorBuffer(const std::string& in_key, const std::string& in_value,
                                                        DruneRowSetBuffer& io_buffer)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "AddSysEnvTableRowTorBuffer");
    const bool isOneText = m_settings->m_systemTableRequresRowParsing;
    cli::TRowSet& rows = io_buffer.m_fetchResultsResp.results;
    if (!m_isColumnarResult)
    {
        cli::TRow row;
        row.colVals.push_back(NewStringValue(isOneText ? in_key + "=" + in_value : in_key));
        if (!isOneText)
        {
            row.colVals.push_back(NewStringValue(in_value));
        }
        rows.rows.push_back(std::move(row));
        return;
    }
    if (rows.columns.empty())
    {
        rows.columns.push_back(NewStringColumn());
    }
    EnsureTwoNullsLengths(io_buffer);
    if (isOneText)
    {
        rows.columns[0].stringVal.values.push_back(in_key + "=" + in_value);
        return;
    }
    rows.columns[0].stringVal.values.push_back(in_key);
    if (1 == rows.columns.size())
    {
        rows.columns.push_back(NewStringColumn());
    }
    rows.columns[1].stringVal.values.push_back(in_value);
}

void DruneTCLIServiceClient::PrepareSysEnvResultBufferForDataRetrieval(DruneRowSetBuffer& io_buffer,
                                                                       DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "PrepareSysEnvResultBufferForDataRetrieval");
    cli::TRowSet& rows = io_buffer.m_fetchResultsResp.results;
    if (!m_isColumnarResult)
    {
        for (cli::TRow& row : rows.rows)
        {
            if (1 == row.colVals.size())
            {
                // No member set: the retrievers read a null value cell.
                row.colVals.push_back(cli::TColumnValue());
            }
        }
        return;
    }
    EnsureTwoNullsLengths(io_buffer);
    if (io_buffer.m_colPreparers.empty())
    {
        CreateColumnarResultColumnPreparers(io_buffer, dynamic_cast<DruneHS2AutoQueryExecutionContext&>(io_context));
    }
    for (size_t column = 0; column < 2; ++column)
    {
        if (rows.columns.size() == column)
        {
            rows.columns.push_back(cli::TColumn());
        }
        PadStringColumn(rows.columns[column], io_buffer.m_rowCount);
    }
}

void DruneTCLIServiceClient::ParseCurrentRow(DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ParseCurrentRow");
    if (!io_context.m_isSysEnvTableQuery || io_context.m_currentRowContext.IsNull())
    {
        return;
    }
    DruneResultSetCurrentRowContext& current = *io_context.m_currentRowContext;
    const size_t columnCount = current.m_columnSqlTypes.size();
    if (columnCount < 2 || nullptr == current.m_rowSetBuffer || current.m_currentRow < 0)
    {
        return;
    }
    const size_t row = static_cast<size_t>(current.m_currentRow);
    cli::TRowSet& rows = current.m_rowSetBuffer->m_fetchResultsResp.results;
    current.m_cellInfos.resize(columnCount);
    if (m_isColumnarResult)
    {
        if (rows.columns.size() < 2 || rows.columns[0].stringVal.values.size() <= row ||
            rows.columns[1].stringVal.values.size() <= row)
        {
            return;
        }
        if (DruneHS2NullChecker<DRUNE_HS2_COLUMNAR, DRUNE_C_STRING>::IsNull(current, 0))
        {
            return;
        }
        std::string& keyCell = rows.columns[0].stringVal.values[row];
        std::string& valueCell = rows.columns[1].stringVal.values[row];
        SplitKeyValueText(keyCell, current.m_cellInfos);
        const std::string key(current.m_cellInfos[0].first, current.m_cellInfos[0].second);
        if (!IsNullText(current.m_cellInfos[1]))
        {
            valueCell.assign(current.m_cellInfos[1].first, current.m_cellInfos[1].second);
            current.m_cellInfos[1] = DruneResultSetCurrentRowContext::CellInfo(valueCell.data(), valueCell.size());
        }
        keyCell = key;
        current.m_cellInfos[0] = DruneResultSetCurrentRowContext::CellInfo(keyCell.data(), keyCell.size());
        return;
    }
    if (rows.rows.size() <= row || rows.rows[row].colVals.size() < 2)
    {
        return;
    }
    cli::TColumnValue& keyCell = rows.rows[row].colVals[0];
    cli::TColumnValue& valueCell = rows.rows[row].colVals[1];
    SplitKeyValueText(keyCell.stringVal.value, current.m_cellInfos);
    const bool isKeyNull = IsNullText(current.m_cellInfos[0]);
    const std::string key(current.m_cellInfos[0].first, current.m_cellInfos[0].second);
    if (!IsNullText(current.m_cellInfos[1]))
    {
        valueCell.stringVal.__set_value(std::string(current.m_cellInfos[1].first, current.m_cellInfos[1].second));
        valueCell.__isset.stringVal = true;
        current.m_cellInfos[1] =
            DruneResultSetCurrentRowContext::CellInfo(valueCell.stringVal.value.data(), valueCell.stringVal.value.size());
    }
    if (isKeyNull)
    {
        keyCell.stringVal.__isset.value = false;
        return;
    }
    keyCell.stringVal.__set_value(key);
    keyCell.__isset.stringVal = true;
    current.m_cellInfos[0] =
        DruneResultSetCurrentRowContext::CellInfo(keyCell.stringVal.value.data(), keyCell.stringVal.value.size());
}

} // namespace Drune
} // namespace Tavro
