// Column metadata of the HiveServer2 client through the GetColumns call:
// the request with its recovery, and each row of the result made into a
// result-set column with its remark.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneCatalogRequests.h"
#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/NumberCast.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceClient";

// A GetColumns result can be large: whatever RowsFetchedPerBlock says.
const int32_t GET_COLUMNS_PAGE_ROWS = 50000;

// The positions read of a GetColumns result.
enum GetColumnsColumn
{
    // The values index the page directly, in both layouts, so they are zero-based. Positions 4, 7,
    // 9 and 10 are left out because nothing here reads them.
    COLUMN_CATALOG = 0,
    COLUMN_SCHEMA = 1,
    COLUMN_TABLE = 2,
    COLUMN_NAME = 3,
    COLUMN_TYPE_NAME = 5,
    COLUMN_SIZE = 6,
    COLUMN_DECIMAL_DIGITS = 8,
    COLUMN_REMARKS = 11,
    // One more than the highest position read, 11. A row with fewer cells cannot serve every read,
    // so reading a later position means raising this value too.
    GET_COLUMNS_READ_COUNT = 12
};

// One row of a GetColumns page, in either layout. A null text reads as
// empty, a null number as 0.
class GetColumnsRow
{
public:
    // Keeps a reference to the page, not a copy. The object must not be used once the buffer has
    // fetched another page, which is why FetchTableSchemaResult builds a new one for each
    // sub-page.
    GetColumnsRow(const cli::TRowSet& in_rows, bool in_isColumnar) : m_rows(in_rows), m_isColumnar(in_isColumnar) {}

    // The reference returned points into the page, or at the shared empty string, and ends with
    // the page. A caller that needs the text longer has to copy it. The null mask is not
    // consulted: what stands in the value list is returned.
    const std::string& Text(size_t in_row, GetColumnsColumn in_column) const
    {
        // Static because a reference to it is returned; a local string would be gone by the time
        // the caller read it.
        static const std::string empty;
        if (m_isColumnar)
        {
            const std::vector<std::string>& values = m_rows.columns[in_column].stringVal.values;
            return in_row < values.size() ? values[in_row] : empty;
        }
        // There is no bounds check in this layout. Range must have limited the rows first, as it
        // admits only rows with at least GET_COLUMNS_READ_COUNT cells.
        return m_rows.rows[in_row].colVals[in_column].stringVal.value;
    }

    // Follows the same layout rules as Text, for the 32-bit integer columns. A column of another
    // type keeps its values in another member and would not be found here.
    int32_t Number(size_t in_row, GetColumnsColumn in_column) const
    {
        if (m_isColumnar)
        {
            const std::vector<int32_t>& values = m_rows.columns[in_column].i32Val.values;
            return in_row < values.size() ? values[in_row] : 0;
        }
        return m_rows.rows[in_row].colVals[in_column].i32Val.value;
    }

    // The rows the sub-page holds that carry every column read.
    std::pair<size_t, size_t> Range(const DruneRowSetBuffer& in_buffer) const
    {
        // Clamped before the cast: a start of -1 turned straight into size_t would become a huge
        // index instead of 0.
        const size_t begin = static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageStartRowIdx));
        size_t end = static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageEndRowIdx));
        if (m_isColumnar)
        {
            end = m_rows.columns.size() < GET_COLUMNS_READ_COUNT ? begin : end;
            CheckColumnLengths(end);
        }
        else
        {
            end = std::min(end, m_rows.rows.size());
            for (size_t row = begin; row < end; ++row)
            {
                if (m_rows.rows[row].colVals.size() < GET_COLUMNS_READ_COUNT)
                {
                    // The first short row ends the range, so it and the rows after it are left
                    // out. With rows 0 to 99 and too few cells in row 40, the result is {0, 40}.
                    // Lowering the bound also ends the loop.
                    end = row;
                }
            }
        }
        // Keeps the pair ordered. If the start is 10 and the page has only 5 rows, the result is
        // the empty range {10, 10}, over which the caller's loop does not run.
        return {begin, std::max(begin, end)};
    }

