// SQLGetData on the cursor's current row: one column at a time, fixed-size
// values whole, character and binary values in parts over several calls.
#include "ODBC/Cursor.h"

#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/Driver.h"
#include "ODBC/FixedWidthCellConverter.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

// Driver-defined C types start here; below it a code the driver does not
// know is no C type at all.
constexpr int16_t DRIVER_C_TYPE_BASE = 16384;

// The C types whose buffer length counts: ResolveGetDataType refuses a negative length for these,
// while a fixed-size target ignores it.
bool IsCharacterOrBinaryCType(int16_t in_cType)
{
    return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) || (SQL_C_BINARY == in_cType);
}

} // namespace

// Makes its checks without touching the column's cache, so a refused call leaves the holder as the
// last call left it. GetData must run this before PrepareGetDataTarget, which retypes the holder
// and, for SQL_ARD_TYPE, reads the ARD record without testing it for null. GetData relies on the
// exceptions and ignores the returned type.
int16_t Cursor::ResolveGetDataType(AppDescriptor* in_ard, uint16_t in_column, int16_t in_targetType,
                                   int64_t in_bufferLength) const
{
    int16_t cType = in_targetType;
    if (SQL_ARD_TYPE == in_targetType)
    {
        HandleLockHolder lock(in_ard->GetCriticalSection());
        // Every record up to the count exists, the highest included.
        const AppDescriptorRecord* record = in_ard->GetBoundRecord(in_column);
        if (nullptr == record)
        {
            TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                      tavro_wstring(L"InvalidDescIndex")));
        }
        cType = record->GetConciseType();
    }
    else if ((SQL_C_DEFAULT != in_targetType) && !m_typeConversionInfo->IsSupportedCType(in_targetType))
    {
        // Refused before any holder is retyped to it, as SQLBindCol does.
        if (in_targetType >= DRIVER_C_TYPE_BASE)
        {
            TAVROTHROW(ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                      tavro_wstring(L"SqlCTypeNotSupported")));
        }
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_APP_BUFFER_TYPE, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidAppBufferType")));
    }
    // SQL_C_DEFAULT passes the checks above unresolved, so the length is judged by the type to be
    // delivered for this column. With a length of -1, a delivered SQL_C_CHAR is refused while a
    // delivered SQL_C_SLONG goes on.
    const int16_t delivered = StrategyTypeFor(in_column, cType);
    if ((in_bufferLength < 0) && IsCharacterOrBinaryCType(delivered))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidStrOrBuffLen")));
    }
    return cType;
}

// Brings the cached holder to the wanted C type and returns true when it was made, retyped or
// given new settings, which tells the caller to aim its converter at it again. A new buffer
// address or length is no such change, because GetData sets both on the holder in every call.
bool Cursor::PrepareGetDataTarget(AppDescriptor* in_ard, uint16_t in_column, int16_t in_targetType,
                                  int64_t in_bufferLength, GetDataCache& io_entry)
{
    int16_t cType = in_targetType;
    AppDescriptorRecord* record = nullptr;
    uint64_t version = 0;
    // Stays empty for an explicit C type, which needs nothing from the ARD. Otherwise the lock
    // lasts to the end of the method, because the record's metadata is still read further down.
    Support::AutoPtr<HandleLockHolder> ardLock;
    if ((SQL_ARD_TYPE == in_targetType) || (SQL_C_DEFAULT == in_targetType))
    {
        // The record is read under the ARD's lock, released before converting.
        ardLock.Attach(new HandleLockHolder(in_ard->GetCriticalSection()));
        record = in_ard->GetBoundRecord(in_column);
        version = (nullptr == record) ? 0 : in_ard->GetChangeCounter(in_column);
        cType = (SQL_ARD_TYPE == in_targetType) ? record->GetConciseType() : SQL_C_DEFAULT;
    }
    // A type taken from a record is unchanged while the record is; an
    // explicit type while it is the same.
    const bool sameRecord =
        (io_entry.m_descRecord == record) &&
        ((nullptr == record) || (in_ard->HasIdentity(m_lastArdId) && (io_entry.m_recordVersion == version)));
    // An equal record pointer is not enough: the ARD must also be the one m_lastArdId names, and
    // the change counter the same. A counter going from 4 to 5 under the same C type is a change,
    // since length, precision or scale may differ.
    const bool unchanged = !io_entry.m_cData.IsNull() && (io_entry.m_lastCType == cType) && sameRecord;
    if (!unchanged)
    {
        if (io_entry.m_cData.IsNull())
        {
            io_entry.m_cData = m_cDataPool->Get(cType);
        }
        else
        {
            io_entry.m_cData->SetSqlCType(cType);
        }
        io_entry.m_descRecord = record;
        io_entry.m_recordVersion = version;
        if (nullptr != record)
        {
            const Support::SqlCTypeMetadata& source = *record->GetMetadata();
            Support::SqlCTypeMetadata& target = *io_entry.m_cData->GetMetadata();
            target.SetLengthOrIntervalPrecision(source.GetLengthOrIntervalPrecision());
            target.SetPrecision(source.GetPrecision());
            target.SetScale(source.GetScale());
        }
    }
    // Done in every call, changed or not, because the buffer may have 10 bytes now and 100 for the
    // next part. With a record, the length copied from it stays.
    if ((SQL_C_CHAR == cType) && (nullptr == record) && (0 <= in_bufferLength))
    {
        io_entry.m_cData->GetMetadata()->SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_bufferLength));
    }
    return !unchanged;
}

