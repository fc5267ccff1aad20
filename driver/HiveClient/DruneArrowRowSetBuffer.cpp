#include "driver/HiveClient/DruneArrowRowSetBuffer.h"

#include "ArrowIPC/ArrowMessage.h"
#include "DriverSupport/DSConversionUtils.h"
#include "DriverSupport/DSLZ4Utilities.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

namespace hive = apache::hive::service::cli::thrift;
using ArrowIPC::ArrowArray;
using ArrowIPC::ArrowStatus;
using ArrowIPC::ArrowType;
using DriverSupport::DSLZ4FKeptDecompressionCtx;

namespace {

const char* const LOG_CLASS = "DruneArrowRowSetBuffer";

// Prefix of the log lines and error parameters of inline-batch decompression.
const std::string DRUNE_ARROW_BASE_SET_LZ4_DECOMPRESSION_PREFIX_STR = "Arrow Based Set: ";

[[noreturn]] void ThrowDruneError(const char* in_key, std::vector<Support::tavro_wstring> in_parameters = {})
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       in_parameters));
}

void ThrowOnError(const ArrowStatus& in_status)
{
    if (!in_status.IsOK())
    {
        ThrowDruneError("DruneArrowRecordDeserializationError",
                        {Support::tavro_wstring(in_status.GetCode()), Support::tavro_wstring(in_status.GetMessage())});
    }
}

[[noreturn]] void ThrowUnknownHiveTypeError(hive::TTypeId::type in_type)
{
    const auto name = hive::_TTypeId_VALUES_TO_NAMES.find(static_cast<int>(in_type));
    ThrowDruneError("DruneServerReturnedUnknownDataTypeInRowSet",
                    {Support::tavro_wstring(hive::_TTypeId_VALUES_TO_NAMES.end() == name
                                                ? std::to_string(static_cast<int>(in_type))
                                                : std::string(name->second))});
}

// The type of a column's first type entry. A server may describe a complex
// column by an array, map, struct, union or user-defined entry rather than
// a primitive one; its primitive entry is then unset and would read as
// BOOLEAN, so the kind of entry names the type.
hive::TTypeId::type HiveTypeOf(const hive::TColumnDesc& in_column)
{
    const std::vector<hive::TTypeEntry>& types = in_column.typeDesc.types;
    if (types.empty())
    {
        return hive::TTypeId::NULL_TYPE;
    }
    const hive::TTypeEntry& entry = types.front();
    if (entry.__isset.arrayEntry)
    {
        return hive::TTypeId::ARRAY_TYPE;
    }
    if (entry.__isset.mapEntry)
    {
        return hive::TTypeId::MAP_TYPE;
    }
    if (entry.__isset.structEntry)
    {
        return hive::TTypeId::STRUCT_TYPE;
    }
    if (entry.__isset.unionEntry)
    {
        return hive::TTypeId::UNION_TYPE;
    }
    if (entry.__isset.userDefinedTypeEntry)
    {
        return hive::TTypeId::USER_DEFINED_TYPE;
    }
    return entry.primitiveEntry.type;
}

// The Arrow type of a result column, by its HiveServer2 type.
ArrowType ArrowTypeOf(hive::TTypeId::type in_type, bool in_timestampAsString)
{
    using T = hive::TTypeId;
    switch (in_type)
    {
    case T::BOOLEAN_TYPE:
        return ArrowType::BOOLEAN;
    case T::TINYINT_TYPE:
        return ArrowType::INT8;
    case T::SMALLINT_TYPE:
        return ArrowType::INT16;
    case T::INT_TYPE:
        return ArrowType::INT32;
    case T::BIGINT_TYPE:
        return ArrowType::INT64;
    case T::FLOAT_TYPE:
        return ArrowType::FLOAT32;
    case T::DOUBLE_TYPE:
        return ArrowType::FLOAT64;
    case T::TIMESTAMP_TYPE:
        return in_timestampAsString ? ArrowType::UTF8 : ArrowType::TIME64_MICRO;
    case T::BINARY_TYPE:
        return ArrowType::BINARY;
    case T::DATE_TYPE:
        return ArrowType::DATE32;
    case T::STRING_TYPE:
    case T::ARRAY_TYPE:
    case T::MAP_TYPE:
    case T::STRUCT_TYPE:
    case T::UNION_TYPE:
    case T::USER_DEFINED_TYPE:
    case T::DECIMAL_TYPE:
    case T::VARCHAR_TYPE:
    case T::CHAR_TYPE:
        return ArrowType::UTF8;
    default:
        ThrowUnknownHiveTypeError(in_type);
    }
}

