/*
 * Creates the holder for one SQL value from its metadata. CreateNewSqlData asks the custom hook
 * first, then the standard switch on the TDW type, and throws if both come back empty. Character
 * and binary types get a variable-length holder chosen by buffer ownership, and the other standard
 * types get a SqlFixedLengthType around a native number or a value class.
 */
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Tavro {
namespace Support {
namespace {

// T must be among the explicit instantiations at the end of SqlFixedLengthType.cpp, where the
// constructor is defined; another T compiles here but fails to link.
template <class T>
AutoPtr<SqlData> Fixed(SqlTypeMetadata* in_metadata)
{
    return AutoPtr<SqlData>(new SqlFixedLengthType<T>(in_metadata));
}

// Only TDW_BUFFER_OWNED selects the holder with its own buffer; any other ownership value gives
// the attached kind. The choice is made once, at creation, so the ownership must be set in the
// metadata before the factory is called.
AutoPtr<SqlData> Variable(SqlTypeMetadata* in_metadata)
{
    if (TDW_BUFFER_OWNED == in_metadata->GetBufferOwnership())
    {
        return AutoPtr<SqlData>(new SqlVarLengthOwnedType(in_metadata));
    }
    return AutoPtr<SqlData>(new SqlVarLengthAttachedType(in_metadata));
}

// The standard holder of the type, or an empty one.
AutoPtr<SqlData> CreateStandardSqlData(SqlTypeMetadata* in_metadata)
{
    // The C++ type chosen here fixes the layout and byte length of the value, since
    // SqlFixedLengthType stores sizeof(T) as its length. Changing a mapping therefore affects code
    // that reads the value in place.
    switch (in_metadata->GetTDWType())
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
        return Variable(in_metadata);
    // A bit shares the one-byte unsigned holder with the unsigned tiny integer; only the metadata
    // tells them apart.
    case TDW_SQL_BIT:
    case TDW_SQL_UTINYINT:
        return Fixed<unsigned char>(in_metadata);
    case TDW_SQL_STINYINT:
        return Fixed<signed char>(in_metadata);
    case TDW_SQL_SSMALLINT:
        return Fixed<short>(in_metadata);
    case TDW_SQL_USMALLINT:
        return Fixed<unsigned short>(in_metadata);
    case TDW_SQL_SINTEGER:
        return Fixed<int>(in_metadata);
    case TDW_SQL_UINTEGER:
        return Fixed<unsigned int>(in_metadata);
    case TDW_SQL_SBIGINT:
        return Fixed<long long>(in_metadata);
    case TDW_SQL_UBIGINT:
        return Fixed<unsigned long long>(in_metadata);
    case TDW_SQL_REAL:
        return Fixed<float>(in_metadata);
    // FLOAT is held in double precision like DOUBLE, while REAL is held as a float.
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return Fixed<double>(in_metadata);
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return Fixed<TDWExactNumericType>(in_metadata);
    case TDW_SQL_TYPE_DATE:
        return Fixed<TDWDate>(in_metadata);
    case TDW_SQL_TYPE_TIME:
        return Fixed<TDWTime>(in_metadata);
    case TDW_SQL_TYPE_TIMESTAMP:
        return Fixed<TDWTimestamp>(in_metadata);
    case TDW_SQL_GUID:
        return Fixed<TDWGuid>(in_metadata);
    // Intervals of one field without seconds share a class, so the metadata type is what says
    // whether the number counts years or minutes. Seconds have a class of their own below.
    case TDW_SQL_INTERVAL_YEAR:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
        return Fixed<TDWSingleFieldInterval>(in_metadata);
    case TDW_SQL_INTERVAL_SECOND:
        return Fixed<TDWSecondInterval>(in_metadata);
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return Fixed<TDWYearMonthInterval>(in_metadata);
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return Fixed<TDWDayHourInterval>(in_metadata);
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return Fixed<TDWDayMinuteInterval>(in_metadata);
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return Fixed<TDWDaySecondInterval>(in_metadata);
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return Fixed<TDWHourMinuteInterval>(in_metadata);
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return Fixed<TDWHourSecondInterval>(in_metadata);
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return Fixed<TDWMinuteSecondInterval>(in_metadata);
    // Not an error yet: the empty pointer lets CreateNewSqlData raise the exception in one place.
    // C types and custom types that the hook did not take end here.
    default:
        return AutoPtr<SqlData>();
    }
}

} // namespace

SqlDataFactory::SqlDataFactory() = default;

SqlDataFactory::~SqlDataFactory() = default;

// Never returns an empty pointer: it yields a holder or throws. Because the hook is asked first,
// it can also replace the holder of a standard type. When the hook returns empty it must leave
// in_metadata alive, as the metadata is read again by the switch and by the error message.
AutoPtr<SqlData> SqlDataFactory::CreateNewSqlData(SqlTypeMetadata* in_metadata)
{
    TAVRO_ASSERT(in_metadata);
    AutoPtr<SqlData> data = CreateNewCustomSqlData(in_metadata);
    if (data.IsNull())
    {
        data = CreateStandardSqlData(in_metadata);
    }
    if (data.IsNull())
    {
        // The message carries the TDW type as a number, because a type that reaches this point may
        // have no name.
        TAVROTHROW(SupportException(SupportError(QI_ERR_INVALID_SQL_TDW_TYPE),
                                    LocalizableStringVecBuilder(1)
                                        .AddParameter(NumberConverter::ConvertInt32ToWString(in_metadata->GetTDWType()))
                                        .GetParameters()));
    }
    return data;
}

// Empty means "not a custom type" and sends the caller on to the standard holders.
AutoPtr<SqlData> SqlDataFactory::CreateNewCustomSqlData(SqlTypeMetadata*)
{
    return AutoPtr<SqlData>();
}

} // namespace Support
} // namespace Tavro