// Checks come first, then the holder is brought up to date, then the value is started or
// continued. The three progress members at the end are written after a conversion that did not
// throw, so a failed call is not noted as a part delivered.
void Cursor::GetData(AppDescriptor* in_ard, uint16_t in_column, int16_t in_targetType, void* out_target,
                     int64_t in_bufferLength, int64_t* out_lengthOrIndicator)
{
    TAVRO_ASSERT(nullptr != in_ard);
    CheckForGetDataErrors(in_column);
    ResolveGetDataType(in_ard, in_column, in_targetType, in_bufferLength);
    GetDataCache& entry = m_columns[in_column - 1].m_getData;
    const bool changed = PrepareGetDataTarget(in_ard, in_column, in_targetType, in_bufferLength, entry);

    Support::SqlCData& target = *entry.m_cData;
    Support::SqlCTypeMetadata& metadata = *target.GetMetadata();
    // Read back from the holder, so that the next call compares against the type the holder
    // reports.
    entry.m_lastCType = metadata.GetSqlCType();
    target.SetData(out_target);
    // A fixed-size buffer's length is ignored, a negative one included.
    metadata.SetOctetLength((0 <= in_bufferLength) ? static_cast<uint64_t>(in_bufferLength)
                                                   : metadata.GetFixedOctetLength());

    Driver::GetDriver()->GetSemantics()->SqlGetDataPreHook(*m_statement.GetDSIStatement(), in_column,
                                                           *m_columns[in_column - 1].m_type.m_metadata, target);

    // A zero-length buffer only asks whether there is data: the value stays
    // unread for the next call.
    const bool probe = (0 == metadata.GetOctetLength()) && entry.m_multipartConverter.IsNull();
    if (probe)
    {
        // The check comes before the write, so a refused type leaves the application's length
        // untouched. SQL_NO_TOTAL then stands unless the conversion below writes a length of its
        // own.
        CheckForIllegalConversion(m_columns[in_column - 1].m_type.m_sqlType, entry.m_lastCType, in_column);
        if (nullptr != out_lengthOrIndicator)
        {
            *out_lengthOrIndicator = SQL_NO_TOTAL;
        }
    }

    // The same column again means the next part of its value; a different column starts a new
    // value.
    if (m_getDataInProgress && (m_lastGetDataColumn == in_column))
    {
        ContinueGetData(in_column, entry.m_lastCType, changed, entry, out_lengthOrIndicator);
    }
    else
    {
        StartGetData(in_column, changed, entry, out_lengthOrIndicator);
    }

    if (probe)
    {
        // The converter has already begun the value, so it is dropped, and returning here skips
        // the progress members. A call with 0 bytes followed by one with 100 for the same column
        // therefore goes through StartGetData again.
        entry.m_multipartConverter.Attach(nullptr);
        return;
    }
    m_lastGetDataColumn = in_column;
    m_lastGetDataSucceeded = true;
    m_getDataInProgress = true;
}

// Length and indicator share one pointer, as SQLGetData has a single argument for both. A true
// result from the strategy is posted as a truncation warning for row 1 of this column.
void Cursor::ConvertPart(uint16_t in_column, OutputDataMultipartConverter& io_converter, int64_t* out_lengthOrIndicator)
{
    io_converter.SetRow(1);
    if (io_converter.GetStrategy()->Convert(out_lengthOrIndicator, out_lengthOrIndicator))
    {
        const DiagManager::CellCoordinate cell{1, in_column};
        m_diagMgr->PostTruncationWarnings(&cell, 1);
    }
}

