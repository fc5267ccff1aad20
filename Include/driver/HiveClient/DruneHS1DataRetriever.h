// The value retrievers of HiveServer1 results: a row arrives as one text
// line, split into (pointer, length) cells of the current-row context, and
// each column's retriever parses its cell into the column's SQL type. A cell
// of exactly "NULL" is SQL NULL; any other text, empty included, is a value.
#pragma once

#include "driver/HiveClient/DruneDataRetriever.h"

#include "Support/TypedDataWrapper/TDWType.h"

#include <memory>

namespace Tavro {
namespace Drune {

// The two BIT values of HiveServer1 cells (SQL NULL is
// HIVE_COLUMN_NULL_VALUE_STR).
constexpr char HIVE_COLUMN_TRUE_VALUE[] = "true";
constexpr char HIVE_COLUMN_FALSE_VALUE[] = "false";

// The current row's cell of a column, in place.
struct DruneHS1TResultDataRetriever
{
    typedef DruneResultSetCurrentRowContext::CellInfo Result;

    static const Result& GetValue(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        return in_context.m_cellInfos[in_column];
    }
};

struct DruneHS1NullChecker
{
    static bool IsNull(const DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
    {
        const DruneResultSetCurrentRowContext::CellInfo& cell = in_context.m_cellInfos[in_column];
        return 4 == cell.second && 0 == std::memcmp(cell.first, HIVE_COLUMN_NULL_VALUE_STR, 4);
    }
};

// Bit from exactly "true" or "false", the integers and floating point from
// their text read up to the first character that is not part of the number.
template <class V, DruneCType T>
struct DruneHS1FixLengthNumericDataRetriever
{
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t, int64_t, const Support::SqlTypeMetadata&,
                             Support::IWarningListener*);
};

struct DruneHS1DecimalDataRetriever
{
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data,
                             uint64_t in_row, uint16_t in_column, int64_t, int64_t,
                             const Support::SqlTypeMetadata& in_metadata, Support::IWarningListener* in_listener);
};

// Dates, time stamps and intervals: the holder's value class parses the text.
struct DruneHS1TextValueDataRetriever
{
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t, int64_t, const Support::SqlTypeMetadata& in_metadata,
                             Support::IWarningListener*);
};

// Character and binary: the cell's bytes unchanged, in pieces.
struct DruneHS1CharacterOrBinaryDataRetriever
{
    static bool RetrieveData(const DruneResultSetCurrentRowContext& in_context, Support::SqlData& io_data, uint64_t,
                             uint16_t in_column, int64_t in_offset, int64_t in_maxSize,
                             const Support::SqlTypeMetadata&, Support::IWarningListener*)
    {
        const DruneResultSetCurrentRowContext::CellInfo& cell = DruneHS1TResultDataRetriever::GetValue(in_context, in_column);
        return RetrieveStringData(cell.first, cell.second, io_data, in_offset, in_maxSize);
    }
};

// The retriever of a column of that SQL type; "DruneUnknownType" (HY000) for
// a type no HiveServer1 cell is read as (NUMERIC, TIME, GUID and others).
std::unique_ptr<IDruneDataRetriever> CreateHS1DataRetriever(Support::TDWType in_type,
                                                            const Support::SqlTypeMetadata& in_metadata,
                                                            Support::IWarningListener* in_listener,
                                                            DruneResultSetCurrentRowContext& in_context,
                                                            uint16_t in_column);

} // namespace Drune
} // namespace Tavro