// The validity bitmap of an array with nulls; empty without.
std::string NullsOf(const ArrowArray& in_array)
{
    if (0 == in_array.m_nullCount)
    {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(in_array.m_validity),
                       static_cast<size_t>((in_array.m_length + 7) / 8));
}

// The value list grown to the batch, never shrunk: entries past the batch
// keep older values and lie outside the sub-page.
template <typename T>
void GrowTo(std::vector<T>& io_values, int64_t in_length)
{
    if (io_values.size() < static_cast<size_t>(in_length))
    {
        io_values.resize(static_cast<size_t>(in_length));
    }
}

template <typename T>
void CopyFixed(const ArrowArray& in_array, std::vector<T>& io_values)
{
    GrowTo(io_values, in_array.m_length);
    if (0 < in_array.m_length)
    {
        std::memcpy(io_values.data(), in_array.m_values, static_cast<size_t>(in_array.m_length) * sizeof(T));
    }
}

void CopyBits(const ArrowArray& in_array, std::vector<bool>& io_values)
{
    GrowTo(io_values, in_array.m_length);
    for (int64_t i = 0; i < in_array.m_length; ++i)
    {
        io_values[static_cast<size_t>(i)] = in_array.BitAt(i);
    }
}

void WidenFloats(const ArrowArray& in_array, std::vector<double>& io_values)
{
    GrowTo(io_values, in_array.m_length);
    for (int64_t i = 0; i < in_array.m_length; ++i)
    {
        io_values[static_cast<size_t>(i)] = in_array.ValueAt<float>(i);
    }
}

void CopyBytes(const ArrowArray& in_array, std::vector<std::string>& io_values)
{
    GrowTo(io_values, in_array.m_length);
    const char* data = reinterpret_cast<const char*>(in_array.m_data);
    int32_t begin = 0 == in_array.m_length ? 0 : in_array.OffsetAt(0);
    for (int64_t i = 0; i < in_array.m_length; ++i)
    {
        const int32_t end = in_array.OffsetAt(i + 1);
        io_values[static_cast<size_t>(i)].assign(data + begin, static_cast<size_t>(end - begin));
        begin = end;
    }
}

// Text and bytes stay in the batch: the retrievers read them in place.
DruneTextColumnView ViewOf(const ArrowArray& in_array)
{
    DruneTextColumnView view;
    view.m_offsets = in_array.m_values;
    view.m_bytes = reinterpret_cast<const char*>(in_array.m_data);
    view.m_length = in_array.m_length;
    return view;
}

bool IsFourDigitYear(short in_year)
{
    return (-9999 <= in_year) && (in_year <= 9999);
}

// A date past year 9999 keeps its wider year, as the server writes it in
// text: its cell fails when it is read, naming its column, and the batch's
// other values stay readable.
std::string WideYearDateText(const Support::TDWDate& in_date)
{
    const auto twoDigits = [](unsigned short in_value) {
        return std::string(1, static_cast<char>('0' + in_value / 10 % 10)) + static_cast<char>('0' + in_value % 10);
    };
    return std::to_string(in_date.Year) + "-" + twoDigits(in_date.Month) + "-" + twoDigits(in_date.Day);
}

