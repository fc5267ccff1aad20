#include "DSI/TypeDescriptor.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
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
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>

namespace Tavro {
namespace DSI {

using namespace Support;

// The descriptors below state the layouts of the value classes; the classes
// must keep them, since stored values are read through the descriptors.
static_assert(sizeof(TDWExactNumericType) == 68, "exact numeric: 68 bytes (its own file checks the fields)");
static_assert(sizeof(TDWDate) == 6 && offsetof(TDWDate, Year) == 0 && offsetof(TDWDate, Month) == 2 &&
                  offsetof(TDWDate, Day) == 4,
              "date layout");
static_assert(sizeof(TDWTime) == 12 && offsetof(TDWTime, Hour) == 0 && offsetof(TDWTime, Minute) == 2 &&
                  offsetof(TDWTime, Second) == 4 && offsetof(TDWTime, Fraction) == 8,
              "time layout");
static_assert(sizeof(TDWTimestamp) == 16 && offsetof(TDWTimestamp, Year) == 0 && offsetof(TDWTimestamp, Month) == 2 &&
                  offsetof(TDWTimestamp, Day) == 4 && offsetof(TDWTimestamp, Hour) == 6 &&
                  offsetof(TDWTimestamp, Minute) == 8 && offsetof(TDWTimestamp, Second) == 10 &&
                  offsetof(TDWTimestamp, Fraction) == 12,
              "timestamp layout");
static_assert(sizeof(TDWGuid) == 20 && offsetof(TDWGuid, Data1) == 0 && offsetof(TDWGuid, Data2) == 4 &&
                  offsetof(TDWGuid, Data3) == 6 && offsetof(TDWGuid, Data4) == 8 && sizeof(TDWGuid::Data4) == 8 &&
                  offsetof(TDWGuid, Valid) == 16,
              "GUID layout");
static_assert(sizeof(TDWSingleFieldInterval) == 8 && offsetof(TDWSingleFieldInterval, Value) == 0 &&
                  offsetof(TDWSingleFieldInterval, IsNegative) == 4,
              "single-field interval layout");
static_assert(sizeof(TDWYearMonthInterval) == 12 && offsetof(TDWYearMonthInterval, Year) == 0 &&
                  offsetof(TDWYearMonthInterval, Month) == 4 && offsetof(TDWYearMonthInterval, IsNegative) == 8,
              "year-month interval layout");
static_assert(sizeof(TDWDayHourInterval) == 12 && offsetof(TDWDayHourInterval, Day) == 0 &&
                  offsetof(TDWDayHourInterval, Hour) == 4 && offsetof(TDWDayHourInterval, IsNegative) == 8,
              "day-hour interval layout");
static_assert(sizeof(TDWHourMinuteInterval) == 12 && offsetof(TDWHourMinuteInterval, Hour) == 0 &&
                  offsetof(TDWHourMinuteInterval, Minute) == 4 && offsetof(TDWHourMinuteInterval, IsNegative) == 8,
              "hour-minute interval layout");
static_assert(sizeof(TDWSecondInterval) == 12 && offsetof(TDWSecondInterval, Second) == 0 &&
                  offsetof(TDWSecondInterval, Fraction) == 4 && offsetof(TDWSecondInterval, IsNegative) == 8,
              "second interval layout");
static_assert(sizeof(TDWDayMinuteInterval) == 16 && offsetof(TDWDayMinuteInterval, Day) == 0 &&
                  offsetof(TDWDayMinuteInterval, Hour) == 4 && offsetof(TDWDayMinuteInterval, Minute) == 8 &&
                  offsetof(TDWDayMinuteInterval, IsNegative) == 12,
              "day-minute interval layout");
static_assert(sizeof(TDWMinuteSecondInterval) == 16 && offsetof(TDWMinuteSecondInterval, Minute) == 0 &&
                  offsetof(TDWMinuteSecondInterval, Second) == 4 && offsetof(TDWMinuteSecondInterval, Fraction) == 8 &&
                  offsetof(TDWMinuteSecondInterval, IsNegative) == 12,
              "minute-second interval layout");
static_assert(sizeof(TDWHourSecondInterval) == 20 && offsetof(TDWHourSecondInterval, Hour) == 0 &&
                  offsetof(TDWHourSecondInterval, Minute) == 4 && offsetof(TDWHourSecondInterval, Second) == 8 &&
                  offsetof(TDWHourSecondInterval, Fraction) == 12 && offsetof(TDWHourSecondInterval, IsNegative) == 16,
              "hour-second interval layout");
static_assert(sizeof(TDWDaySecondInterval) == 24 && offsetof(TDWDaySecondInterval, Day) == 0 &&
                  offsetof(TDWDaySecondInterval, Hour) == 4 && offsetof(TDWDaySecondInterval, Minute) == 8 &&
                  offsetof(TDWDaySecondInterval, Second) == 12 && offsetof(TDWDaySecondInterval, Fraction) == 16 &&
                  offsetof(TDWDaySecondInterval, IsNegative) == 20,
              "day-second interval layout");

namespace {

const char LOG_NAMESPACE[] = "Tavro::Ostrel";
const char LOG_CLASS[] = "TypeDescriptor";
const char LOG_FUNCTION[] = "GetDescriptorForStandardType";

// Fields of n unsigned 32-bit values from offset 0 followed by the sign flag.
std::vector<Field> IntervalFields(uint32_t in_valueCount)
{
    std::vector<Field> fields;
    for (uint32_t i = 0; i < in_valueCount; ++i)
    {
        fields.push_back({FIELD_UINT32, 4 * i, 4});
    }
    fields.push_back({FIELD_UINT8, 4 * in_valueCount, 1});
    return fields;
}

// The magnitude words, their count, the sign, the invalid mark and, last
// although first in memory, the exponent.
std::vector<Field> ExactNumericFields()
{
    std::vector<Field> fields;
    for (uint32_t k = 0; k < 14; ++k)
    {
        fields.push_back({FIELD_UINT32, 4 + 4 * k, 4});
    }
    fields.push_back({FIELD_UINT16, 60, 2});
    fields.push_back({FIELD_INT8, 64, 1});
    fields.push_back({FIELD_INT8, 65, 1});
    fields.push_back({FIELD_INT32, 0, 4});
    return fields;
}

// The shared descriptor of every standard type of fixed size.
class StandardDescriptors
{
public:
    StandardDescriptors()
    {
        Add({TDW_SQL_STINYINT}, TypeDescriptor(Field{FIELD_INT8, 0, 1}, 1));
        Add({TDW_SQL_BIT, TDW_SQL_UTINYINT}, TypeDescriptor(Field{FIELD_UINT8, 0, 1}, 1));
        Add({TDW_SQL_SSMALLINT}, TypeDescriptor(Field{FIELD_INT16, 0, 2}, 2));
        Add({TDW_SQL_USMALLINT}, TypeDescriptor(Field{FIELD_UINT16, 0, 2}, 2));
        Add({TDW_SQL_SINTEGER}, TypeDescriptor(Field{FIELD_INT32, 0, 4}, 4));
        Add({TDW_SQL_UINTEGER}, TypeDescriptor(Field{FIELD_UINT32, 0, 4}, 4));
        Add({TDW_SQL_SBIGINT}, TypeDescriptor(Field{FIELD_INT64, 0, 8}, 8));
        Add({TDW_SQL_UBIGINT}, TypeDescriptor(Field{FIELD_UINT64, 0, 8}, 8));
        Add({TDW_SQL_REAL}, TypeDescriptor(Field{FIELD_FLOAT, 0, 4}, 4));
        Add({TDW_SQL_FLOAT, TDW_SQL_DOUBLE}, TypeDescriptor(Field{FIELD_DOUBLE, 0, 8}, 8));
        Add({TDW_SQL_NUMERIC, TDW_SQL_DECIMAL},
            TypeDescriptor(ExactNumericFields(), sizeof(TDWExactNumericType), &TDWExactNumericType::Validate));
        Add({TDW_SQL_TYPE_DATE},
            TypeDescriptor({{FIELD_INT16, 0, 2}, {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2}}, sizeof(TDWDate)));
        Add({TDW_SQL_TYPE_TIME},
            TypeDescriptor({{FIELD_UINT16, 0, 2}, {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2}, {FIELD_UINT32, 8, 4}},
                           sizeof(TDWTime)));
        Add({TDW_SQL_TYPE_TIMESTAMP}, TypeDescriptor({{FIELD_INT16, 0, 2},
                                                      {FIELD_UINT16, 2, 2},
                                                      {FIELD_UINT16, 4, 2},
                                                      {FIELD_UINT16, 6, 2},
                                                      {FIELD_UINT16, 8, 2},
                                                      {FIELD_UINT16, 10, 2},
                                                      {FIELD_UINT32, 12, 4}},
                                                     sizeof(TDWTimestamp)));
        Add({TDW_SQL_GUID}, TypeDescriptor({{FIELD_UINT32, 0, 4},
                                            {FIELD_UINT16, 4, 2},
                                            {FIELD_UINT16, 6, 2},
                                            {FIELD_FIXED_BYTES, 8, 8},
                                            {FIELD_UINT8, 16, 1}},
                                           sizeof(TDWGuid)));
        Add({TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR,
             TDW_SQL_INTERVAL_MINUTE},
            TypeDescriptor(IntervalFields(1), sizeof(TDWSingleFieldInterval)));
        Add({TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
             TDW_SQL_INTERVAL_SECOND},
            TypeDescriptor(IntervalFields(2), sizeof(TDWYearMonthInterval)));
        Add({TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND},
            TypeDescriptor(IntervalFields(3), sizeof(TDWDayMinuteInterval)));
        Add({TDW_SQL_INTERVAL_HOUR_TO_SECOND}, TypeDescriptor(IntervalFields(4), sizeof(TDWHourSecondInterval)));
        Add({TDW_SQL_INTERVAL_DAY_TO_SECOND}, TypeDescriptor(IntervalFields(5), sizeof(TDWDaySecondInterval)));
    }