private:
    // Each column read holds a value for every row of the page: a shorter
    // one is a malformed reply, refused as a fetched page's is, never read
    // as empty names and zero sizes.
    void CheckColumnLengths(size_t in_rows) const
    {
        // These lists must name each column that FetchTableSchemaResult reads through Text or
        // Number. One missing here would have its short value list read as empty text or 0.
        const GetColumnsColumn texts[] = {COLUMN_CATALOG, COLUMN_SCHEMA, COLUMN_TABLE,
                                          COLUMN_NAME,    COLUMN_TYPE_NAME, COLUMN_REMARKS};
        for (const GetColumnsColumn column : texts)
        {
            CheckLength(column, m_rows.columns[column].stringVal.values.size(), in_rows);
        }
        for (const GetColumnsColumn column : {COLUMN_SIZE, COLUMN_DECIMAL_DIGITS})
        {
            CheckLength(column, m_rows.columns[column].i32Val.values.size(), in_rows);
        }
    }

    static void CheckLength(GetColumnsColumn in_column, size_t in_values, size_t in_rows)
    {
        // Only too few values are refused; extra ones are never reached, because the row range
        // bounds the reads.
        if (in_values < in_rows)
        {
            // The message counts columns from one. COLUMN_SIZE with 3 values for 5 rows is
            // reported as column 7, 3 values, 5 rows.
            TAVROTHROW(Support::ErrorException(
                Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR, Support::tavro_wstring(L"DruneRowSetColumnTooShort"),
                {Support::tavro_wstring(std::to_string(in_column + 1)), Support::tavro_wstring(std::to_string(in_values)),
                 Support::tavro_wstring(std::to_string(in_rows))}));
        }
    }

    const cli::TRowSet& m_rows;
    const bool m_isColumnar;
};

// The names of the table a row describes, converted when the table changes
// rather than for every row: a reply lists a table's columns one after the
// other.
class RowTableNames
{
public:
    explicit RowTableNames(DruneColumnRemarkMap* io_remarks) : m_remarks(io_remarks) {}

    // Must run for a row before Names or Remarks is used for it. Rows of one table that are not
    // adjacent still get the right names, at the cost of converting them again.
    void Update(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table)
    {
        // The test of m_names matters on the first call. The stored texts start out empty, so a
        // first row with three empty names would otherwise count as unchanged and leave Names with
        // nothing to return.
        if (m_names && (in_catalog == m_catalog) && (in_schema == m_schema) && (in_table == m_table))
        {
            return;
        }
        m_catalog = in_catalog;
        m_schema = in_schema;
        m_table = in_table;
        // Replaces the previous object in place, so a reference obtained earlier from Names must
        // not be kept across a table change.
        m_names.emplace(in_catalog, in_schema, in_table);
        m_tableRemarks = DruneUtils::TableColumnRemarks(in_catalog, in_schema, in_table, m_remarks);
    }

    // Dereferences the optional unchecked, so it is valid only after the first Update.
    const DruneColumnNames& Names() const { return *m_names; }
    // Null when no remarks are asked for.
    DruneColumnRemarks* Remarks() const { return m_tableRemarks; }

private:
    DruneColumnRemarkMap* const m_remarks;
    std::string m_catalog;
    std::string m_schema;
    std::string m_table;
    std::optional<DruneColumnNames> m_names;
    DruneColumnRemarks* m_tableRemarks = nullptr;
};

} // namespace

// Returns true when out_columns was filled through the GetColumns call. False means that nothing
// was requested or added, and that the caller has to describe the table by a query.
bool DruneTCLIServiceClient::GetColumns(DSI::DSIResultSetColumns& out_columns, const Support::tavro_wstring& in_catalog,
                                        const Support::tavro_wstring& in_schema, const Support::tavro_wstring& in_table,
                                        const Support::tavro_wstring& in_columnFilter, DruneColumnRemarkMap* io_remarks)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetColumns");
    // A named object, so that it lasts until the method returns; an unnamed temporary would end on
    // this same line, before the request is made.
    const CatalogBound bound(*this);
    // DESC describes the columns from Hive 0.13 on, when the settings ask
    // for queries.
    if (m_settings->m_isGetColumnsWithQuery &&
        (0 != m_settings->m_hiveMajorVersion || m_settings->m_hiveMinorVersion > 12))
    {
        // Any major version other than 0 passes whatever its minor number. So 0.12 stays with the
        // API call, while 0.13 and 1.0 both end here.
        return false;
    }
    GetTableSchemaWithGetColumnsAPICall(in_catalog, in_schema, in_table, in_columnFilter, out_columns, io_remarks);
    return true;
}

