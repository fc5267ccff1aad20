// What the client learns of the server by running queries: the version of a
// Livy server and the value of a server-side property, and the reader of
// whole text columns that the internal queries and catalog calls share.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/trace.h"

#include <algorithm>
#include <memory>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceClient";

// Appends the entries of the current sub-page. An Arrow page is one sub-page
// per record batch, and its value lists keep the entries of longer earlier
// batches past the current one's end, so the whole list is not the page.
template <typename T, typename Append>
void AppendSubPage(const DruneRowSetBuffer& in_buffer, const std::vector<T>& in_values, Append in_append)
{
    // The indexes are signed and are clamped to 0 before the cast, since a negative one would turn
    // into a huge size_t. With start 0, end 3 and 5 values, the first 3 are appended; with only 2
    // values, the loop stops at 2.
    const size_t begin = static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageStartRowIdx));
    const size_t end =
        std::min(in_values.size(), static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageEndRowIdx)));
    for (size_t r = begin; r < end; ++r)
    {
        in_append(in_values[r]);
    }
}

} // namespace

std::string DruneTCLIServiceClient::GetServerSideProperty(const std::string& in_name)
{
    // Returns the first cell of the result as the server sent it, or an empty string when there
    // are no rows. Errors reach the caller.
    return FirstCellOfQuery("SET " + in_name, false);
}

std::string DruneTCLIServiceClient::GetServerVersionViaVersionQuery()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerVersionViaVersionQuery");
    return FirstCellOfQuery("select version()", true);
}

std::string DruneTCLIServiceClient::FirstCellOfQuery(const std::string& in_query, bool in_isVersionQuery)
{
    // The owner frees the context on each way out, including the rethrow and the early return of
    // the default version.
    Support::AutoPtr<DruneQueryExecutionContext> owned(
        CreateQueryExecutionContext(in_query, WILL_NOT_CANCEL, false, nullptr, nullptr, nullptr));
    DruneHS2AutoQueryExecutionContext& context = dynamic_cast<DruneHS2AutoQueryExecutionContext&>(*owned);
    try
    {
        Execute(context);
    }
    catch (Support::ErrorException& e)
    {
        // Only the version query has a fallback value. The try covers Execute alone, so an error
        // while fetching below reaches the caller for both kinds of query.
        if (!in_isVersionQuery)
        {
            throw;
        }
        const std::string detail = DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8();
        TAVRO_TRACE(2, "Server version query failed, the driver will proceed with the server version as %s. Error "
                       "detail: %s",
                    SPARK_LIVY_DEFAULT_SPARK_VER, detail.c_str());
        if (m_log->GetLogLevel() >= Support::LOG_WARNING)
        {
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerVersionViaVersionQuery",
                              "Server version query failed, the driver will proceed with the server version as %s. "
                              "Error detail: %s",
                              SPARK_LIVY_DEFAULT_SPARK_VER, detail.c_str());
        }
        return SPARK_LIVY_DEFAULT_SPARK_VER;
    }
    // Points into the context's reply and stays null when the execution left no metadata there.
    // The context must outlive the fetch that reads through it.
    const std::vector<cli::TColumnDesc>* schema =
        context.m_resultSetMetadataResp.IsNull() ? nullptr : &context.m_resultSetMetadataResp->schema.columns;
    std::vector<std::string> values;
    // The limit is the size of one page, not of the result: the column is read to its end,
    // although only its first value is returned.
    FetchEntireStringColumn(context.m_operationHandle, 0, static_cast<unsigned>(m_settings->m_rowsFetchedPerBlock),
                            values, schema, &context, nullptr);
    return values.empty() ? std::string() : values.front();
}

void DruneTCLIServiceClient::FetchEntireStringColumn(const DruneAutoCloseTOperationHandle& in_operation,
                                                     unsigned in_column, unsigned in_maxRows,
                                                     std::vector<std::string>& io_output,
                                                     const std::vector<cli::TColumnDesc>* in_schema,
                                                     DruneHS2AutoQueryExecutionContext* in_context,
                                                     cli::TSparkDirectResults* in_directResults)
{
    // Values are appended to io_output; what it already holds stays in front.
    std::vector<std::vector<std::string>*> outputs = {&io_output};
    FetchEntireStringColumns(in_operation, {in_column}, in_maxRows, outputs, in_schema, in_context,
                             in_directResults);
}

void DruneTCLIServiceClient::FetchEntireStringColumns(const DruneAutoCloseTOperationHandle& in_operation,
                                                      const std::vector<unsigned>& in_columns, unsigned in_maxRows,
                                                      std::vector<std::vector<std::string>*>& io_outputs,
                                                      const std::vector<cli::TColumnDesc>* in_schema,
                                                      DruneHS2AutoQueryExecutionContext* in_context,
                                                      cli::TSparkDirectResults* in_directResults)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchEntireStringColumns");
    cli::TFetchResultsReq request;
    InitializeFetchResultsReq(request, in_operation.Get());
    // in_columns and io_outputs run in parallel: for columns {2, 0}, column 2 goes to the first
    // output and column 0 to the second. Each column therefore needs an output at the same index.
    request.maxRows = in_maxRows;
    std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(m_log, m_settings, true));
    buffer->SetHS2ResultSetColsMetadata(in_schema);
    FetchNRowsInternal(*buffer, request, true, in_context, in_directResults, true);
    if (!buffer->m_hasRows)
    {
        return;
    }
    // A fetched page can begin with an empty sub-page, so the buffer is placed on the first one
    // with rows before anything is read.
    buffer->MoveToNextNonEmptySubPage();
    while (buffer->m_hasRows)
    {
        const cli::TRowSet& rows = buffer->m_fetchResultsResp.results;
        for (size_t i = 0; i < in_columns.size(); ++i)
        {
            std::vector<std::string>& output = *io_outputs[i];
            const unsigned column = in_columns[i];
            // Reserves room only; the number of values really added is decided by the sub-page
            // bounds.
            output.reserve(output.size() + static_cast<size_t>(buffer->m_rowCount));
            if (m_isColumnarResult)
            {
                // A column that is not text adds nothing.
                if (column < rows.columns.size())
                {
                    AppendSubPage(*buffer, rows.columns[column].stringVal.values,
                                  [&output](const std::string& in_value) { output.push_back(in_value); });
                }
                continue;
            }
            AppendSubPage(*buffer, rows.rows, [&output, column](const cli::TRow& in_row) {
                // A row too short for the column adds an empty string, so the output keeps one
                // entry per row. The columnar branch differs: a column beyond the page's columns
                // adds nothing at all.
                output.push_back(column < in_row.colVals.size() ? in_row.colVals[column].stringVal.value
                                                                : std::string());
            });
        }
        // The remaining sub-pages of the page are used up before the next page is fetched, since
        // the fetch refills the same buffer. The loop ends when a fetch leaves m_hasRows false.
        if (!buffer->MoveToNextNonEmptySubPage())
        {
            FetchNRowsInternal(*buffer, request, true, in_context, in_directResults, true);
            buffer->MoveToNextNonEmptySubPage();
        }
    }
}

} // namespace Drune
} // namespace Tavro