    const TypeDescriptor* Find(TDWType in_type) const
    {
        const auto found = m_descriptors.find(in_type);
        return found == m_descriptors.end() ? nullptr : &found->second;
    }

private:
    void Add(std::initializer_list<TDWType> in_types, const TypeDescriptor& in_descriptor)
    {
        for (TDWType type : in_types)
        {
            m_descriptors.emplace(type, in_descriptor);
        }
    }

    std::map<TDWType, TypeDescriptor> m_descriptors;
};

const StandardDescriptors& GetStandardDescriptors()
{
    static const StandardDescriptors s_descriptors;
    return s_descriptors;
}

bool IsCharacterOrBinary(TDWType in_type)
{
    return IsSqlCharacterType(in_type) || IsSqlBinaryType(in_type);
}

// The descriptor of varying bytes as long as the declared length. The byte
// count is taken in 64 bits: in 32 bits a long declared length would wrap
// to a small field.
TypeDescriptor VariableBytesDescriptor(const SqlTypeMetadata& in_metadata)
{
    const uint64_t unitBytes = EncodingInfo::GetNumBytesInCodeUnit(in_metadata.GetEncoding());
    const uint64_t length = in_metadata.GetLengthOrIntervalPrecision();
    if (length > UINT32_MAX / unitBytes)
    {
        TAVROTHROW(
            std::runtime_error("Tavro::TypeDescriptor::GetDescriptorForStandardType(): Length too large for a field."));
    }
    return TypeDescriptor(Field{FIELD_VAR_BYTES, 0, static_cast<uint32_t>(length * unitBytes)}, 0);
}

void ReportInvalidType(const SqlTypeMetadata& in_metadata)
{
    const int tdwType = static_cast<int>(in_metadata.GetTDWType());
    const int sqlType = static_cast<int>(in_metadata.GetSqlType());
    TAVRO_TRACE(1, "Invalid TDWType %d (SQL type is: %d)", tdwType, sqlType);
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if (nullptr == driver)
    {
        return;
    }
    ILogger* log = nullptr;
    try
    {
        log = driver->GetDriverLog();
        if (nullptr != log && log->GetLogLevel() >= LOG_ERROR)
        {
            log->LogError(LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "Invalid TDWType %d (SQL type is: %d)", tdwType,
                          sqlType);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION)
}

} // namespace

TypeDescriptor::TypeDescriptor(const Field& in_field, size_t in_typeSize, TypeValidator in_validator, void* in_context)
    : m_fields(1, in_field), m_typeSize(in_typeSize), m_validator(in_validator), m_context(in_context)
{
    if (0 != in_typeSize && in_typeSize < static_cast<size_t>(in_field.m_offset) + in_field.m_size)
    {
        TAVROTHROW(
            std::runtime_error("Tavro::TypeDescriptor::TypeDescriptor(const Field&, size_t): in_typeSize non-zero "
                               "and too small for given field."));
    }
}

TypeDescriptor::TypeDescriptor(const std::vector<Field>& in_fields, size_t in_typeSize, TypeValidator in_validator,
                               void* in_context)
    : m_fields(in_fields), m_typeSize(in_typeSize), m_validator(in_validator), m_context(in_context)
{
    if (in_fields.empty())
    {
        TAVROTHROW(std::runtime_error("Tavro::TypeDescriptor::TypeDescriptor(): in_fields is empty."));
    }
    TAVRO_ASSERT(in_fields.size() < UINT32_MAX);

    std::vector<Field> byOffset(in_fields);
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [](const Field& in_left, const Field& in_right) { return in_left.m_offset < in_right.m_offset; });
    for (size_t i = 1; i < byOffset.size(); ++i)
    {
        const Field& previous = byOffset[i - 1];
        if (byOffset[i].m_offset < static_cast<uint64_t>(previous.m_offset) + previous.m_size)
        {
            TAVROTHROW(std::runtime_error("Tavro::TypeDescriptor::TypeDescriptor(): Fields overlap."));
        }
        if (FIELD_VAR_BYTES == previous.m_type)
        {
            TAVROTHROW(std::runtime_error(
                "Tavro::TypeDescriptor::TypeDescriptor(): Only highest-offset field may be of type FIELD_VAR_BYTES."));
        }
    }
    const Field& last = byOffset.back();
    if (0 != in_typeSize && in_typeSize < static_cast<uint64_t>(last.m_offset) + last.m_size)
    {
        TAVROTHROW(std::runtime_error("Tavro::TypeDescriptor::TypeDescriptor(const std::vector<Field>&, size_t): "
                                      "in_typeSize non-zero and too small for given field(s)."));
    }
}

TypeDescriptor TypeDescriptor::GetDescriptorForStandardType(const SqlTypeMetadata& in_metadata)
{
    if (0 != in_metadata.GetUserDataType() || 1 != in_metadata.GetDataTypeVersion())
    {
        TAVROTHROW(
            std::runtime_error("Tavro::TypeDescriptor::GetDescriptorForStandardType(): Non-standard type given."));
    }
    const TDWType type = in_metadata.GetTDWType();
    if (type < TDW_SQL_CHAR || type > TDW_SQL_GUID)
    {
        ReportInvalidType(in_metadata);
        TAVROTHROW(std::runtime_error("Tavro::TypeDescriptor::GetDescriptorForStandardType(): Invalid TDWType."));
    }
    if (IsCharacterOrBinary(type))
    {
        return VariableBytesDescriptor(in_metadata);
    }
    const TypeDescriptor* shared = GetStandardDescriptors().Find(type);
    TAVRO_ASSERT(shared);
    return *shared;
}

} // namespace DSI
} // namespace Tavro
