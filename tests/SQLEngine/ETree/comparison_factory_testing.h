// What the comparison factories' tests share: the typed codes with the value
// types their nodes compare, the binary collation with a count of the
// collators it makes (or told to make none), and metadata for any type code,
// the codes no metadata exists for included.
#pragma once

#include "DSI/DSIBinaryCollation.h"
#include "SQLEngine/ETree/ETValueTypeList.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "etree_testing.h"

#include <sqlext.h>

#include <cstddef>
#include <cstdint>

namespace ETreeTesting {

template <class T>
struct TypeTag
{
    using type = T;
};

// Every type code with a typed comparison node: in_visit(code, the value
// type over a signed column, the value type over an unsigned one), each a
// TypeTag.
template <class Visit>
void ForEachTypedCode(Visit&& in_visit)
{
    using namespace Tavro::Support;
    in_visit(int16_t(SQL_GUID), TypeTag<TDWGuid>(), TypeTag<TDWGuid>());
    in_visit(int16_t(SQL_BIT), TypeTag<unsigned char>(), TypeTag<unsigned char>());
    in_visit(int16_t(SQL_TINYINT), TypeTag<signed char>(), TypeTag<unsigned char>());
    in_visit(int16_t(SQL_SMALLINT), TypeTag<short>(), TypeTag<unsigned short>());
    in_visit(int16_t(SQL_INTEGER), TypeTag<int>(), TypeTag<unsigned int>());
    in_visit(int16_t(SQL_BIGINT), TypeTag<long long>(), TypeTag<unsigned long long>());
    in_visit(int16_t(SQL_NUMERIC), TypeTag<TDWExactNumericType>(), TypeTag<TDWExactNumericType>());
    in_visit(int16_t(SQL_DECIMAL), TypeTag<TDWExactNumericType>(), TypeTag<TDWExactNumericType>());
    in_visit(int16_t(SQL_FLOAT), TypeTag<double>(), TypeTag<double>());
    in_visit(int16_t(SQL_REAL), TypeTag<float>(), TypeTag<float>());
    in_visit(int16_t(SQL_DOUBLE), TypeTag<double>(), TypeTag<double>());
    in_visit(int16_t(SQL_DATE), TypeTag<TDWDate>(), TypeTag<TDWDate>());
    in_visit(int16_t(SQL_TIME), TypeTag<TDWTime>(), TypeTag<TDWTime>());
    in_visit(int16_t(SQL_TIMESTAMP), TypeTag<TDWTimestamp>(), TypeTag<TDWTimestamp>());
    in_visit(int16_t(SQL_TYPE_DATE), TypeTag<TDWDate>(), TypeTag<TDWDate>());
    in_visit(int16_t(SQL_TYPE_TIME), TypeTag<TDWTime>(), TypeTag<TDWTime>());
    in_visit(int16_t(SQL_TYPE_TIMESTAMP), TypeTag<TDWTimestamp>(), TypeTag<TDWTimestamp>());
    in_visit(int16_t(SQL_INTERVAL_YEAR), TypeTag<TDWSingleFieldInterval>(), TypeTag<TDWSingleFieldInterval>());
    in_visit(int16_t(SQL_INTERVAL_MONTH), TypeTag<TDWSingleFieldInterval>(), TypeTag<TDWSingleFieldInterval>());
    in_visit(int16_t(SQL_INTERVAL_DAY), TypeTag<TDWSingleFieldInterval>(), TypeTag<TDWSingleFieldInterval>());
    in_visit(int16_t(SQL_INTERVAL_HOUR), TypeTag<TDWSingleFieldInterval>(), TypeTag<TDWSingleFieldInterval>());
    in_visit(int16_t(SQL_INTERVAL_MINUTE), TypeTag<TDWSingleFieldInterval>(), TypeTag<TDWSingleFieldInterval>());
    in_visit(int16_t(SQL_INTERVAL_SECOND), TypeTag<TDWSecondInterval>(), TypeTag<TDWSecondInterval>());
    in_visit(int16_t(SQL_INTERVAL_YEAR_TO_MONTH), TypeTag<TDWYearMonthInterval>(), TypeTag<TDWYearMonthInterval>());
    in_visit(int16_t(SQL_INTERVAL_DAY_TO_HOUR), TypeTag<TDWDayHourInterval>(), TypeTag<TDWDayHourInterval>());
    in_visit(int16_t(SQL_INTERVAL_DAY_TO_MINUTE), TypeTag<TDWDayMinuteInterval>(), TypeTag<TDWDayMinuteInterval>());
    in_visit(int16_t(SQL_INTERVAL_DAY_TO_SECOND), TypeTag<TDWDaySecondInterval>(), TypeTag<TDWDaySecondInterval>());
    in_visit(int16_t(SQL_INTERVAL_HOUR_TO_MINUTE), TypeTag<TDWHourMinuteInterval>(), TypeTag<TDWHourMinuteInterval>());
    in_visit(int16_t(SQL_INTERVAL_HOUR_TO_SECOND), TypeTag<TDWHourSecondInterval>(), TypeTag<TDWHourSecondInterval>());
    in_visit(int16_t(SQL_INTERVAL_MINUTE_TO_SECOND), TypeTag<TDWMinuteSecondInterval>(), TypeTag<TDWMinuteSecondInterval>());
}

class CountingCollation : public Tavro::DSI::DSIBinaryCollation
{
public:
    Tavro::Support::AutoPtr<Tavro::DSI::ICollator>
    CreateCollator(Tavro::Support::EncodingType in_encoding) const override
    {
        ++m_collators;
        return m_makesNone ? Tavro::Support::AutoPtr<Tavro::DSI::ICollator>()
                           : DSIBinaryCollation::CreateCollator(in_encoding);
    }

    mutable size_t m_collators = 0;
    bool m_makesNone = false;
};

// A metadata of the code and flag; codes the metadata factory does not know
// are set on an INTEGER metadata (the factories read only the code).
inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> TypeOfCode(int16_t in_sqlType, bool in_isUnsigned)
{
    try
    {
        return MetadataOf(in_sqlType, in_isUnsigned);
    }
    catch (const Tavro::Support::ErrorException&)
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(SQL_INTEGER, in_isUnsigned);
        type->SetSqlType(in_sqlType);
        return type;
    }
}

} // namespace ETreeTesting