void DruneTCLIServiceClient::GetTableSchemaWithGetColumnsAPICall(const Support::tavro_wstring& in_catalog,
                                                                 const Support::tavro_wstring& in_schema,
                                                                 const Support::tavro_wstring& in_table,
                                                                 const Support::tavro_wstring& in_column,
                                                                 DSI::DSIResultSetColumns& out_columns,
                                                                 DruneColumnRemarkMap* io_remarks)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTableSchemaWithGetColumnsAPICall");
    cli::TGetColumnsReq request;
    // A null catalog becomes empty text here. That text also reaches FetchTableSchemaResult, which
    // names the tables by it when the server has no catalogs.
    const std::string catalog = in_catalog.IsNull() ? std::string() : in_catalog.GetAsUTF8();
    if (m_settings->m_isServerSupportsCatalogs)
    {
        ThrowIfSyntheticCatalogUsedWithApiCall(catalog, "GetColumns");
        if (!in_catalog.IsNull())
        {
            // Set only for a catalog that was given. An unset optional field is left out of the
            // message, which is not the same as sending an empty name. Schema and table below
            // follow the same rule.
            request.__set_catalogName(catalog);
        }
    }
    // Protocol fields, sent as given: the caller made them patterns.
    if (!in_schema.IsNull())
    {
        request.__set_schemaName(in_schema.GetAsUTF8());
    }
    if (!in_table.IsNull())
    {
        request.__set_tableName(in_table.GetAsUTF8());
    }
    // An empty column filter (DRUNE_NULL_COL_FILTER, under identifiers)
    // restricts nothing: sent as an empty pattern, the server would match
    // only columns without a name.
    if (!in_column.IsNull() && !in_column.IsEmpty())
    {
        request.__set_columnName(in_column.GetAsUTF8());
    }
    CatalogRequests::Initialize(request, Session(), *m_settings, *m_log,
                                "GetTableSchemaWithGetColumnsAPICall");
    cli::TGetColumnsResp reply;
    try
    {
        CallWithinQueryTimeout(nullptr, true, "GetColumns", [&] { GetBackendCxn().GetColumns(reply, request); });
    }
    catch (TTransportException& e)
    {
        ReconnectAfterLostTransport(e, "GetTableSchemaWithGetColumnsAPICall");
        // The handle in the request belongs to the session of the lost connection, so the resend
        // must carry the current one.
        request.sessionHandle = Session();
        // The failed call may have filled part of the reply, and reading a new one does not clear
        // optional fields that it lacks.
        reply = cli::TGetColumnsResp();
        try
        {
            CallWithinQueryTimeout(nullptr, true, "GetColumns", [&] { GetBackendCxn().GetColumns(reply, request); });
        }
        catch (const TTransportException& again)
        {
            // The request is resent once after a lost transport. A second loss is reported as a
            // link failure instead of starting another round.
            ClientErrors::Throw(Support::DIAG_COMM_LINK_FAILURE, "DruneConnFailedWithError", again.what());
        }
    }
    if (DruneTCLIServiceUtils::IsInvalidSessionHandleError(reply.status, *m_settings))
    {
        // The request goes out again without any other assignment of its session handle, so the
        // resend relies on what this call leaves in it.
        ReopenSession(request.sessionHandle);
        reply = cli::TGetColumnsResp();
        CallWithinQueryTimeout(nullptr, true, "GetColumns", [&] { GetBackendCxn().GetColumns(reply, request); });
    }
    DruneTCLIServiceUtils::ThrowOnNotSuccess(reply.status, "GetColumns", *m_log, *m_settings);
    // Created only after the status has been accepted, and kept until the method returns, because
    // the rows are still being fetched through this handle in FetchTableSchemaResult.
    DruneAutoCloseTOperationHandle operation(reply.operationHandle, true, &m_backendCxn, *m_log);
    NoteCatalogOperation(reply.operationHandle);
    if (reply.__isset.directResults)
    {
        CheckCloseOpDirectResult(reply.directResults, operation);
    }
    FetchTableSchemaResult(catalog, reply, out_columns, io_remarks);
}

