#include "ODBC/Cursor.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/Connection.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/FixedWidthCellConverter.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/trace.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Cursor";

DSI::IResult* CheckedResult(DSI::IResult* in_result, DiagManager* in_diagMgr)
{
    TAVRO_ASSERT(nullptr != in_result && nullptr != in_diagMgr);
    return in_result;
}

uint16_t CountResultColumns(DSI::IResult& in_result, Support::ILogger* in_log)
{
    DSI::IColumns* columns = in_result.GetSelectColumns();
    const uint16_t count = (nullptr == columns) ? 0 : columns->GetColumnCount();
    if ((0 == count) && (nullptr != in_log))
    {
        in_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, "Cursor",
                        "Treating the result set as a row count because no columns have been returned.");
    }
    return count;
}

} // namespace

// Caches --------------------------------------------------------------------------------------

Cursor::RecordCache::RecordCache()
    : m_record(nullptr), m_cData(nullptr), m_recordVersion(0), m_changed(false), m_getDataAllowed(false)
{
}

Cursor::RecordCache::~RecordCache() = default;

void Cursor::RecordCache::Clear()
{
    m_record = nullptr;
    m_cData = nullptr;
    m_recordVersion = 0;
    m_changed = false;
    m_multipartConverter.Attach(nullptr);
    m_fixedConverter.Attach(nullptr);
}

Cursor::GetDataCache::GetDataCache() : m_lastCType(0), m_descRecord(nullptr), m_recordVersion(0) {}

Cursor::GetDataCache::~GetDataCache() = default;

// Cursor -------------------------------------------------------------------------------------------

Cursor::Cursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr, bool in_useBookmarks,
               bool in_restrictGetData)
    : m_statement(in_statement),
      m_result(CheckedResult(in_result, in_diagMgr)),
      m_diagMgr(in_diagMgr),
      m_columnCount(CountResultColumns(*in_result, in_statement.GetLog())),
      m_highestBoundRecord(0),
      m_recordCache(static_cast<size_t>(m_columnCount) + 1),
      m_columns(m_columnCount),
      m_location(BEFORE_RESULT_SET),
      m_useBookmarks(in_useBookmarks),
      m_restrictGetData(in_restrictGetData),
      m_typeConversionInfo(in_statement.GetParentConnection()->GetDSIConnection()->GetTypeConversionInfo()),
      m_connection(in_statement.GetParentConnection()->GetDSIConnection()),
      m_cDataPool(m_connection->GetSqlCDataPool()),
      m_lastArdId{},
      m_checkedBindingVersion(0),
      m_bindingsChecked(false),
      m_convertersStale(false),
      m_convertersFloatingPointFree(false),
      m_lastFetchFloatingPointFree(false),
      m_lastGetDataColumn(0),
      m_lastGetDataSucceeded(true),
      m_getDataInProgress(false),
      m_getDataAllowedKnown(false)
{
    DSI::IColumns* columns = m_result->GetSelectColumns();
    for (uint16_t i = 0; i < m_columnCount; ++i)
    {
        Support::SqlTypeMetadata* metadata = columns->GetColumn(i)->GetMetadata();
        m_columns[i].m_type = ColumnTypeInfo{metadata, metadata->GetSqlType(), metadata->IsCharacterOrBinaryType()};
    }
}