// So does a time stamp: the wider year before the text of the rest.
std::string WideYearTimestampText(const Support::TDWTimestamp& in_timestamp)
{
    Support::TDWTimestamp rest = in_timestamp;
    rest.Year = 2000;
    return std::to_string(in_timestamp.Year) + rest.ToString(6, false).substr(4);
}

void ConvertTimestamps(const ArrowArray& in_array, std::vector<std::string>& io_values)
{
    GrowTo(io_values, in_array.m_length);
    for (int64_t i = 0; i < in_array.m_length; ++i)
    {
        Support::TDWTimestamp timestamp(1900, 1, 1, 0, 0, 0, 0);
        DriverSupport::DSConversionUtils::ConvertMicroSecondToTimestamp(in_array.ValueAt<int64_t>(i), timestamp);
        io_values[static_cast<size_t>(i)] =
            IsFourDigitYear(timestamp.Year) ? timestamp.ToString(6, false) : WideYearTimestampText(timestamp);
    }
}

void ConvertDates(const ArrowArray& in_array, std::vector<std::string>& io_values)
{
    GrowTo(io_values, in_array.m_length);
    for (int64_t i = 0; i < in_array.m_length; ++i)
    {
        Support::TDWDate date(1900, 1, 1);
        DriverSupport::DSConversionUtils::ConvertDaysToDate(in_array.ValueAt<int32_t>(i), date);
        io_values[static_cast<size_t>(i)] = IsFourDigitYear(date.Year) ? date.ToString() : WideYearDateText(date);
    }
}

// A result file's own schema must give every column the type of the table.
void CheckFileSchema(const ArrowIPC::ArrowSchema& in_file, const ArrowIPC::ArrowSchema& in_expected)
{
    if (in_file.m_fields.size() != in_expected.m_fields.size())
    {
        ThrowOnError(ArrowStatus::Invalid("The result file has " + std::to_string(in_file.m_fields.size()) +
                                          " columns, the result " + std::to_string(in_expected.m_fields.size())));
    }
    for (size_t c = 0; c < in_file.m_fields.size(); ++c)
    {
        if (in_file.m_fields[c].m_type != in_expected.m_fields[c].m_type)
        {
            ThrowOnError(ArrowStatus::Invalid(
                "Column " + std::to_string(c) + " of the result file is of type " +
                ArrowIPC::ArrowTypeName(in_file.m_fields[c].m_type) + ", the result needs " +
                ArrowIPC::ArrowTypeName(in_expected.m_fields[c].m_type)));
        }
    }
}

// Kept lists are those of small results: at most this many columns, and
// values per member; larger ones are freed with their buffer, so that idle
// storage stays within kilobytes.
const size_t MAX_KEPT_COLUMNS = 64;
const size_t MAX_KEPT_VALUES = 64;

// Whether a value list holds cells; a text list may hold packed ones with
// its vector empty.
template <class List>
bool HoldsCells(const List& in_values)
{
    return !in_values.empty();
}

bool HoldsCells(const Thrift::RecycledList<std::string>& in_values)
{
    return !in_values.empty() || in_values.IsPacked();
}

// Empties a member of a kept column as a new one is: no values, no nulls.
template <class Member>
bool ResetKeptMember(Member& io_member)
{
    if (io_member.values.capacity() > MAX_KEPT_VALUES || io_member.nulls.capacity() > MAX_KEPT_VALUES)
    {
        return false;
    }
    // Most members of a column were never filled: nothing to clear.
    if (HoldsCells(io_member.values))
    {
        io_member.values.clear();
    }
    io_member.nulls.clear();
    return true;
}

// Moves io_list, emptied, into out_kept unless it is too long to keep.
template <class T>
void KeepEmptied(std::vector<T>& io_list, std::vector<T>& out_kept) noexcept
{
    if (io_list.capacity() <= MAX_KEPT_COLUMNS)
    {
        io_list.clear();
        out_kept.swap(io_list);
    }
}

