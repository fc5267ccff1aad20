// The value a retriever left in a holder, as text, for the retriever and
// fetch tests.
#pragma once

#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sstream>
#include <string>

namespace FerrowTest {

using Tavro::Support::SqlData;

// The value a holder keeps, as text.
inline std::string StoredText(SqlData& in_data)
{
    void* buffer = in_data.GetBuffer();
    std::ostringstream text;
    switch (in_data.GetMetadata()->GetTDWType())
    {
    case Tavro::Support::TDW_SQL_BIT:
    case Tavro::Support::TDW_SQL_UTINYINT: text << +*static_cast<unsigned char*>(buffer); break;
    case Tavro::Support::TDW_SQL_STINYINT: text << +*static_cast<signed char*>(buffer); break;
    case Tavro::Support::TDW_SQL_SSMALLINT: text << *static_cast<short*>(buffer); break;
    case Tavro::Support::TDW_SQL_USMALLINT: text << *static_cast<unsigned short*>(buffer); break;
    case Tavro::Support::TDW_SQL_SINTEGER: text << *static_cast<int*>(buffer); break;
    case Tavro::Support::TDW_SQL_UINTEGER: text << *static_cast<unsigned int*>(buffer); break;
    case Tavro::Support::TDW_SQL_SBIGINT: text << *static_cast<long long*>(buffer); break;
    case Tavro::Support::TDW_SQL_UBIGINT: text << *static_cast<unsigned long long*>(buffer); break;
    case Tavro::Support::TDW_SQL_REAL: text << *static_cast<float*>(buffer); break;
    case Tavro::Support::TDW_SQL_DOUBLE: text << *static_cast<double*>(buffer); break;
    case Tavro::Support::TDW_SQL_DECIMAL:
        return static_cast<Tavro::Support::TDWExactNumericType*>(buffer)->ToString(true);
    case Tavro::Support::TDW_SQL_TYPE_DATE: return static_cast<Tavro::Support::TDWDate*>(buffer)->ToString();
    case Tavro::Support::TDW_SQL_TYPE_TIMESTAMP:
        return static_cast<Tavro::Support::TDWTimestamp*>(buffer)->ToString(6, false);
    case Tavro::Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return static_cast<Tavro::Support::TDWYearMonthInterval*>(buffer)->ToString();
    case Tavro::Support::TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return static_cast<Tavro::Support::TDWDaySecondInterval*>(buffer)->ToString(6);
    default: return std::string(static_cast<const char*>(buffer), in_data.GetLength());
    }
    return text.str();
}

} // namespace FerrowTest