Cursor::~Cursor()
{
    try
    {
        m_result->CloseCursor();
    }
    catch (ErrorException& e)
    {
        try
        {
            if (e.HasCustomState())
            {
                m_diagMgr->PostWarning(e, e.GetCustomState());
            }
            else
            {
                m_diagMgr->PostWarning(e, e.GetStateKey());
            }
        }
        catch (...)
        {
            TAVRO_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "~Cursor",
                                                     __FILE__, __LINE__);
        try
        {
            m_diagMgr->PostError(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"GenErr"), -1, -1);
        }
        catch (...)
        {
            TAVRO_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
    ReleaseGetDataBuffers();
}

void Cursor::ReleaseGetDataBuffers() noexcept
{
    for (ColumnState& column : m_columns)
    {
        GetDataCache& entry = column.m_getData;
        entry.m_multipartConverter.Attach(nullptr);
        entry.m_fixedConverter.Attach(nullptr);
        if (!entry.m_cData.IsNull())
        {
            try
            {
                m_cDataPool->Release(entry.m_cData);
            }
            catch (...)
            {
                // The pool could not grow: the holder is freed instead.
                entry.m_cData.Attach(nullptr);
            }
        }
    }
}

bool Cursor::WalkBoundColumns(AppDescriptor& in_ard)
{
    m_bindingsChecked = false;
    const bool descriptorChanged = !in_ard.HasIdentity(m_lastArdId);
    bool rebuild = false;
    uint16_t highest = 0;
    for (uint16_t i = 1; i <= m_columnCount; ++i)
    {
        RecordCache& entry = m_recordCache[i];
        if (descriptorChanged)
        {
            const bool hadRecord = (nullptr != entry.m_record);
            entry.Clear();
            entry.m_changed = hadRecord;
        }
        AppDescriptorRecord* record = in_ard.GetBoundRecord(i);
        if ((nullptr != record) && record->IsBound())
        {
            const uint64_t version = in_ard.GetChangeCounter(i);
            if ((nullptr == entry.m_record) || (entry.m_recordVersion != version))
            {
                CheckForIllegalConversion(m_columns[i - 1].m_type.m_sqlType, record->GetConciseType(), i);
                entry.m_changed = true;
                entry.m_recordVersion = version;
                entry.m_record = record;
                entry.m_cData = record->GetValueHolder();
            }
            highest = i;
        }
        else if (nullptr != entry.m_record)
        {
            entry.Clear();
            entry.m_changed = true;
        }
        rebuild = rebuild || entry.m_changed;
        if (!m_restrictGetData)
        {
            m_result->SetDataNeeded(static_cast<uint16_t>(i - 1), true);
        }
    }
    m_highestBoundRecord = highest;
    m_convertersStale = m_convertersStale || rebuild;
    AllowGetData(highest);
    m_lastArdId = in_ard.GetIdentity();
    m_checkedBindingVersion = in_ard.GetBindingVersion();
    m_bindingsChecked = true;
    return rebuild;
}

void Cursor::AllowGetData(uint16_t in_highestBound)
{
    // Once known, the columns allowed stay allowed until a rowset of several
    // rows forgets them.
    if (!m_getDataAllowedKnown)
    {
        for (RecordCache& entry : m_recordCache)
        {
            entry.m_getDataAllowed = !m_restrictGetData;
        }
        m_getDataAllowedKnown = true;
    }
    if (m_restrictGetData)
    {
        // Strict ODBC: only unbound columns after the last bound one.
        if (m_useBookmarks && (0 == in_highestBound))
        {
            m_recordCache[0].m_getDataAllowed = true;
        }
        for (size_t i = static_cast<size_t>(in_highestBound) + 1; i <= m_columnCount; ++i)
        {
            m_recordCache[i].m_getDataAllowed = true;
        }
        for (uint16_t i = 1; i <= m_columnCount; ++i)
        {
            const bool needed = m_recordCache[i].m_getDataAllowed || (nullptr != m_recordCache[i].m_record);
            m_result->SetDataNeeded(static_cast<uint16_t>(i - 1), needed);
        }
    }
    else if (!m_useBookmarks)
    {
        m_recordCache[0].m_getDataAllowed = false;
    }
}

void Cursor::CheckForIllegalConversion(int16_t in_sqlType, int16_t in_cType, uint16_t in_column) const
{
    if (!m_typeConversionInfo->CanConvertSqlToC(in_sqlType, in_cType))
    {
        TAVROTHROW(ErrorException(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, Support::ODBC_ERROR,
                                  tavro_wstring(L"DataConvNotSupported"), 0, in_column));
    }
}

void Cursor::CreateStaleConverters()
{
    for (uint16_t i = 1; i <= m_columnCount; ++i)
    {
        RecordCache& entry = m_recordCache[i];
        if (nullptr == entry.m_cData)
        {
            entry.m_multipartConverter.Attach(nullptr);
            entry.m_fixedConverter.Attach(nullptr);
            entry.m_changed = false;
            continue;
        }
        CreateConverter(i, entry);
    }
    m_convertersStale = false;
    m_convertersFloatingPointFree = AreConvertersFloatingPointFree();
}

bool Cursor::AreConvertersFloatingPointFree() const
{
    for (uint16_t i = 1; i <= m_columnCount; ++i)
    {
        const RecordCache& entry = m_recordCache[i];
        if (nullptr == entry.m_cData)
        {
            continue;
        }
        const bool isFree = entry.m_multipartConverter.IsNull()
                                ? (!entry.m_fixedConverter.IsNull() && entry.m_fixedConverter->IsFloatingPointFree())
                                : ((nullptr != entry.m_multipartConverter->GetStrategy()) &&
                                   entry.m_multipartConverter->GetStrategy()->IsFloatingPointFree());
        if (!isFree)
        {
            return false;
        }
    }
    return true;
}

void Cursor::CreateConverter(uint16_t in_column, RecordCache& io_entry)
{
    const int16_t cType = io_entry.m_cData->GetMetadata()->GetSqlCType();
    const bool multipart =
        m_columns[in_column - 1].m_type.m_isCharOrBinary &&
        ((SQL_C_DEFAULT == cType) || m_connection->GetSqlCDataTypeUtilities()->IsCharacterOrBinaryType(cType));
    if (multipart)
    {
        if (io_entry.m_multipartConverter.IsNull())
        {
            // Bound columns convert each value once: a truncated one reports
            // its whole length.
            io_entry.m_multipartConverter = OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(
                *m_connection, m_diagMgr, in_column, *m_result, true);
            io_entry.m_fixedConverter.Attach(nullptr);
        }
        else if (!io_entry.m_changed)
        {
            return;
        }
        PointStrategy(in_column, *io_entry.m_multipartConverter, io_entry.m_cData);
    }
    else
    {
        if (io_entry.m_fixedConverter.IsNull())
        {
            io_entry.m_fixedConverter.Attach(
                new FixedWidthCellConverter(*m_connection, *m_result, m_diagMgr, in_column));
            io_entry.m_multipartConverter.Attach(nullptr);
        }
        else if (!io_entry.m_changed)
        {
            return;
        }
        io_entry.m_fixedConverter->SetTarget(io_entry.m_cData);
    }
    io_entry.m_changed = false;
}

int16_t Cursor::StrategyTypeFor(uint16_t in_column, int16_t in_cType) const
{
    if (SQL_C_DEFAULT != in_cType)
    {
        return in_cType;
    }
    return Support::TypeConversionInfo::GetSqlTypeForTDWType(
        Support::TypeConversionInfo::GetCDefaultType(m_columns[in_column - 1].m_type.m_metadata->GetTDWType()));
}

void Cursor::PointStrategy(uint16_t in_column, OutputDataMultipartConverter& io_converter, Support::SqlCData* in_target)
{
    const int16_t type = StrategyTypeFor(in_column, in_target->GetMetadata()->GetSqlCType());
    if ((nullptr == io_converter.GetStrategy()) || (io_converter.GetStrategy()->GetTargetType() != type))
    {
        io_converter.InitializeStrategy(type);
    }
    io_converter.GetStrategy()->SetTarget(in_target);
}

uint16_t Cursor::FetchRow(uint64_t in_rowInRowset, uint64_t in_bindType, int64_t in_bindOffset)
{
    TAVRO_ASSERT(in_rowInRowset <= static_cast<uint64_t>(INT64_MAX) && m_highestBoundRecord <= m_columnCount);
    const int64_t row = static_cast<int64_t>(in_rowInRowset);
    uint16_t status = SQL_ROW_SUCCESS;
    bool truncated = false;
    for (uint16_t i = 1; i <= m_highestBoundRecord; ++i)
    {
        RecordCache& entry = m_recordCache[i];
        if (nullptr == entry.m_record)
        {
            continue;
        }
        entry.m_record->SetOffset(in_bindType, in_bindOffset, in_rowInRowset);
        int64_t* length = entry.m_record->GetOctetLengthEntry();
        int64_t* indicator = entry.m_record->GetIndicatorEntry();
        try
        {
            if (!entry.m_multipartConverter.IsNull())
            {
                OutputDataMultipartStrategy& strategy = *entry.m_multipartConverter->GetStrategy();
                strategy.ResetForNewValue();
                entry.m_multipartConverter->SetRow(row);
                if (strategy.Convert(length, indicator))
                {
                    truncated = true;
                    OnTruncation(in_rowInRowset, i);
                }
            }
            else if (entry.m_fixedConverter->ConvertFixedWidthType(length, indicator, row))
            {
                // A conversion warning (a fraction cut, ...) was posted.
                status = (SQL_ROW_ERROR == status) ? SQL_ROW_ERROR : SQL_ROW_SUCCESS_WITH_INFO;
            }
        }
        catch (DataWarningOrError& problem)
        {
            problem.SetColumnNumber(i, false);
            problem.SetRowNumber(row, false);
            m_diagMgr->PostDataWarningOrError(problem);
            status = ((SQL_ROW_ERROR == status) || problem.IsError()) ? SQL_ROW_ERROR : SQL_ROW_SUCCESS_WITH_INFO;
        }
        catch (...)
        {
            ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
            error.SetColumnNumber(i, false);
            error.SetRowNumber(row, false);
            m_diagMgr->PostError(error);
            status = SQL_ROW_ERROR;
        }
    }
    if ((SQL_ROW_SUCCESS == status) && truncated)
    {
        status = SQL_ROW_SUCCESS_WITH_INFO;
    }
    return status;
}

void Cursor::CheckForGetDataErrors(uint16_t in_column)
{
    if (in_column > m_columnCount)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidColNumInResultSet"), 0, in_column));
    }
    if (0 == in_column)
    {
        if (m_useBookmarks)
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"BookmarkColumnNotSupported")));
        }
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"BookmarkColumnNotSupported")));
    }
    if (!m_getDataAllowedKnown || (in_column > m_columnCount) || !m_recordCache[in_column].m_getDataAllowed)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidColNumInResultSet"), 0, in_column));
    }
    if (m_restrictGetData && (in_column < m_lastGetDataColumn))
    {
        m_lastGetDataSucceeded = false;
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"NotAllowedToGetSpecifiedColumn"), 0, in_column));
    }
    if (IN_RESULT_SET != m_location)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidCursorPos")));
    }
}

} // namespace ODBC
} // namespace Tavro
