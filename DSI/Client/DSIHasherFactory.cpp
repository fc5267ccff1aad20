#include "DSI/DSIHasherFactory.h"

#include "DSI/DSITypeHashers.h"
#include "DSI/ICollation.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace Tavro {
namespace DSI {

using namespace Support;

namespace {

// The stored sizes the fixed-length hashers insist on.
static_assert(sizeof(TDWDate) == 6 && sizeof(TDWTime) == 12 && sizeof(TDWTimestamp) == 16 && sizeof(TDWGuid) == 20,
              "stored sizes of the date-time and GUID values");
static_assert(sizeof(TDWSingleFieldInterval) == 8 && sizeof(TDWYearMonthInterval) == 12 &&
                  sizeof(TDWDayHourInterval) == 12 && sizeof(TDWDayMinuteInterval) == 16 &&
                  sizeof(TDWDaySecondInterval) == 24 && sizeof(TDWHourMinuteInterval) == 12 &&
                  sizeof(TDWHourSecondInterval) == 20 && sizeof(TDWMinuteSecondInterval) == 16 &&
                  sizeof(TDWSecondInterval) == 12,
              "stored sizes of the interval values");

template <class Hasher>
AutoPtr<IHasher> Make()
{
    return AutoPtr<IHasher>(new Hasher());
}

AutoPtr<IHasher> MakeCharacterHasher(const SharedPtr<ICollation>& in_collation, const SqlTypeMetadata& in_metadata)
{
    TAVRO_ASSERT(!in_collation.IsNull());
    return in_collation->CreateHasher(in_metadata.GetEncoding());
}

AutoPtr<IHasher> MakeHasherForType(const SharedPtr<ICollation>& in_collation, const SqlTypeMetadata& in_metadata)
{
    switch (in_metadata.GetTDWType())
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        return MakeCharacterHasher(in_collation, in_metadata);
    case TDW_SQL_BIT:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        return Make<IntegerTypeHasher<1>>();
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
        return Make<IntegerTypeHasher<2>>();
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
        return Make<IntegerTypeHasher<4>>();
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
        return Make<IntegerTypeHasher<8>>();
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return Make<ExactNumericHasher>();
    case TDW_SQL_REAL:
        return Make<FloatingPointTypeHasher<float>>();
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return Make<FloatingPointTypeHasher<double>>();
    case TDW_SQL_TYPE_DATE:
        return Make<FixedLenTypeHasher<TDWDate>>();
    case TDW_SQL_TYPE_TIME:
        return Make<FixedLenTypeHasher<TDWTime>>();
    case TDW_SQL_TYPE_TIMESTAMP:
        return Make<FixedLenTypeHasher<TDWTimestamp>>();
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        return Make<FixedLenTypeHasher<TDWSingleFieldInterval>>();
    case TDW_SQL_INTERVAL_SECOND:
        return Make<FixedLenTypeHasher<TDWSecondInterval>>();
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return Make<FixedLenTypeHasher<TDWDayHourInterval>>();
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return Make<FixedLenTypeHasher<TDWDayMinuteInterval>>();
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return Make<FixedLenTypeHasher<TDWDaySecondInterval>>();
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return Make<FixedLenTypeHasher<TDWHourMinuteInterval>>();
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return Make<FixedLenTypeHasher<TDWHourSecondInterval>>();
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return Make<FixedLenTypeHasher<TDWMinuteSecondInterval>>();
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return Make<FixedLenTypeHasher<TDWYearMonthInterval>>();
    case TDW_SQL_GUID:
        return Make<FixedLenTypeHasher<TDWGuid>>();
    default:
        // Binary values and every other type: the raw bytes.
        return Make<DSIBinaryHasher>();
    }
}

} // namespace

AutoPtr<IHasher> DSIHasherFactory::CreateHasher(IColumn& in_column, unsigned int in_seed)
{
    const SqlTypeMetadata* metadata = in_column.GetMetadata();
    TAVRO_ASSERT(metadata);
    if (0 != metadata->GetUserDataType())
    {
        return AutoPtr<IHasher>();
    }
    // Only text asks its column for the collation.
    const SharedPtr<ICollation> collation =
        metadata->IsAnyCharacterType() ? in_column.GetCollation() : SharedPtr<ICollation>();
    AutoPtr<IHasher> hasher = MakeHasherForType(collation, *metadata);
    hasher->Seed(in_seed);
    return hasher;
}

AutoPtr<IHasher> DSIHasherFactory::CreateHasher(const SqlTypeMetadata& in_metadata,
                                                const SharedPtr<ICollation>& in_collation, unsigned int in_seed)
{
    if ((0 != in_metadata.GetUserDataType()) && !in_metadata.IsAnyCharacterType())
    {
        return AutoPtr<IHasher>();
    }
    AutoPtr<IHasher> hasher = MakeHasherForType(in_collation, in_metadata);
    hasher->Seed(in_seed);
    return hasher;
}

} // namespace DSI
} // namespace Tavro
