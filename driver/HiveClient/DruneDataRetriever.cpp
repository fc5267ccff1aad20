/*
 * Turns the cells of a fetched result into the driver's typed values and words the errors for
 * cells that cannot be turned. Character and binary cells are copied piece by piece, while
 * decimals, dates, timestamps and intervals are parsed from their text straight into the object
 * that the buffer of io_data holds. That object must already be of the class the function casts
 * to. The functions keep no state between calls, so a caller reading in pieces carries the offset
 * itself.
 */
#include "driver/HiveClient/DruneDataRetriever.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneHS2ColumnarResultColPreparer.h"

#include "DSI/DSITypeUtilities.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/IWarningListener.h"
#include "Support/NumberCast.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cctype>
#include <string>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

// A value that the map lacks comes back as its decimal number, so that an error text can be made
// for it too.
std::string DruneCTypeName(int32_t in_type)
{
    const auto found = C_TYPENAME_MAP.find(static_cast<DruneCType>(in_type));
    return C_TYPENAME_MAP.end() == found ? std::to_string(in_type) : found->second;
}

// Copies one piece of a cell from in_offset on and returns whether more is left; -1 as in_maxSize
// means no limit. With 10 bytes and a limit of 4, offset 4 leaves 6, copies 4 and returns true;
// offset 8 copies the last 2 and returns false.
bool RetrieveStringData(const void* in_data, uint64_t in_length, Support::SqlData& io_data, int64_t in_offset,
                        int64_t in_maxSize)
{
    const int64_t remaining = static_cast<int64_t>(in_length) - in_offset;
    // An empty cell, or an offset at or past its end, gives length 0 and no more data.
    if (remaining <= 0)
    {
        io_data.SetLength(0);
        return false;
    }
    const bool more = (-1 != in_maxSize) && (remaining > in_maxSize);
    const int64_t count = more ? in_maxSize : remaining;
    // The length is set before GetBuffer is called, so that the pointer copied to belongs to the
    // new length.
    io_data.SetLength(Support::tavro_number_cast_throw<uint32_t>(count, __func__, __FILE__, __LINE__));
    std::memcpy(io_data.GetBuffer(), static_cast<const char*>(in_data) + in_offset, static_cast<size_t>(count));
    return more;
}

// Parses the text with its own scale, then brings it down to the column's scale when it has more
// fraction digits. For a column of scale 2, `1.5` stays as parsed, `1.500` loses only a zero and
// does not warn, and `1.239` loses value and warns.
void RetrieveDecimalData(const char* in_text, uint64_t in_length, Support::SqlData& io_data, uint64_t in_row,
                         uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                         Support::IWarningListener* in_listener)
{
    Support::TDWExactNumericType& value = *static_cast<Support::TDWExactNumericType*>(io_data.GetBuffer());
    value.Set(in_text, static_cast<size_t>(in_length), true);
    if (value.GetScale() <= in_metadata.GetScale())
    {
        return;
    }
    // The surplus fraction digits go also without a listener, so that the
    // value always fits the column's scale. Only digits with value lost
    // warn: the server writes a DECIMAL(38,0) zero as `0.0`, and a warning
    // there reads as more data to come to clients such as pyodbc.
    const Support::TDWExactNumericType received = value;
    // SetScale stands first in the test so that it runs without a listener too. The warning shows
    // the copy taken before it, which still has the digits that were cut.
    if (value.SetScale(in_metadata.GetScale()) && (nullptr != in_listener))
    {
        in_listener->PostWarning(Support::DIAG_GENERAL_WARNING, DRUNE_ERROR,
                                 tavro_wstring(L"DruneDecimalRightTruncationWarning"),
                                 {tavro_wstring(received.ToString(true))}, static_cast<int64_t>(in_row), in_column);
    }
}

namespace {

// Whether the year of a date's or a timestamp's text has more than four
// digits (a sign may lead it): Spark's go on past 9999-12-31, where the
// driver's end.
bool IsYearWiderThanFourDigits(std::string_view in_text)
{
    // A sign is not counted as a digit: `+12024-01-01` has five digits from position 1 and is too
    // wide, while `-0044-03-15` has four and passes.
    size_t position = (!in_text.empty() && ('+' == in_text[0] || '-' == in_text[0])) ? 1 : 0;
    const size_t first = position;
    // std::isdigit is defined only for EOF and the values of unsigned char, so a char that may be
    // negative is cast first.
    while ((position < in_text.size()) && std::isdigit(static_cast<unsigned char>(in_text[position])))
    {
        ++position;
    }
    return position - first > 4;
}

} // namespace

void RetrieveDateData(std::string_view in_text, Support::SqlData& io_data, uint16_t in_column)
{
    // Tested before parsing, so that a year such as 10000 is reported as a field overflow, with
    // the server's text and the column counted from 1.
    if (IsYearWiderThanFourDigits(in_text))
    {
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_DATETIME_FIELD_OVERFLOW, DRUNE_ERROR, tavro_wstring(L"DruneDatePastYear9999"),
            {tavro_wstring(std::to_string(in_column + 1)), tavro_wstring(std::string(in_text))}));
    }
    static_cast<Support::TDWDate*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), true);
}

