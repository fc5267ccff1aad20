// A cursor over one result set of a statement: it moves the result, converts
// each bound column of each fetched row into the application's buffers
// described by the row descriptor (ARD), fills the row statuses and the
// rows-fetched count, and reads single columns of the current row for
// SQLGetData, in parts for character and binary data. The converters of each
// column are cached and rebuilt only when the column's binding changes.
//
// A cursor belongs to one statement and is used only under its lock; it has
// no lock of its own.
#pragma once

#include "ODBC/DiagManager.h"
#include "ODBC/AppDescriptor.h"
#include "Support/AutoPtr.h"
#include "Support/Tavro.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlCData;
class SqlCDataPool;
class SqlTypeMetadata;
class TypeConversionInfo;
} // namespace Support

namespace DSI {
class IConnection;
class IResult;
} // namespace DSI

namespace ODBC {

class AppDescriptorRecord;
class FixedWidthCellConverter;
class OutputDataMultipartConverter;
class Statement;

class Cursor
{
public:
    enum Location : int32_t
    {
        BEFORE_RESULT_SET = 0,
        IN_RESULT_SET = 1,
        AFTER_RESULT_SET = 2
    };

    /// The type facts of one result column.
    struct ColumnTypeInfo
    {
        /// Owned by the result's column.
        Support::SqlTypeMetadata* m_metadata;
        int16_t m_sqlType;
        /// A binary, character or wide-character SQL type.
        bool m_isCharOrBinary;
    };

    /// The binding of one column as the last fetch saw it, with its
    /// converter (at most one of the two).
    struct RecordCache
    {
        RecordCache();
        ~RecordCache();

        /// Forgets the binding and its converters.
        void Clear();

        AppDescriptorRecord* m_record;
        Support::SqlCData* m_cData;
        uint64_t m_recordVersion;
        /// The binding changed since the converters were last built.
        bool m_changed;
        /// Whether SQLGetData may read the column; valid while
        /// m_getDataAllowedKnown. Kept when the binding is forgotten.
        bool m_getDataAllowed;
        Support::AutoPtr<OutputDataMultipartConverter> m_multipartConverter;
        Support::AutoPtr<FixedWidthCellConverter> m_fixedConverter;
    };

    /// What SQLGetData keeps of one column between calls.
    struct GetDataCache
    {
        GetDataCache();
        ~GetDataCache();

        int16_t m_lastCType;
        /// Taken from the connection's pool, given back when the cursor goes.
        Support::AutoPtr<Support::SqlCData> m_cData;
        /// The ARD record whose type SQL_ARD_TYPE or SQL_C_DEFAULT took.
        AppDescriptorRecord* m_descRecord;
        Support::AutoPtr<OutputDataMultipartConverter> m_multipartConverter;
        Support::AutoPtr<FixedWidthCellConverter> m_fixedConverter;
        uint64_t m_recordVersion;
    };

    /// What the cursor keeps of one result column.
    struct ColumnState
    {
        ColumnTypeInfo m_type;
        GetDataCache m_getData;
    };

    /// The result and the diagnostic manager must outlive the cursor; with
    /// in_restrictGetData SQLGetData follows ODBC's strict column rules
    /// (only unbound columns above the highest bound one, in ascending
    /// order).
    Cursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr, bool in_useBookmarks,
           bool in_restrictGetData);

    /// Closes the result's cursor; a failure there is posted, never thrown.
    virtual ~Cursor();

    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    /// Fetches the next rowset into the ARD's buffers. Either pointer may be
    /// null. Returns SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR (every
    /// fetched row failed) or SQL_NO_DATA. Inline: every fetch passes.
    int16_t FetchRowset(uint16_t in_orientation, int64_t in_offset, uint64_t in_rowsetSize, AppDescriptor* in_ard,
                        uint16_t* out_rowStatuses, uint64_t* out_rowsFetched)
    {
        TAVRO_ASSERT(nullptr != in_ard);
        const int16_t code =
            DoFetchRowset(in_orientation, in_offset, in_rowsetSize, in_ard, out_rowStatuses, out_rowsFetched);
        // Every fetched row starts SQLGetData afresh.
        m_getDataInProgress = false;
        m_lastGetDataColumn = 0;
        if (1 != in_rowsetSize)
        {
            m_getDataAllowedKnown = false;
        }
        return code;
    }

    /// SQLGetData on the current row: in_targetType may be a C type,
    /// SQL_ARD_TYPE or SQL_C_DEFAULT. SQL_NO_DATA comes as a NoDataException,
    /// every other outcome as posted diagnostics or exceptions.
    void GetData(AppDescriptor* in_ard, uint16_t in_column, int16_t in_targetType, void* out_target,
                 int64_t in_bufferLength, int64_t* out_lengthOrIndicator);

    /// The number (from 1) of the first row of the current rowset; 24000
    /// unless the cursor stands on a rowset.
    virtual uint64_t GetCurrentRow() = 0;

    /// Whether the last fetch went row by row through conversions and a
    /// result row step that all declare no floating-point arithmetic: the
    /// next fetch with the same bindings and attributes does the same.
    bool IsLastFetchFloatingPointFree() const { return m_lastFetchFloatingPointFree; }

    Location GetLocation() const { return m_location; }
    uint16_t GetColumnCount() const { return m_columnCount; }

protected:
    virtual int16_t DoFetchRowset(uint16_t in_orientation, int64_t in_offset, uint64_t in_rowsetSize,
                                  AppDescriptor* in_ard, uint16_t* out_rowStatuses, uint64_t* out_rowsFetched) = 0;

    /// The refusals of SQLGetData on the column, before anything changes.
    virtual void CheckForGetDataErrors(uint16_t in_column);