// Leaves a kept column equal to a new one; false when it is too large to
// keep.
bool ResetKeptColumn(hive::TColumn& io_column)
{
    io_column.__isset = hive::_TColumn__isset();
    return ResetKeptMember(io_column.boolVal) && ResetKeptMember(io_column.byteVal) &&
           ResetKeptMember(io_column.i16Val) && ResetKeptMember(io_column.i32Val) &&
           ResetKeptMember(io_column.i64Val) && ResetKeptMember(io_column.doubleVal) &&
           ResetKeptMember(io_column.stringVal) && ResetKeptMember(io_column.binaryVal);
}

} // namespace

// What the Arrow pages of a buffer build for themselves and its next buffers
// may use again: the decompression context, the reply's column list, the
// text views, the decoded arrays and the schema's fields. A result's buffers
// are made and dropped with it, and building these again (a new context with
// the buffers it makes for its first frame, the generated column objects)
// costs more than decoding a one-row batch. Everything but the context is
// kept empty, as a new buffer has it.
struct DruneArrowRowSetBuffer::KeptArrowStorage
{
    std::unique_ptr<DSLZ4FKeptDecompressionCtx> m_lz4Context;
    std::vector<hive::TColumn> m_columns;
    std::vector<DruneTextColumnView> m_textViews;
    std::vector<ArrowArray> m_arrays;
    std::vector<ArrowIPC::ArrowField> m_fields;
};

namespace {

// A few idle storages wait here, each left empty (its context reset before
// its next use) when it is given back; a context that read blocks over 64
// KiB holds megabytes and is freed instead, as are long column lists.
class IdleArrowStorage
{
public:
    using Storage = DruneArrowRowSetBuffer::KeptArrowStorage;

    ~IdleArrowStorage()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_isClosed = true;
        for (Storage& storage : m_idle)
        {
            storage = Storage();
        }
        m_idleCount = 0;
    }

    // Swaps an idle storage into the empty io_storage; false when none
    // waits.
    bool Take(Storage& io_storage)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (0 == m_idleCount)
        {
            return false;
        }
        io_storage = std::move(m_idle[--m_idleCount]);
        return true;
    }

    // Keeps io_storage, already emptied, when there is room (after the
    // library's teardown there is none); it is freed otherwise.
    void Give(Storage& io_storage)
    {
        if (io_storage.m_lz4Context && io_storage.m_lz4Context->LargestBlockSize() > LZ4F_max64KB)
        {
            io_storage.m_lz4Context.reset();
        }
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_isClosed && m_idleCount < m_idle.size())
        {
            m_idle[m_idleCount++] = std::move(io_storage);
        }
    }

private:
    std::mutex m_lock;
    std::array<Storage, 4> m_idle;
    size_t m_idleCount = 0;
    bool m_isClosed = false;
};

IdleArrowStorage s_idleArrowStorage;

} // namespace

DruneArrowRowSetBuffer::DruneArrowRowSetBuffer(Support::ILogger* in_log, const DruneSettings* in_settings,
                                               bool in_flag)
    : DruneRowSetBuffer(in_log, in_settings), m_constructionFlag(in_flag)
{
    LogEntrance(LOG_CLASS, "DruneArrowRowSetBuffer");
}

DruneArrowRowSetBuffer::~DruneArrowRowSetBuffer()
{
    if (m_isArrowStorageUsed)
    {
        GiveArrowStorage();
    }
}

void DruneArrowRowSetBuffer::TakeArrowStorage()
{
    m_isArrowStorageUsed = true;
    KeptArrowStorage storage;
    if (!s_idleArrowStorage.Take(storage))
    {
        return;
    }
    m_lz4Context = std::move(storage.m_lz4Context);
    // Only into what is still as a new buffer has it: the reply's own
    // columns, or text views of a plain page, stay.
    std::vector<hive::TColumn>& columns = m_fetchResultsResp.results.columns;
    if (columns.empty() && nullptr != m_colsMetadata)
    {
        columns.swap(storage.m_columns);
        // As long as the result's columns, as a new list is grown to be.
        if (columns.size() > m_colsMetadata->size())
        {
            columns.resize(m_colsMetadata->size());
        }
    }
    if (m_textViews.empty())
    {
        m_textViews.swap(storage.m_textViews);
    }
    m_currentRecordBatch.m_columns.swap(storage.m_arrays);
    m_arrowSchema.m_fields.swap(storage.m_fields);
}