// Delivers the next part without resetting the strategy, unlike StartGetData. A fixed-size value
// has no multipart converter, so a second successful-looking call for it ends in the first branch.
void Cursor::ContinueGetData(uint16_t in_column, int16_t in_cType, bool in_changed, GetDataCache& io_entry,
                             int64_t* out_lengthOrIndicator)
{
    OutputDataMultipartConverter* converter = io_entry.m_multipartConverter.Get();
    if ((nullptr == converter) || (nullptr == converter->GetStrategy()) ||
        !converter->GetStrategy()->HasMoreToDeliver())
    {
        // Having nothing left is the normal end of a value when the last call succeeded; otherwise
        // asking for the column again is an error.
        if (m_lastGetDataSucceeded)
        {
            TAVROTHROW(NoDataException(tavro_wstring(L"NoMoreDataToFetch")));
        }
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                  tavro_wstring(L"NotAllowedToGetSpecifiedColumn"), 0, in_column));
    }
    // Types are compared as delivered, not as asked for: SQL_C_DEFAULT may follow SQL_C_CHAR in
    // the middle of a value if the column's default resolves to SQL_C_CHAR.
    if (StrategyTypeFor(in_column, in_cType) != converter->GetStrategy()->GetTargetType())
    {
        TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                  tavro_wstring(L"ChangeTypesInMultipartSQLGetDataNotSupported"), 0, in_column));
    }
    if (in_changed)
    {
        PointStrategy(in_column, *converter, io_entry.m_cData.Get());
    }
    ConvertPart(in_column, *converter, out_lengthOrIndicator);
}

// Begins a value with one of two converters that exclude each other: making one drops the other.
// The one made is kept in the cache and can serve the column's value in later rows.
void Cursor::StartGetData(uint16_t in_column, bool in_changed, GetDataCache& io_entry, int64_t* out_lengthOrIndicator)
{
    const ColumnTypeInfo& column = m_columns[in_column - 1].m_type;
    const int16_t cType = io_entry.m_lastCType;
    // Both sides must be character or binary for delivery in parts. An integer column read as
    // SQL_C_CHAR, or a character column read as SQL_C_SLONG, goes to the fixed-width converter and
    // comes whole.
    const bool multipart =
        column.m_isCharOrBinary &&
        ((SQL_C_DEFAULT == cType) || m_connection->GetSqlCDataTypeUtilities()->IsCharacterOrBinaryType(cType));
    if (multipart)
    {
        if (io_entry.m_multipartConverter.IsNull())
        {
            // Dropped before the check, so a refused type leaves neither converter behind and the
            // next start makes a new one.
            io_entry.m_fixedConverter.Attach(nullptr);
            CheckForIllegalConversion(column.m_sqlType, cType, in_column);
            // A truncated part reports the length of what remains, which
            // the strategies measure where the value can be read again.
            io_entry.m_multipartConverter = OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(
                *m_connection, m_diagMgr, in_column, *m_result, true);
            PointStrategy(in_column, *io_entry.m_multipartConverter, io_entry.m_cData.Get());
        }
        else if (in_changed)
        {
            CheckForIllegalConversion(column.m_sqlType, cType, in_column);
            PointStrategy(in_column, *io_entry.m_multipartConverter, io_entry.m_cData.Get());
        }
        // Needed for a kept converter, whose strategy may still stand in the middle or at the end
        // of an earlier value.
        io_entry.m_multipartConverter->GetStrategy()->ResetForNewValue();
        ConvertPart(in_column, *io_entry.m_multipartConverter, out_lengthOrIndicator);
        return;
    }
    const bool isNew = io_entry.m_fixedConverter.IsNull();
    if (isNew)
    {
        io_entry.m_multipartConverter.Attach(nullptr);
    }
    if (isNew || in_changed)
    {
        // A new type is checked before its converter is made.
        CheckForIllegalConversion(column.m_sqlType, cType, in_column);
    }
    if (isNew)
    {
        io_entry.m_fixedConverter.Attach(new FixedWidthCellConverter(*m_connection, *m_result, m_diagMgr, in_column));
    }
    if (isNew || in_changed)
    {
        io_entry.m_fixedConverter->SetTarget(io_entry.m_cData.Get());
    }
    io_entry.m_fixedConverter->ConvertFixedWidthType(out_lengthOrIndicator, out_lengthOrIndicator, 1);
}

} // namespace ODBC
} // namespace Tavro
