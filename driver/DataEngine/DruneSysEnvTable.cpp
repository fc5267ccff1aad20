/*
 * Presents the output of the server's "set" command as a table and follows it with two rows made
 * by the driver, the server version and the distribution vendor. The constructor prepares the read
 * through MakeReadContext, which fills the driver rows' buffer, settles the columns and executes
 * the statement. MoveToNextRow then takes the server's rows from the base class and, at their end
 * or on an error, points the row context at the driver buffer. The columns are the cache's own, or
 * a widened copy owned by this table when the value column is too short for the values expected.
 */
#include "driver/DataEngine/DruneSysEnvTable.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneStatement.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/trace.h"

#include <algorithm>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOSysEnvTable";
const char SET_COMMAND[] = "set";
const char SET_VERBOSE_COMMAND[] = "set -v";
const int64_t DRIVER_ROW_COUNT = 2;
// Zero-based, so this is the second column; GetSelectColumns widens this one alone.
const uint16_t VALUE_COLUMN = 1;

// The connection's DBMS version in the application's encoding.
std::string DbmsVersionOf(DruneStatement& in_statement)
{
    // A null string value becomes an empty version, which counts as length 0 in the constructor
    // and gives the driver row an empty value.
    const Support::tavro_wstring* version =
        in_statement.GetDruneConnection().GetProperty(DSI::DSI_CONN_DBMS_VER)->GetWStringValue();
    return nullptr == version ? std::string()
                              : version->GetAsAnsiString(Support::tavro_wstring::s_appCharEncoding.load());
}

} // namespace

// The base gets false for in_isOpen, so it leaves no context pending and this class makes its own.
// The value length is the largest of four numbers and has to be set before MakeReadContext, which
// reaches GetSelectColumns. With a longest value of 300 in the settings, a version of 12
// characters and a vendor of 8, it is 300 unless the fixed minimum is larger.
DruneSysEnvTable::DruneSysEnvTable(DruneStatement& in_statement, DruneSettings& in_settings,
                                   DruneMetadataCache& in_metadataCache, const std::string& in_catalog,
                                   const std::string& in_currentCatalog, const std::string& in_schema,
                                   const std::string& in_table)
    : DruneTable(in_statement, in_settings, in_metadataCache, in_catalog, in_currentCatalog, in_schema, in_table,
                 false),
      m_cachedColumns(nullptr),
      m_valueColumnLength(std::max({VALUE_COLUMN_MIN_LENGTH, in_settings.m_sysEnvLongestValueLength,
                                    static_cast<uint64_t>(DbmsVersionOf(in_statement).size()),
                                    static_cast<uint64_t>(in_settings.m_distributionVendor.size())})),
      m_isReadingDriverRows(false)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOSysEnvTable");
    MakeReadContext();
    m_isRowParsingRequired = m_settings.m_systemTableRequresRowParsing;
}

void DruneSysEnvTable::MakeReadContext()
{
    m_ownedQueryExecutionContext.Attach(m_client->CreateQueryExecutionContext(
        GetTableDataRetrievalStatment(), WILL_NOT_CANCEL, false, nullptr, &m_resultSetSchema, nullptr));
    m_queryExecutionContext = m_ownedQueryExecutionContext.Get();
    // No result metadata after execution; the client splits the rows.
    m_queryExecutionContext->m_isSysEnvTableQuery = true;
    // The driver rows' buffer is prepared for the context that reads them.
    m_driverRowBuffer.Attach(DruneRowSetBuffer::CreateRowSetBuffer(m_log, &m_settings, true));
    AddDriverRows();
    GetSelectColumns();
    // Comes after GetSelectColumns, so that the schema record handed to the context above already
    // holds its columns when the statement runs.
    m_client->Execute(*m_ownedQueryExecutionContext);
    m_client->PrepareSysEnvResultBufferForDataRetrieval(*m_driverRowBuffer, *m_queryExecutionContext);
    // A repeated read begins with the server's rows again, even when the last one ended among the
    // driver's.
    m_isReadingDriverRows = false;
}

DruneSysEnvTable::~DruneSysEnvTable()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOSysEnvTable");
    // The base and the execution context outlive the copy.
    if (!m_ownedColumns.IsNull())
    {
        // The schema record belongs to the base, so its pointers go back to the cache's columns
        // before the copy is freed. m_columns is put back only while it still points at the copy.
        if (m_resultSetSchema.m_columns == m_ownedColumns.Get())
        {
            m_resultSetSchema.m_columns = m_cachedColumns;
        }
        m_resultSetSchema.m_preparedColumns = m_cachedColumns;
    }
}

const std::string& DruneSysEnvTable::GetTableDataRetrievalStatment()
{
    LogEntrance("GetTableDataRetrievalStatment");
    if (m_retrievalStatement.empty())
    {
        // Chosen once and kept: a setting changed later does not alter the text that a repeated
        // read sends.
        m_retrievalStatement = m_settings.m_useSetCommandForSystemTable ? SET_COMMAND : SET_VERBOSE_COMMAND;
    }
    return m_retrievalStatement;
}