void DruneArrowRowSetBuffer::GiveArrowStorage() noexcept
{
    KeptArrowStorage storage;
    storage.m_lz4Context = std::move(m_lz4Context);
    std::vector<hive::TColumn>& columns = m_fetchResultsResp.results.columns;
    if (columns.capacity() <= MAX_KEPT_COLUMNS && std::all_of(columns.begin(), columns.end(), ResetKeptColumn))
    {
        storage.m_columns.swap(columns);
    }
    KeepEmptied(m_textViews, storage.m_textViews);
    KeepEmptied(m_currentRecordBatch.m_columns, storage.m_arrays);
    KeepEmptied(m_arrowSchema.m_fields, storage.m_fields);
    s_idleArrowStorage.Give(storage);
}

bool DruneArrowRowSetBuffer::IsArrowPage() const
{
    return m_isResultFileRowSet ||
           (m_fetchResultsResp.__isset.results && m_fetchResultsResp.results.__isset.arrowBatches);
}

void DruneArrowRowSetBuffer::HandleNewRowSetFetched()
{
    LogEntrance(LOG_CLASS, "HandleNewRowSetFetched");
    if (!IsArrowPage())
    {
        DruneRowSetBuffer::HandleNewRowSetFetched();
        return;
    }
    m_isStarted = false;
    m_isValidityBitmap = true;
    m_fileRowsRead = 0;
    if (!m_isArrowStorageUsed)
    {
        TakeArrowStorage();
    }
    InitializeArrowSchema();
    std::vector<hive::TColumn>& columns = m_fetchResultsResp.results.columns;
    if (columns.size() < m_colsMetadata->size())
    {
        columns.resize(m_colsMetadata->size());
    }
}

void DruneArrowRowSetBuffer::InitializeArrowSchema()
{
    LogEntrance(LOG_CLASS, "InitializeArrowSchema");
    if (m_isArrowSchemaBuilt)
    {
        return;
    }
    if (nullptr == m_colsMetadata || m_colsMetadata->empty())
    {
        ThrowDruneError("DruneResultSetMetadataNotAvailableForDeserialization");
    }
    const bool timestampAsString = nullptr == m_settings || m_settings->m_isArrowTimestampAsString;
    // A column without an Arrow type may have failed an earlier attempt.
    m_arrowSchema.m_fields.clear();
    m_arrowSchema.m_fields.reserve(m_colsMetadata->size());
    for (const hive::TColumnDesc& column : *m_colsMetadata)
    {
        m_arrowSchema.m_fields.push_back(
            {column.columnName, ArrowTypeOf(HiveTypeOf(column), timestampAsString), true});
    }
    m_isArrowSchemaBuilt = true;
}

bool DruneArrowRowSetBuffer::HandleMoveToNextNonEmptySubPage()
{
    LogEntrance(LOG_CLASS, "HandleMoveToNextNonEmptySubPage");
    if (!IsArrowPage())
    {
        return DruneRowSetBuffer::HandleMoveToNextNonEmptySubPage();
    }
    if (!m_isArrowSchemaBuilt)
    {
        ThrowDruneError("DruneResultSetMetadataNotAvailableForDeserialization");
    }
    if (!MoveToNextNonEmptySubPageInternal())
    {
        return false;
    }
    const size_t columnCount = nullptr == m_colsMetadata ? 0 : m_colsMetadata->size();
    m_textViews.assign(columnCount, DruneTextColumnView());
    for (size_t c = 0; c < columnCount; ++c)
    {
        if (c >= m_currentRecordBatch.m_columns.size())
        {
            ThrowDruneError("DruneNullArrowError", {Support::tavro_wstring(std::to_string(c))});
        }
        ConvertColumn(c);
    }
    return true;
}

