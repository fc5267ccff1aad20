#include "ODBC/SqlToCBulkConverterWrapper.h"

#include "DSI/ISqlToCBulkConverterFactory.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::ConversionResult;

namespace {

// The key of the shared string truncation, which copies of it carry too.
const Support::tavro_wstring& StringTruncationKey()
{
    static const Support::tavro_wstring key(L"StrRightTrunc");
    return key;
}

bool IsPlainTruncation(const ConversionResult& in_result, const ConversionResult* in_shared)
{
    return &in_result == in_shared ||
           (Support::CONV_STRING_TRUNCATION == in_result.GetConversionState() &&
            Support::SUPPORT_ERROR == in_result.GetComponentId() && StringTruncationKey() == in_result.GetMessageKey());
}

} // namespace

// DiagnosticListener ------------------------------------------------------------------------------

SqlToCBulkConverterWrapper::DiagnosticListener::DiagnosticListener(uint16_t in_columnIndex,
                                                                   uint64_t& io_rowNumberSource,
                                                                   DiagManager& in_diagMgr)
    : MultiRowsConversionListener(in_columnIndex, io_rowNumberSource, in_diagMgr),
      m_stringTruncation(&ConversionResult::MAKE_STRING_TRUNCATION())
{
}

SqlToCBulkConverterWrapper::DiagnosticListener::~DiagnosticListener() = default;

void SqlToCBulkConverterWrapper::DiagnosticListener::Post(const ConversionResult& in_result)
{
    if (IsPlainTruncation(in_result, m_stringTruncation))
    {
        // Posted with the rowset's other truncations, under one lock.
        m_truncatedRows.push_back(GetRowNumberSource());
        OnWarning();
        return;
    }
    MultiRowsConversionListener::Post(in_result);
}

void SqlToCBulkConverterWrapper::DiagnosticListener::Reset()
{
    m_truncatedRows.clear();
    MultiRowsConversionListener::Reset();
}

void SqlToCBulkConverterWrapper::DiagnosticListener::DrainCachedWarnings(
    std::vector<DiagManager::CellCoordinate>& io_cells)
{
    for (uint64_t row : m_truncatedRows)
    {
        io_cells.push_back(DiagManager::CellCoordinate{static_cast<int64_t>(row), GetColumnNumber()});
    }
    m_truncatedRows.clear();
}

// SqlToCBulkConverterWrapper ----------------------------------------------------------------------

SqlToCBulkConverterWrapper::SqlToCBulkConverterWrapper(uint16_t in_columnIndex,
                                                       const Support::SqlTypeMetadata& in_sqlMetadata,
                                                       const Support::SqlCTypeMetadata& in_cMetadata,
                                                       void* in_data,
                                                       int64_t in_elementSize,
                                                       int64_t in_valueStride,
                                                       int64_t* in_octetLengths,
                                                       int64_t* in_indicators,
                                                       int64_t in_lengthStride,
                                                       DiagManager& in_diagMgr,
                                                       const Support::TypeConversionInfo& in_typeConversionInfo,
                                                       const DSI::ISqlToCBulkConverterFactory& in_factory)
    : m_converter(in_factory.Create(in_sqlMetadata, in_cMetadata, in_diagMgr)),
      m_columnIndex(in_columnIndex),
      m_data(nullptr),
      m_elementSize(0),
      m_valueStride(0),
      m_octetLengths(nullptr),
      m_indicators(nullptr),
      m_lengthStride(0),
      m_rowNumber(1),
      m_rowsProcessed(0),
      m_listener(in_columnIndex, m_rowNumber, in_diagMgr)
{
    if (m_converter.IsNull())
    {
        TAVROTHROW(Support::InvalidTypeConversionException(
            Support::SupportError(Support::QI_ERR_DATA_CONV_ALG_NOT_SUPPORTED),
            Support::LocalizableStringVecBuilder(2)
                .AddParameter(in_typeConversionInfo.GetNameStringForTypeMetadata(&in_sqlMetadata))
                .AddParameter(in_typeConversionInfo.GetNameStringForTypeMetadata(&in_cMetadata))
                .GetParameters()));
    }
    // Every bulk converter of the driver writes ODBC's lengths; another
    // convention would need its own mapping here.
    TAVRO_ASSERT(m_converter->UsesODBCConventionsForOutputLengths());
    Reset(in_data, in_elementSize, in_valueStride, in_octetLengths, in_indicators, in_lengthStride);
}