    /// A bound cell of the rowset was truncated.
    virtual void OnTruncation(uint64_t in_row, uint16_t in_column) = 0;
    virtual void FlushTruncationWarnings() = 0;

    /// Compares the ARD's bindings with the last ones seen; true when some
    /// column's binding changed since the last look. 07006 naming the column
    /// when a newly bound C type cannot take the column's SQL type. An ARD
    /// of the same identity and binding version as at the last look is not
    /// walked again. The unchanged case, every fetch's, is decided inline.
    bool CheckBoundColumns(AppDescriptor& in_ard)
    {
        if (!m_bindingsChecked || (in_ard.GetBindingVersion() != m_checkedBindingVersion) ||
            !in_ard.HasIdentity(m_lastArdId))
        {
            return WalkBoundColumns(in_ard);
        }
        // A rowset of several rows forgot which columns SQLGetData may read.
        if (!m_getDataAllowedKnown)
        {
            AllowGetData(m_highestBoundRecord);
        }
        return false;
    }

    /// Builds the converters of the columns whose binding changed, when any
    /// did.
    void CreateChangedConverters()
    {
        if (m_convertersStale)
        {
            CreateStaleConverters();
        }
    }

    /// Converts the bound columns of the current row into row in_rowInRowset
    /// (from 1) of the buffers; the row's status (SQL_ROW_SUCCESS,
    /// SQL_ROW_SUCCESS_WITH_INFO or SQL_ROW_ERROR). Cell problems are posted.
    uint16_t FetchRow(uint64_t in_rowInRowset, uint64_t in_bindType, int64_t in_bindOffset);

    /// 07006 "DataConvNotSupported" for the column when the SQL type cannot
    /// be converted into the C type.
    void CheckForIllegalConversion(int16_t in_sqlType, int16_t in_cType, uint16_t in_column) const;

    Statement& m_statement;
    DSI::IResult* m_result;
    DiagManager* m_diagMgr;
    uint16_t m_columnCount;
    uint16_t m_highestBoundRecord;
    // One entry a column, from the bookmark column 0.
    std::vector<RecordCache> m_recordCache;
    // One entry a column, from column 1.
    std::vector<ColumnState> m_columns;
    Location m_location;
    bool m_useBookmarks;
    bool m_restrictGetData;
    Support::TypeConversionInfo* m_typeConversionInfo;
    DSI::IConnection* m_connection;
    Support::SqlCDataPool* m_cDataPool;
    AppDescriptor::Identity m_lastArdId;
    /// The ARD's binding version at the last complete look; valid with
    /// m_bindingsChecked.
    uint64_t m_checkedBindingVersion;
    bool m_bindingsChecked;
    /// Some column's binding changed since the converters were last built.
    bool m_convertersStale;
    /// Every converter built for the bound columns declares no
    /// floating-point arithmetic; valid once they are built.
    bool m_convertersFloatingPointFree;
    /// Set by the fetch that found it so (see IsLastFetchFloatingPointFree).
    bool m_lastFetchFloatingPointFree;
    uint16_t m_lastGetDataColumn;
    bool m_lastGetDataSucceeded;
    bool m_getDataInProgress;
    /// The entries' m_getDataAllowed are set; a rowset of several rows
    /// forgets them.
    bool m_getDataAllowedKnown;

private:
    /// CheckBoundColumns for an ARD not seen as it is now: every column's
    /// binding is compared with the last one seen.
    bool WalkBoundColumns(AppDescriptor& in_ard);

    void CreateStaleConverters();

    /// The columns SQLGetData may read, from the highest bound column;
    /// under strict rules the result is told which columns are needed.
    void AllowGetData(uint16_t in_highestBound);

    /// The converters of one bound column for its current binding.
    void CreateConverter(uint16_t in_column, RecordCache& io_entry);
    /// Whether every bound column's converter declares no floating-point
    /// arithmetic.
    bool AreConvertersFloatingPointFree() const;

    /// The C type SQLGetData delivers for a requested type code, with
    /// SQL_C_DEFAULT resolved; raises for codes it refuses.
    int16_t ResolveGetDataType(AppDescriptor* in_ard, uint16_t in_column, int16_t in_targetType,
                               int64_t in_bufferLength) const;

    /// Retypes the column's SQLGetData buffer; true when the binding changed.
    bool PrepareGetDataTarget(AppDescriptor* in_ard, uint16_t in_column, int16_t in_targetType, int64_t in_bufferLength,
                              GetDataCache& io_entry);

    /// The C type a multipart strategy writes for the buffer's type.
    int16_t StrategyTypeFor(uint16_t in_column, int16_t in_cType) const;

    /// Points the multipart converter's strategy at the buffer, making a new
    /// strategy when there is none or its type differs.
    void PointStrategy(uint16_t in_column, OutputDataMultipartConverter& io_converter, Support::SqlCData* in_target);

    /// One part of a character or binary value, l as length and indicator.
    void ConvertPart(uint16_t in_column, OutputDataMultipartConverter& io_converter, int64_t* out_lengthOrIndicator);

    /// A further call on the value read in parts.
    void ContinueGetData(uint16_t in_column, int16_t in_targetType, bool in_changed, GetDataCache& io_entry,
                         int64_t* out_lengthOrIndicator);

    /// The first call on the column's value.
    void StartGetData(uint16_t in_column, bool in_changed, GetDataCache& io_entry, int64_t* out_lengthOrIndicator);

    /// Gives the pooled SQLGetData buffers back.
    void ReleaseGetDataBuffers() noexcept;
};

} // namespace ODBC
} // namespace Tavro
