// Text into intervals, in both directions: application text into the
// thirteen SQL interval values (parameters) and SQL text into the ODBC
// interval structure (results). A value is an ODBC interval literal, such as
// INTERVAL -'1 2:30:00.5' DAY(3) TO SECOND(2), or plain field text read for
// the target's kind ("1 2:30", "90", "1-6"). Fields carry into the target's
// first field ("1 30" into DAY TO HOUR is 2 days 6 hours); what cannot be
// carried into its last field is cut, a warning for a result and an error
// for a parameter.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/IntervalParser/IntervalData.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {

class IntervalParserFacade;

/// The outcome of reading interval text.
enum ConversionStatus : int32_t
{
    CONVERSION_STATUS_SUCCESS = 0,
    CONVERSION_STATUS_INVALID_TEXT = 1,
    /// Interval field overflow, side invalid (too many fraction digits).
    CONVERSION_STATUS_FIELD_OVERFLOW = 2,
    CONVERSION_STATUS_NEGATIVE_OVERFLOW = 3,
    CONVERSION_STATUS_POSITIVE_OVERFLOW = 4,
    CONVERSION_STATUS_NEGATIVE_TRUNCATION = 5,
    CONVERSION_STATUS_POSITIVE_TRUNCATION = 6
};

/// The fields present in parsed text, as bits.
enum IntervalFieldBits : uint8_t
{
    INTERVAL_FIELD_YEAR = 1,
    INTERVAL_FIELD_MONTH = 2,
    INTERVAL_FIELD_DAY = 1,
    INTERVAL_FIELD_HOUR = 2,
    INTERVAL_FIELD_MINUTE = 4,
    INTERVAL_FIELD_SECOND = 8
};

/// Parsed YEAR, MONTH or YEAR TO MONTH text.
struct YearMonthValueStruct
{
    uint32_t m_year = 0;
    uint32_t m_month = 0;
    /// From a literal's qualifier, when m_hasLeadingPrecision.
    uint32_t m_leadingPrecision = 2;
    bool m_isNegative = false;
    bool m_hasLeadingPrecision = false;
    /// INTERVAL_FIELD_YEAR, INTERVAL_FIELD_MONTH or both.
    uint8_t m_fields = 0;
};

/// Parsed day-time text. The fraction is kept as written: its digits as a
/// number and their count (leading zeros included).
struct DaySecondValueStruct
{
    uint32_t m_day = 0;
    uint32_t m_hour = 0;
    uint32_t m_minute = 0;
    uint32_t m_second = 0;
    uint32_t m_fraction = 0;
    uint32_t m_fractionDigits = 0;
    /// From a literal's qualifier, when the flags say so.
    uint32_t m_leadingPrecision = 2;
    int16_t m_fractionalPrecision = 6;
    bool m_isNegative = false;
    bool m_hasLeadingPrecision = false;
    bool m_hasFractionalPrecision = false;
    /// INTERVAL_FIELD_DAY to INTERVAL_FIELD_SECOND.
    uint8_t m_fields = 0;
};

class CharToIntervalTypesConversion
{
public:
    CharToIntervalTypesConversion() = delete;

    /// Text into the SQL interval value of type T (a parameter), written at
    /// in_target with the length word set to the value's size.
    template <TDWType T>
    static void ConvertToSqlInterval(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                                     uint64_t in_leadingPrecision, IConversionListener& in_listener,
                                     IntervalParserFacade& in_parser)
    {
        Convert<T>(in_text, in_length, in_target, io_length, 0, in_leadingPrecision, in_listener, in_parser);
    }

    /// The same for the SQL interval types with seconds.
    template <TDWType T>
    static void ConvertToSqlIntervalSeconds(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                                            int16_t in_fractionalPrecision, uint64_t in_leadingPrecision,
                                            IConversionListener& in_listener, IntervalParserFacade& in_parser)
    {
        Convert<T>(in_text, in_length, in_target, io_length, in_fractionalPrecision, in_leadingPrecision, in_listener,
                   in_parser);
    }

    /// Text into the ODBC interval structure of C type T (a result); the
    /// length word becomes 28.
    template <TDWType T>
    static void ConvertToCInterval(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                                   uint64_t in_leadingPrecision, IConversionListener& in_listener,
                                   IntervalParserFacade& in_parser)
    {
        Convert<T>(in_text, in_length, in_target, io_length, 0, in_leadingPrecision, in_listener, in_parser);
    }

    /// The same for the C interval types with seconds.
    template <TDWType T>
    static void ConvertToCIntervalSeconds(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                                          int16_t in_fractionalPrecision, uint64_t in_leadingPrecision,
                                          IConversionListener& in_listener, IntervalParserFacade& in_parser)
    {
        Convert<T>(in_text, in_length, in_target, io_length, in_fractionalPrecision, in_leadingPrecision, in_listener,
                   in_parser);
    }

    /// Wide text, narrowed first (22018 when it cannot be), into an SQL
    /// interval value or a C interval structure. A null parser means one
    /// made for this value.
    template <TDWType T>
    static void ConvertWCharToSqlInterval(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                          void* in_target, int64_t& io_length, int16_t in_fractionalPrecision,
                                          uint64_t in_leadingPrecision, IConversionListener& in_listener,
                                          IntervalParserFacade* in_parser);
    template <TDWType T>
    static void ConvertWCharToCInterval(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                        void* in_target, int64_t& io_length, int16_t in_fractionalPrecision,
                                        uint64_t in_leadingPrecision, IConversionListener& in_listener,
                                        IntervalParserFacade* in_parser)
    {
        ConvertWCharToSqlInterval<T>(in_text, in_byteLength, in_encoding, in_target, io_length, in_fractionalPrecision,
                                     in_leadingPrecision, in_listener, in_parser);
    }

    /// Either direction: T an SQL interval type (parameter) or a C interval
    /// type (result).
    template <TDWType T>
    static void Convert(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                        int16_t in_fractionalPrecision, uint64_t in_leadingPrecision, IConversionListener& in_listener,
                        IntervalParserFacade& in_parser);

    /// A literal of the kind, or plain text read for it.
    static ConversionStatus CharIntervalLiteralToYearMonthInterval(const char* in_text, size_t in_length,
                                                                   YearMonthValueStruct& out_value,
                                                                   IntervalType in_kind,
                                                                   IntervalParserFacade& in_parser);
    static ConversionStatus CharToYearMonthInterval(const char* in_text, size_t in_length,
                                                    YearMonthValueStruct& out_value, IntervalType in_kind);
    static ConversionStatus CharIntervalLiteralToDaySecondInterval(const char* in_text, size_t in_length,
                                                                   DaySecondValueStruct& out_value,
                                                                   IntervalType in_kind,
                                                                   IntervalParserFacade& in_parser);
    static ConversionStatus CharToDaySecondInterval(const char* in_text, size_t in_length,
                                                    DaySecondValueStruct& out_value, IntervalType in_kind);

    /// One field at io_cursor: the leading field up to 9 digits (a tenth is
    /// an overflow by the sign), any other 1 or 2 digits.
    static ConversionStatus ParseIntervalField(const char*& io_cursor, const char* in_end, bool in_leading,
                                               bool in_negative, uint32_t& out_value);

    /// Posts the result of a status for a result (SQL to C) or a parameter.
    static void ConvertErrorPosting(ConversionStatus in_status, bool in_parameterDirection,
                                    IConversionListener& in_listener);
};

} // namespace Support
} // namespace Tavro