void RetrieveTimestampData(std::string_view in_text, Support::SqlData& io_data, uint16_t in_column)
{
    if (IsYearWiderThanFourDigits(in_text))
    {
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_DATETIME_FIELD_OVERFLOW, DRUNE_ERROR, tavro_wstring(L"DruneTimestampPastYear9999"),
            {tavro_wstring(std::to_string(in_column + 1)), tavro_wstring(std::string(in_text))}));
    }
    static_cast<Support::TDWTimestamp*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), true);
}

namespace {

// For the interval classes whose Set takes the leading field's precision only;
// SetFractionalInterval serves those that take a fraction precision too.
template <class Interval>
void SetLeadingInterval(std::string_view in_text, Support::SqlData& io_data, uint32_t in_leading)
{
    static_cast<Interval*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), in_leading, true);
}

template <class Interval>
void SetFractionalInterval(std::string_view in_text, Support::SqlData& io_data, uint32_t in_leading,
                           uint32_t in_fraction)
{
    static_cast<Interval*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), in_leading, in_fraction, true);
}

} // namespace

// Each interval type has a holder of its own: the text is parsed by the class
// the holder keeps, never read as another interval class.
void RetrieveIntervalData(std::string_view in_text, Support::SqlData& io_data,
                          const Support::SqlTypeMetadata& in_metadata)
{
    using namespace Support;
    // Both precisions are worked out before the type is looked at; YEAR TO MONTH and DAY TO SECOND
    // then parse without them.
    const uint32_t leading = tavro_number_cast_throw<uint32_t>(in_metadata.GetLengthOrIntervalPrecision(), __func__, __FILE__, __LINE__);
    // A negative precision counts as 0, since -1 cast as it is would become 4294967295.
    const uint32_t fraction = static_cast<uint32_t>(in_metadata.GetPrecision() < 0 ? 0 : in_metadata.GetPrecision());
    switch (in_metadata.GetTDWType())
    {
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        static_cast<TDWYearMonthInterval*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), true);
        return;
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        static_cast<TDWDaySecondInterval*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), true);
        return;
    case TDW_SQL_INTERVAL_YEAR:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
        SetLeadingInterval<TDWSingleFieldInterval>(in_text, io_data, leading);
        return;
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        SetLeadingInterval<TDWDayHourInterval>(in_text, io_data, leading);
        return;
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        SetLeadingInterval<TDWDayMinuteInterval>(in_text, io_data, leading);
        return;
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        SetLeadingInterval<TDWHourMinuteInterval>(in_text, io_data, leading);
        return;
    case TDW_SQL_INTERVAL_SECOND:
        SetFractionalInterval<TDWSecondInterval>(in_text, io_data, leading, fraction);
        return;
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        SetFractionalInterval<TDWHourSecondInterval>(in_text, io_data, leading, fraction);
        return;
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        SetFractionalInterval<TDWMinuteSecondInterval>(in_text, io_data, leading, fraction);
        return;
    default:
        // A column whose type is none of these intervals has no class here to parse its text, so
        // the call itself is the error.
        TAVROTHROW_INVALID_OPR(tavro_wstring(L"RetrieveIntervalData"));
    }
}

// The message takes the value, the source type and the target type in this order, both types by
// the name DruneCTypeName finds.
void ThrowDataConversionError(const std::string& in_valueText, DruneCType in_source, DruneCType in_target)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(L"DataConversionError"),
                                       {tavro_wstring(in_valueText), tavro_wstring(DruneCTypeName(in_source)),
                                        tavro_wstring(DruneCTypeName(in_target))}));
}

// Gives `0x` and two hex digits for each byte: 3 bytes make a text of 8 characters, and no bytes
// leave just `0x`.
std::string DruneBinaryValueText(std::string_view in_bytes)
{
    std::string text(2 + 2 * in_bytes.size(), '\0');
    text[0] = '0';
    text[1] = 'x';
    // The digits are written into the string's own storage behind the prefix, so the size set
    // above must leave room for two per byte.
    DSI::DSITypeUtilities::BinaryToHexString(reinterpret_cast<const unsigned char*>(in_bytes.data()),
                                             in_bytes.size(), &text[2]);
    return text;
}

// Columns count from 0 in the code and from 1 in the message: in_column 0 is reported as column 1.
void ThrowColumnMemberNotSet(uint16_t in_column, const char* in_member)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring(L"DruneRowSetColumnMemberNotSet"),
                                       {tavro_wstring(std::to_string(in_column + 1)), tavro_wstring(in_member)}));
}

// The message takes the column, the values found and the rows in this order; the two counts
// swapped would still compile and mislead the reader.
void ThrowColumnTooShort(uint16_t in_column, uint64_t in_values, int64_t in_rows)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring(L"DruneRowSetColumnTooShort"),
                                       {tavro_wstring(std::to_string(in_column + 1)),
                                        tavro_wstring(std::to_string(in_values)), tavro_wstring(std::to_string(in_rows))}));
}

} // namespace Drune
} // namespace Tavro