SqlToCBulkConverterWrapper::~SqlToCBulkConverterWrapper() = default;

void SqlToCBulkConverterWrapper::Reset(void* in_data,
                                       int64_t in_elementSize,
                                       int64_t in_valueStride,
                                       int64_t* in_octetLengths,
                                       int64_t* in_indicators,
                                       int64_t in_lengthStride)
{
    m_rowNumber = 1;
    m_rowsProcessed = 0;
    m_listener.Reset();
    m_data = static_cast<unsigned char*>(in_data);
    m_elementSize = in_elementSize;
    m_valueStride = in_valueStride;
    m_octetLengths = in_octetLengths;
    m_indicators = in_indicators;
    m_lengthStride = in_lengthStride;
}

int64_t* SqlToCBulkConverterWrapper::Entry(int64_t* in_array, uint64_t in_row) const
{
    return reinterpret_cast<int64_t*>(reinterpret_cast<unsigned char*>(in_array) +
                                      static_cast<int64_t>(in_row) * m_lengthStride);
}

uint64_t SqlToCBulkConverterWrapper::Process(const Support::AbstractColumnSegment& in_segment)
{
    if (0 == in_segment.m_rowCount)
    {
        return 0;
    }
    const uint64_t startRow = m_rowNumber;
    int64_t* lengths = nullptr;
    int64_t stride = m_lengthStride;
    if (nullptr != m_octetLengths || nullptr != m_indicators)
    {
        lengths = Entry((nullptr != m_octetLengths) ? m_octetLengths : m_indicators, m_rowsProcessed);
    }
    else
    {
        if (m_scratchLengths.size() < in_segment.m_rowCount)
        {
            m_scratchLengths.resize(in_segment.m_rowCount);
        }
        lengths = m_scratchLengths.data();
        stride = sizeof(int64_t);
    }
    void* values = (nullptr == m_data) ? nullptr : m_data + static_cast<int64_t>(m_rowsProcessed) * m_valueStride;
    const uint64_t converted =
        m_converter->Convert(in_segment, values, m_elementSize, m_valueStride, lengths, stride, m_listener);
    ProcessLengths(m_rowsProcessed, converted, startRow, lengths, stride);
    m_rowsProcessed += converted;
    return converted;
}

void SqlToCBulkConverterWrapper::ProcessLengths(uint64_t in_first, uint64_t in_rows, uint64_t in_startRow,
                                                int64_t* in_lengths, int64_t in_stride)
{
    if (nullptr == m_octetLengths)
    {
        // An indicator array alone already holds lengths and SQL_NULL_DATA.
        if (nullptr == m_indicators)
        {
            CheckNulls(in_startRow, in_rows, in_lengths, in_stride);
        }
        return;
    }
    if (m_indicators == m_octetLengths)
    {
        return;
    }
    if (nullptr == m_indicators)
    {
        CheckNulls(in_startRow, in_rows, in_lengths, in_stride);
        return;
    }
    for (uint64_t k = 0; k < in_rows; ++k)
    {
        int64_t& length = *Entry(m_octetLengths, in_first + k);
        int64_t& indicator = *Entry(m_indicators, in_first + k);
        if (SQL_NULL_DATA == length)
        {
            length = 0;
            indicator = SQL_NULL_DATA;
        }
        else
        {
            indicator = 0;
        }
    }
}

void SqlToCBulkConverterWrapper::CheckNulls(uint64_t in_startRow, uint64_t in_rows, const int64_t* in_lengths,
                                            int64_t in_stride)
{
    const uint64_t endRow = m_rowNumber;
    m_rowNumber = in_startRow;
    for (uint64_t k = 0; k < in_rows; ++k, ++m_rowNumber)
    {
        const int64_t length = *reinterpret_cast<const int64_t*>(reinterpret_cast<const unsigned char*>(in_lengths) +
                                                                 static_cast<int64_t>(k) * in_stride);
        if (SQL_NULL_DATA == length)
        {
            m_listener.Post(ConversionResult::MAKE_INDICATOR_VAR_NOT_SUPPLIED());
        }
    }
    m_rowNumber = endRow;
}

} // namespace ODBC
} // namespace Tavro