// Walks the result page by page and, within a page, by sub-page, adding one column to out_columns
// per row in the order received.
void DruneTCLIServiceClient::FetchTableSchemaResult(const std::string& in_catalog, cli::TGetColumnsResp& io_reply,
                                                    DSI::DSIResultSetColumns& out_columns,
                                                    DruneColumnRemarkMap* io_remarks)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchTableSchemaResult");
    // Points into io_reply, which must therefore outlive the loop. Both the metadata lookup and
    // the fetches are given it.
    cli::TSparkDirectResults* direct = io_reply.__isset.directResults ? &io_reply.directResults : nullptr;
    std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(m_log, m_settings, true));
    buffer->SetHS2ResultSetColsMetadata(
        &RetrieveAndCacheResultSetMetadata(io_reply.operationHandle, DRUNE_SCHEMA_SLOT_GET_COLUMNS, direct));
    cli::TFetchResultsReq request;
    InitializeFetchResultsReq(request, io_reply.operationHandle);
    // Set after InitializeFetchResultsReq, so that the page size of this call is the one that
    // stands.
    request.maxRows = GET_COLUMNS_PAGE_ROWS;
    FetchFromServer(*buffer, request, true, nullptr, direct);
    if (buffer->m_hasRows)
    {
        buffer->MoveToNextNonEmptySubPage();
    }
    RowTableNames names(io_remarks);
    while (buffer->m_hasRows)
    {
        const GetColumnsRow rows(buffer->m_fetchResultsResp.results, m_isColumnarResult);
        const std::pair<size_t, size_t> range = rows.Range(*buffer);
        for (size_t row = range.first; row < range.second; ++row)
        {
            const std::string& rowSchema = rows.Text(row, COLUMN_SCHEMA);
            // A copy, since one of the two choices is a temporary. The catalog below can stay a
            // reference because both of its choices are existing strings.
            const std::string schema = rowSchema.empty() ? std::string(DRUNE_TEMP_SCHEMA) : rowSchema;
            const std::string& catalog =
                m_settings->m_isServerSupportsCatalogs ? rows.Text(row, COLUMN_CATALOG) : in_catalog;
            const std::string& column = rows.Text(row, COLUMN_NAME);
            const std::string& typeName = rows.Text(row, COLUMN_TYPE_NAME);
            // Has to come before the remark and the column are made, as both take the current
            // table from here.
            names.Update(catalog, schema, rows.Text(row, COLUMN_TABLE));
            DruneUtils::AddColumnRemark(column, rows.Text(row, COLUMN_REMARKS), names.Remarks());
            const Support::tavro_wstring columnName(column);
            DruneHiveResultSetUtilities::ColumnPtr created;
            // The comparison is exact and case-sensitive. A name such as "varchar" or
            // "DECIMAL(10,2)" matches none of the special cases and goes to CreateSelectColumn.
            if ("VARCHAR" == typeName)
            {
                created = DruneHiveResultSetUtilities::CreateResultSetVarcharColumn(
                    names.Names(), columnName, *m_settings, rows.Number(row, COLUMN_SIZE));
            }
            else if ("CHAR" == typeName)
            {
                created = DruneHiveResultSetUtilities::CreateResultSetCharColumn(names.Names(), columnName,
                                                                                 *m_settings,
                                                                                 rows.Number(row, COLUMN_SIZE));
            }
            else if ("DECIMAL" == typeName && 4 <= m_settings->m_hiveVersionClass)
            {
                // The reply's size serves as precision and its digits as scale. Both arrive as
                // 32-bit numbers, while int16_t ends at 32767, hence the checked casts.
                created = DruneHiveResultSetUtilities::CreateResultSetDecimalColumn(
                    names.Names(), columnName, *m_settings,
                    Support::tavro_number_cast_throw<int16_t>(rows.Number(row, COLUMN_SIZE), __func__, __FILE__,
                                                              __LINE__),
                    Support::tavro_number_cast_throw<int16_t>(rows.Number(row, COLUMN_DECIMAL_DIGITS), __func__,
                                                              __FILE__, __LINE__));
            }
            else
            {
                // Also takes DECIMAL when the version class is below 4; the size and digits of the
                // row are then not passed on.
                created = DruneHiveResultSetUtilities::CreateSelectColumn(names.Names(), columnName, typeName,
                                                                          *m_log, *m_settings);
            }
            // Detach gives up the first pointer's ownership as the new one takes it, so the column
            // has a single owner throughout.
            out_columns.AddColumn(Support::AutoPtr<DSI::IColumn>(created.Detach()));
        }
        if (!buffer->MoveToNextNonEmptySubPage())
        {
            // Reached when the current page has no further sub-page. The fetch replaces the page,
            // so nothing read through rows may be used after it, and the loop ends once the buffer
            // reports no rows.
            FetchFromServer(*buffer, request, true, nullptr, direct);
            buffer->MoveToNextNonEmptySubPage();
        }
    }
}

} // namespace Drune
} // namespace Tavro
