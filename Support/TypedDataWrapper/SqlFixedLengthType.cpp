/*
 * Builds the holders of fixed-size SQL values: the base constructor records the byte length, then
 * the typed constructor creates a default value inside the holder's own storage. The list at the
 * end makes the template available for the types SqlDataFactory uses.
 */
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"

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

#include <new>

namespace Tavro {
namespace Support {
namespace {

} // namespace

// The length is known from the type and set once here. It goes through StoreLength because
// SqlData's own SetLength stores nothing.
SqlFixedLengthTypeBase::SqlFixedLengthTypeBase(uint32_t in_size, SqlTypeMetadata* in_metadata) : SqlData(in_metadata)
{
    StoreLength(in_size);
}

// The length is sizeof(T), so 8 for a long long. Placement new starts the life of the value in
// m_storage without an allocation, and the empty parentheses matter: without them a native number
// would be left with no defined value.
template <class T>
SqlFixedLengthType<T>::SqlFixedLengthType(SqlTypeMetadata* in_metadata)
    : SqlFixedLengthTypeBase(sizeof(T), in_metadata)
{
    // Zero for the native numbers, the default value of a value class (the
    // dates and timestamps start at 1900-01-01), which sets only its fields.
    new (&m_storage.value) T();
}

// The constructor body is visible only in this file, so other files can link only against the
// types listed here. A new type used with Fixed in SqlDataFactory.cpp needs a line in this list
// and the include that defines it.
template class SqlFixedLengthType<signed char>;
template class SqlFixedLengthType<unsigned char>;
template class SqlFixedLengthType<short>;
template class SqlFixedLengthType<unsigned short>;
template class SqlFixedLengthType<int>;
template class SqlFixedLengthType<unsigned int>;
template class SqlFixedLengthType<long long>;
template class SqlFixedLengthType<unsigned long long>;
template class SqlFixedLengthType<float>;
template class SqlFixedLengthType<double>;
template class SqlFixedLengthType<TDWExactNumericType>;
template class SqlFixedLengthType<TDWDate>;
template class SqlFixedLengthType<TDWTime>;
template class SqlFixedLengthType<TDWTimestamp>;
template class SqlFixedLengthType<TDWGuid>;
template class SqlFixedLengthType<TDWSingleFieldInterval>;
template class SqlFixedLengthType<TDWYearMonthInterval>;
template class SqlFixedLengthType<TDWDayHourInterval>;
template class SqlFixedLengthType<TDWDayMinuteInterval>;
template class SqlFixedLengthType<TDWHourMinuteInterval>;
template class SqlFixedLengthType<TDWSecondInterval>;
template class SqlFixedLengthType<TDWDaySecondInterval>;
template class SqlFixedLengthType<TDWHourSecondInterval>;
template class SqlFixedLengthType<TDWMinuteSecondInterval>;

} // namespace Support
} // namespace Tavro