bool DruneArrowRowSetBuffer::MoveToNextNonEmptySubPageInternal()
{
    LogEntrance(LOG_CLASS, "MoveToNextNonEmptySubPageInternal");
    if (m_isResultFileRowSet)
    {
        return MoveToNextNonEmptySubPageUrlBasedSet();
    }
    if (!MoveToNextNonEmptySubPageArrowBasedSet())
    {
        return false;
    }
    hive::TSparkArrowBatch& batch = m_fetchResultsResp.results.arrowBatches[m_currentArrowBatch];
    if (m_isLZ4Compressed)
    {
        if (!m_lz4Context)
        {
            m_lz4Context.reset(
                new DSLZ4FKeptDecompressionCtx(m_log, DRUNE_ARROW_BASE_SET_LZ4_DECOMPRESSION_PREFIX_STR));
        }
        DriverSupport::DSLZ4FDcompress(m_log, batch.batch, DRUNE_ARROW_BASE_SET_LZ4_DECOMPRESSION_PREFIX_STR,
                                       *m_lz4Context);
    }
    ThrowOnError(ArrowIPC::ReadArrowRecordBatchMessage(reinterpret_cast<const uint8_t*>(batch.batch.data()),
                                                       batch.batch.size(), m_arrowSchema, m_currentRecordBatch));
    // The sub-page ends at the announced rows, and a batch that holds fewer
    // would be read past its converted values.
    if (m_currentRecordBatch.m_length < batch.rowCount)
    {
        ThrowOnError(ArrowStatus::Invalid("The Arrow batch holds " + std::to_string(m_currentRecordBatch.m_length) +
                                          " rows, the server announced " + std::to_string(batch.rowCount)));
    }
    m_subPageEndRowIdx = batch.rowCount;
    return true;
}

bool DruneArrowRowSetBuffer::MoveToNextNonEmptySubPageArrowBasedSet()
{
    LogEntrance(LOG_CLASS, "MoveToNextNonEmptySubPageArrowBasedSet");
    const std::vector<hive::TSparkArrowBatch>& batches = m_fetchResultsResp.results.arrowBatches;
    if (!m_isStarted)
    {
        m_isStarted = true;
        int64_t rowsPassed = 0;
        for (m_currentArrowBatch = 0; m_currentArrowBatch < batches.size(); ++m_currentArrowBatch)
        {
            const int64_t rows = batches[m_currentArrowBatch].rowCount;
            if (rows <= 0)
            {
                continue;
            }
            if (rowsPassed + rows > m_rowSetBufferStartRowIdx)
            {
                m_subPageStartRowIdx = m_rowSetBufferStartRowIdx - rowsPassed;
                return true;
            }
            rowsPassed += rows;
        }
        return false;
    }
    m_subPageStartRowIdx = 0;
    while (m_currentArrowBatch < batches.size())
    {
        ++m_currentArrowBatch;
        if (m_currentArrowBatch < batches.size() && 0 != batches[m_currentArrowBatch].rowCount)
        {
            return true;
        }
    }
    return false;
}

