#include "driver/HiveClient/DruneHS1DataRetriever.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Tavro {
namespace Drune {

using Support::NumberConverter;
using Support::tavro_wstring;
typedef DruneResultSetCurrentRowContext::CellInfo CellInfo;

namespace {

bool IsExactly(const CellInfo& in_cell, const char* in_text, uint64_t in_length)
{
    return in_length == in_cell.second && 0 == std::memcmp(in_cell.first, in_text, in_length);
}

uint8_t BitOf(const CellInfo& in_cell)
{
    if (IsExactly(in_cell, HIVE_COLUMN_TRUE_VALUE, 4))
    {
        return 1;
    }
    if (IsExactly(in_cell, HIVE_COLUMN_FALSE_VALUE, 5))
    {
        return 0;
    }
    ThrowDataConversionError(std::string(in_cell.first, static_cast<size_t>(in_cell.second)),
                             DRUNE_C_STRING_CELL_INFO, DRUNE_C_BIT);
}

template <class V, DruneCType T>
V NumberOf(const CellInfo& in_cell)
{
    const char* text = in_cell.first;
    const unsigned long length = static_cast<unsigned long>(in_cell.second);
    if constexpr (DRUNE_C_BIT == T)
    {
        return BitOf(in_cell);
    }
    else if constexpr (DRUNE_C_INT8 == T)
    {
        return NumberConverter::ConvertStringToInt8(text, length, false);
    }
    else if constexpr (DRUNE_C_UINT8 == T)
    {
        return NumberConverter::ConvertStringToUInt8(text, length, false);
    }
    else if constexpr (DRUNE_C_INT16 == T)
    {
        return NumberConverter::ConvertStringToInt16(text, length, false);
    }
    else if constexpr (DRUNE_C_UINT16 == T)
    {
        return NumberConverter::ConvertStringToUInt16(text, length, false);
    }
    else if constexpr (DRUNE_C_INT32 == T)
    {
        return NumberConverter::ConvertStringToInt32(text, length, false);
    }
    else if constexpr (DRUNE_C_UINT32 == T)
    {
        return NumberConverter::ConvertStringToUInt32(text, length, false);
    }
    else if constexpr (DRUNE_C_INT64 == T)
    {
        return NumberConverter::ConvertStringToInt64(text, length, false);
    }
    else if constexpr (DRUNE_C_UINT64 == T)
    {
        return NumberConverter::ConvertStringToUInt64(text, length, false);
    }
    else
    {
        static_assert(DRUNE_C_DOUBLE32 == T || DRUNE_C_DOUBLE64 == T, "no HiveServer1 reading of this C type");
        return static_cast<V>(NumberConverter::ConvertStringToFloatingPoint<double>(text, length, false));
    }
}

template <class V, DruneCType T>
std::unique_ptr<IDruneDataRetriever> Fixed(const Support::SqlTypeMetadata& in_metadata,
                                           Support::IWarningListener* in_listener,
                                           DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
{
    return std::make_unique<DruneDataRetriever<DruneHS1FixLengthNumericDataRetriever<V, T>, DruneHS1NullChecker>>(
        in_metadata, in_listener, in_context, in_column);
}

template <class Strategy>
std::unique_ptr<IDruneDataRetriever> Of(const Support::SqlTypeMetadata& in_metadata,
                                        Support::IWarningListener* in_listener,
                                        DruneResultSetCurrentRowContext& in_context, uint16_t in_column)
{
    return std::make_unique<DruneDataRetriever<Strategy, DruneHS1NullChecker>>(in_metadata, in_listener, in_context,
                                                                               in_column);
}

} // namespace

template <class V, DruneCType T>
bool DruneHS1FixLengthNumericDataRetriever<V, T>::RetrieveData(const DruneResultSetCurrentRowContext& in_context,
                                                               Support::SqlData& io_data, uint64_t,
                                                               uint16_t in_column, int64_t, int64_t,
                                                               const Support::SqlTypeMetadata&,
                                                               Support::IWarningListener*)
{
    *static_cast<V*>(io_data.GetBuffer()) = NumberOf<V, T>(DruneHS1TResultDataRetriever::GetValue(in_context, in_column));
    return false;
}

bool DruneHS1DecimalDataRetriever::RetrieveData(const DruneResultSetCurrentRowContext& in_context,
                                                Support::SqlData& io_data, uint64_t in_row, uint16_t in_column,
                                                int64_t, int64_t, const Support::SqlTypeMetadata& in_metadata,
                                                Support::IWarningListener* in_listener)
{
    const CellInfo& cell = DruneHS1TResultDataRetriever::GetValue(in_context, in_column);
    RetrieveDecimalData(cell.first, cell.second, io_data, in_row, in_column, in_metadata, in_listener);
    return false;
}

bool DruneHS1TextValueDataRetriever::RetrieveData(const DruneResultSetCurrentRowContext& in_context,
                                                  Support::SqlData& io_data, uint64_t, uint16_t in_column, int64_t,
                                                  int64_t, const Support::SqlTypeMetadata& in_metadata,
                                                  Support::IWarningListener*)
{
    const CellInfo& cell = DruneHS1TResultDataRetriever::GetValue(in_context, in_column);
    const size_t length = static_cast<size_t>(cell.second);
    switch (in_metadata.GetTDWType())
    {
    case Support::TDW_SQL_TYPE_DATE:
        static_cast<Support::TDWDate*>(io_data.GetBuffer())->Set(cell.first, length, true);
        break;
    case Support::TDW_SQL_TYPE_TIMESTAMP:
        static_cast<Support::TDWTimestamp*>(io_data.GetBuffer())->Set(cell.first, length, true);
        break;
    default:
        // Intervals: Hive releases that speak HiveServer1 have none, so the
        // copy into the shared interval reader's text costs nothing in use.
        RetrieveIntervalData(std::string(cell.first, length), io_data, in_metadata);
        break;
    }
    return false;
}

std::unique_ptr<IDruneDataRetriever> CreateHS1DataRetriever(Support::TDWType in_type,
                                                            const Support::SqlTypeMetadata& in_metadata,
                                                            Support::IWarningListener* in_listener,
                                                            DruneResultSetCurrentRowContext& in_context,
                                                            uint16_t in_column)
{
    using namespace Support;
    switch (in_type)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return Of<DruneHS1CharacterOrBinaryDataRetriever>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_BIT: return Fixed<uint8_t, DRUNE_C_BIT>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_DECIMAL: return Of<DruneHS1DecimalDataRetriever>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_STINYINT: return Fixed<int8_t, DRUNE_C_INT8>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_UTINYINT: return Fixed<uint8_t, DRUNE_C_UINT8>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_SSMALLINT: return Fixed<int16_t, DRUNE_C_INT16>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_USMALLINT: return Fixed<uint16_t, DRUNE_C_UINT16>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_SINTEGER: return Fixed<int32_t, DRUNE_C_INT32>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_UINTEGER: return Fixed<uint32_t, DRUNE_C_UINT32>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_SBIGINT: return Fixed<int64_t, DRUNE_C_INT64>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_UBIGINT: return Fixed<uint64_t, DRUNE_C_UINT64>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_REAL: return Fixed<float, DRUNE_C_DOUBLE32>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE: return Fixed<double, DRUNE_C_DOUBLE64>(in_metadata, in_listener, in_context, in_column);
    case TDW_SQL_TYPE_DATE:
    case TDW_SQL_TYPE_TIMESTAMP:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_SECOND:
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return Of<DruneHS1TextValueDataRetriever>(in_metadata, in_listener, in_context, in_column);
    default:
        TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(L"DruneUnknownType")));
    }
}

} // namespace Drune
} // namespace Tavro
