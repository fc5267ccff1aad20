// The bulk processor of one bound column: it owns the bulk converter for the
// column's pair of types, points it at the application's column-wise or
// row-wise buffers, turns the lengths it writes into the application's
// length and indicator entries, reports rows whose NULL has no indicator,
// and collects each row's warnings and errors so that the fetch can set the
// row statuses and post the truncations of a rowset in one batch.
#pragma once

#include "DSI/IBulkProcessor.h"
#include "ODBC/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/MultiRowsConversionListener.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class ConversionResult;
class SqlCTypeMetadata;
class SqlTypeMetadata;
class TypeConversionInfo;
} // namespace Support

namespace DSI {
class ISqlToCBulkConverterFactory;
} // namespace DSI

namespace ODBC {

class SqlToCBulkConverterWrapper : public DSI::IBulkProcessor
{
public:
    /// The outcomes of the column's rows: plain truncations are kept as row
    /// numbers for one batch after the fetch; anything else is posted at
    /// once against its row. Either way the row is remembered as a warning
    /// or an error row.
    class DiagnosticListener : public Support::MultiRowsConversionListener
    {
    public:
        DiagnosticListener(uint16_t in_columnIndex, uint64_t& io_rowNumberSource, DiagManager& in_diagMgr);
        ~DiagnosticListener() override;

        void Post(const Support::ConversionResult& in_result) override;

        /// Empties the truncation cache and the row sets.
        void Reset() override;

        /// Appends (row, column) of each cached truncation, then empties the
        /// cache.
        void DrainCachedWarnings(std::vector<DiagManager::CellCoordinate>& io_cells);

    private:
        std::vector<uint64_t> m_truncatedRows;
        const Support::ConversionResult* m_stringTruncation;
    };

    /// Lengths and indicators are 64-bit entries; either pointer may be null.
    /// A pair without a bulk converter raises an InvalidTypeConversionException
    /// ("DataConvAlgorithmNotSupported") naming both types.
    SqlToCBulkConverterWrapper(uint16_t in_columnIndex,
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
                               const DSI::ISqlToCBulkConverterFactory& in_factory);
    ~SqlToCBulkConverterWrapper() override;

    SqlToCBulkConverterWrapper(const SqlToCBulkConverterWrapper&) = delete;
    SqlToCBulkConverterWrapper& operator=(const SqlToCBulkConverterWrapper&) = delete;

    uint16_t GetColumnIndex() const override { return m_columnIndex; }

    /// Converts the segment's rows into the entries after those already
    /// delivered in this rowset; returns the rows converted.
    uint64_t Process(const Support::AbstractColumnSegment& in_segment) override;

    /// The buffers of the next rowset, which starts again at row 1.
    void Reset(void* in_data,
               int64_t in_elementSize,
               int64_t in_valueStride,
               int64_t* in_octetLengths,
               int64_t* in_indicators,
               int64_t in_lengthStride);

    DiagnosticListener& GetListener() { return m_listener; }

private:
    /// The length entry of row in_row (from 0) of the rowset in an array.
    int64_t* Entry(int64_t* in_array, uint64_t in_row) const;

    /// Turns the written lengths of in_rows rows from in_first (from 0) into
    /// the application's length and indicator entries.
    void ProcessLengths(uint64_t in_first, uint64_t in_rows, uint64_t in_startRow, int64_t* in_lengths,
                        int64_t in_stride);

    /// Posts 22002 for every NULL row among them: the application gave no
    /// indicator.
    void CheckNulls(uint64_t in_startRow, uint64_t in_rows, const int64_t* in_lengths, int64_t in_stride);

    Support::AutoPtr<Support::ISqlToCBulkConverter> m_converter;
    const uint16_t m_columnIndex;
    unsigned char* m_data;
    int64_t m_elementSize;
    int64_t m_valueStride;
    int64_t* m_octetLengths;
    int64_t* m_indicators;
    int64_t m_lengthStride;
    uint64_t m_rowNumber;
    uint64_t m_rowsProcessed;
    DiagnosticListener m_listener;
    std::vector<int64_t> m_scratchLengths;
};

} // namespace ODBC
} // namespace Tavro