DSI::IColumns* DruneSysEnvTable::GetSelectColumns()
{
    if (!m_ownedColumns.IsNull())
    {
        return m_ownedColumns.Get();
    }
    DSI::IColumns* cached = DruneTable::GetSelectColumns();
    // Nothing to widen when there is no second column or it is already long enough. If 300 is
    // needed, a column of 400 is served from the cache as it is, while one of 255 leads to the
    // copy below.
    if (cached->GetColumnCount() <= VALUE_COLUMN ||
        cached->GetColumn(VALUE_COLUMN)->GetColumnSize() >= m_valueColumnLength)
    {
        return cached;
    }
    // A copy: the cache's columns serve other statements.
    m_cachedColumns = cached;
    m_ownedColumns.Attach(new DSI::DSIResultSetColumns(true));
    for (uint16_t column = 0; column < cached->GetColumnCount(); ++column)
    {
        Support::AutoPtr<DSI::DSIResultSetColumn> copy = DSI::RowProperties::CopyIColumn(cached->GetColumn(column));
        if (VALUE_COLUMN == column)
        {
            // The length is held in three places, and all of them get the same value so that they
            // agree on the column's size.
            copy->GetMetadata()->SetLengthOrIntervalPrecision(m_valueColumnLength);
            copy->GetMetadata()->SetOctetLength(m_valueColumnLength);
            copy->GetColumnMetadata()->m_charOrBinaryLength = static_cast<uint32_t>(m_valueColumnLength);
        }
        m_ownedColumns->AddColumn(Support::AutoPtr<DSI::IColumn>(copy.Detach()));
    }
    // m_columns moves to the copy only if it was the cache's set; m_preparedColumns moves in
    // either case, and the destructor undoes both.
    if (m_resultSetSchema.m_columns == cached)
    {
        m_resultSetSchema.m_columns = m_ownedColumns.Get();
    }
    m_resultSetSchema.m_preparedColumns = m_ownedColumns.Get();
    return m_ownedColumns.Get();
}

void DruneSysEnvTable::AddDriverRows()
{
    m_client->AddSysEnvTableRowTorBuffer(ENV_KEY_SERVER_VERSION, DbmsVersionOf(m_statement), *m_driverRowBuffer);
    m_client->AddSysEnvTableRowTorBuffer(ENV_KEY_DISTRIBUTION_VENDOR, m_settings.m_distributionVendor,
                                         *m_driverRowBuffer);
    // MoveToNextDriverRow stops at this count, so a further row added above needs DRIVER_ROW_COUNT
    // raised with it.
    m_driverRowBuffer->m_rowCount = DRIVER_ROW_COUNT;
}

bool DruneSysEnvTable::MoveToNextRow()
{
    // Stands before the flag is tested, because MakeReadContext clears that flag for a new read.
    // It is also outside the try block, so a failure to start again reaches the caller.
    StartReadAgainIfAsked();
    if (!m_isReadingDriverRows)
    {
        // m_currentRow already counts the row being moved to: rows up to the
        // limit are read, so limit + 1 of them.
        if ((DRUNE_SHARK_SERVER == m_settings.m_serverType) &&
            (static_cast<int64_t>(m_settings.m_sysTblRowLimit) < m_currentRow))
        {
            // Ends the read at once, without going on to the driver rows.
            return false;
        }
        try
        {
            if (DruneTable::MoveToNextRow())
            {
                return true;
            }
        }
        catch (Support::ErrorException& e)
        {
            // The server's rows only refine what is known of the server.
            const std::string text = DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8();
            TAVRO_TRACE(2, "Reading the server rows of the system table failed: %s", text.c_str());
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "MoveToNextRow",
                              "Reading the server rows of the system table failed: %s", text.c_str());
        }
        catch (...)
        {
            TAVRO_TRACE(2, "Reading the server rows of the system table failed.");
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "MoveToNextRow",
                              "Reading the server rows of the system table failed.");
        }
        // Reached when the server's rows have run out and after either catch, so a failed read
        // still ends with the driver rows.
        SwitchToDriverRows();
    }
    return MoveToNextDriverRow();
}

void DruneSysEnvTable::SwitchToDriverRows()
{
    // No row context may exist yet, for instance when the read failed before its first row.
    if (m_queryExecutionContext->m_currentRowContext.IsNull())
    {
        m_queryExecutionContext->m_currentRowContext.Attach(new DruneResultSetCurrentRowContext());
    }
    DruneResultSetCurrentRowContext& row = *m_queryExecutionContext->m_currentRowContext;
    row.m_rowSetBuffer = m_driverRowBuffer.Get();
    // One before the first row, since MoveToNextDriverRow increments before it reads.
    row.m_currentRow = -1;
    m_isReadingDriverRows = true;
}

bool DruneSysEnvTable::MoveToNextDriverRow()
{
    DruneResultSetCurrentRowContext& row = *m_queryExecutionContext->m_currentRowContext;
    // Keeps further calls after the end from moving the index on. With two rows it goes from -1 to
    // 0 and 1, both true, then to 2, which is false; later calls stop here and leave it at 2.
    if (row.m_currentRow >= m_driverRowBuffer->m_rowCount)
    {
        return false;
    }
    if (++row.m_currentRow >= m_driverRowBuffer->m_rowCount)
    {
        return false;
    }
    if (m_isRowParsingRequired)
    {
        // Parses from the driver buffer, which SwitchToDriverRows made the context's current one.
        m_client->ParseCurrentRow(*m_queryExecutionContext);
    }
    return true;
}

} // namespace Drune
} // namespace Tavro