bool DruneArrowRowSetBuffer::MoveToNextNonEmptySubPageUrlBasedSet()
{
    LogEntrance(LOG_CLASS, "MoveToNextNonEmptySubPageUrlBasedSet");
    if (static_cast<uint64_t>(m_fileRowsRead) >= static_cast<uint64_t>(m_rowCount))
    {
        return false;
    }
    if (!m_isStarted)
    {
        m_recordBatchReader.reset(new ArrowIPC::ArrowStreamReader());
        const std::string empty;
        const std::string& file = m_resultFile ? *m_resultFile : empty;
        ThrowOnError(m_recordBatchReader->Open(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
        CheckFileSchema(m_recordBatchReader->GetSchema(), m_arrowSchema);
        m_isStarted = true;
    }
    int64_t before = 0;
    int64_t rows = 0;
    for (;;)
    {
        bool end = false;
        ThrowOnError(m_recordBatchReader->ReadNext(m_currentRecordBatch, end));
        if (end)
        {
            return false;
        }
        rows = m_currentRecordBatch.m_length;
        if (0 == rows)
        {
            continue;
        }
        before = m_fileRowsRead;
        m_fileRowsRead += rows;
        if (m_rowSetBufferStartRowIdx < m_fileRowsRead)
        {
            break;
        }
    }
    m_subPageStartRowIdx = m_rowSetBufferStartRowIdx > before ? m_rowSetBufferStartRowIdx - before : 0;
    if (m_rowCount >= m_fileRowsRead)
    {
        m_subPageEndRowIdx = rows;
        return true;
    }
    m_subPageEndRowIdx = m_rowCount - before;
    if (nullptr != m_log && m_log->GetLogLevel() >= Support::LOG_DEBUG)
    {
        m_log->LogDebug("Tavro::FerrowODBC", LOG_CLASS, "MoveToNextNonEmptySubPageUrlBasedSet",
                        "The result file contains more rows than the expected row count of %lli. We are only fetching "
                        "up to the expected row count from the result file.",
                        static_cast<long long>(m_rowCount));
    }
    return m_subPageEndRowIdx > 0;
}

template <class Member>
void DruneArrowRowSetBuffer::ConvertTextColumn(size_t in_column, Member& io_member)
{
    const ArrowArray& array = m_currentRecordBatch.m_columns[in_column];
    if (m_isTextReadInPlace)
    {
        m_textViews[in_column] = ViewOf(array);
    }
    else
    {
        CopyBytes(array, io_member.values);
    }
    io_member.nulls = NullsOf(array);
}

void DruneArrowRowSetBuffer::ConvertColumn(size_t in_column)
{
    const ArrowArray& array = m_currentRecordBatch.m_columns[in_column];
    hive::TColumn& column = m_fetchResultsResp.results.columns[in_column];
    // The values into the member's list and its nulls; the member is then
    // marked set (its flag is a bit-field).
    auto fill = [&array](auto& io_member, auto in_copy) {
        in_copy(array, io_member.values);
        io_member.nulls = NullsOf(array);
    };
    switch (array.m_type)
    {
    case ArrowType::BOOLEAN:
        fill(column.boolVal, CopyBits);
        column.__isset.boolVal = true;
        return;
    case ArrowType::INT8:
        fill(column.byteVal, CopyFixed<int8_t>);
        column.__isset.byteVal = true;
        return;
    case ArrowType::INT16:
        fill(column.i16Val, CopyFixed<int16_t>);
        column.__isset.i16Val = true;
        return;
    case ArrowType::INT32:
        fill(column.i32Val, CopyFixed<int32_t>);
        column.__isset.i32Val = true;
        return;
    case ArrowType::INT64:
        fill(column.i64Val, CopyFixed<int64_t>);
        column.__isset.i64Val = true;
        return;
    case ArrowType::FLOAT32:
        fill(column.doubleVal, WidenFloats);
        column.__isset.doubleVal = true;
        return;
    case ArrowType::FLOAT64:
        fill(column.doubleVal, CopyFixed<double>);
        column.__isset.doubleVal = true;
        return;
    case ArrowType::BINARY:
        ConvertTextColumn(in_column, column.binaryVal);
        column.__isset.binaryVal = true;
        return;
    case ArrowType::UTF8:
        ConvertTextColumn(in_column, column.stringVal);
        column.__isset.stringVal = true;
        return;
    case ArrowType::TIME64_MICRO:
        fill(column.stringVal, ConvertTimestamps);
        column.__isset.stringVal = true;
        return;
    case ArrowType::DATE32:
        fill(column.stringVal, ConvertDates);
        column.__isset.stringVal = true;
        return;
    }
}

} // namespace Drune
} // namespace Tavro
