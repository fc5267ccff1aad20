// Dates, times and timestamps as text, in both directions: SQL values into
// the application's character buffers (terminated) and the application's
// date, time and timestamp structures into SQL character values (not
// terminated). Text forms: [-]YYYY-MM-DD, hh:mm:ss[.f...] and
// [-]YYYY-MM-DD hh:mm:ss[.f...], every field zero-padded, with p fraction
// digits (p the fractional-seconds precision, 0 to 9; larger values count
// as 9). The fraction is shown when p > 0 and it is not zero, or when the
// driver keeps zero fractions (ConversionUtilities::s_keepZeroTimeFraction,
// s_keepZeroTimestampFraction).
//
// Results: a date must be valid (22008); a buffer without room for the text
// and its terminator is 22003 with nothing written. A time or timestamp is
// written as it is; only fraction digits may be cut for a short buffer, and
// whenever a non-zero fraction digit is not written 01004 is posted. Wide
// timestamps are written whole or not at all.
//
// Parameters: the structure must be valid (22008). A date or time that does
// not fit the column is 22003, a timestamp 22001; a timestamp fraction with
// more significant digits than p is 22015.
//
// The length word reports the full text's length (bytes, or code units
// times their size), never the terminator.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class DateTimeTypesConversion
{
public:
    DateTimeTypesConversion() = delete;

    // ---- SQL values into application text, terminated ---------------------

    static void ConvertDateToChar(const short& in_year, const unsigned short& in_month, const unsigned short& in_day,
                                  char* in_target, int64_t& io_length, IConversionListener& in_listener);
    static void ConvertDateToWChar(const short& in_year, const unsigned short& in_month,
                                   const unsigned short& in_day, void* in_target, int64_t& io_length,
                                   EncodingType in_encoding, IConversionListener& in_listener);

    static void ConvertTimeToChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                  const unsigned short& in_second, const unsigned int& in_fraction,
                                  int16_t in_precision, char* in_target, int64_t& io_length,
                                  IConversionListener& in_listener);
    static void ConvertTimeToWChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                   const unsigned short& in_second, const unsigned int& in_fraction,
                                   int16_t in_precision, void* in_target, int64_t& io_length,
                                   EncodingType in_encoding, IConversionListener& in_listener);

    static void ConvertTimestampToChar(const short& in_year, const unsigned short& in_month,
                                       const unsigned short& in_day, const unsigned short& in_hour,
                                       const unsigned short& in_minute, const unsigned short& in_second,
                                       const unsigned int& in_fraction, int16_t in_precision, char* in_target,
                                       int64_t& io_length, IConversionListener& in_listener);
    static void ConvertTimestampToWChar(const short& in_year, const unsigned short& in_month,
                                        const unsigned short& in_day, const unsigned short& in_hour,
                                        const unsigned short& in_minute, const unsigned short& in_second,
                                        const unsigned int& in_fraction, int16_t in_precision, void* in_target,
                                        int64_t& io_length, EncodingType in_encoding,
                                        IConversionListener& in_listener);

    // ---- Application structures into SQL text, not terminated -------------

    static void ConvertCDateToChar(const short& in_year, const unsigned short& in_month,
                                   const unsigned short& in_day, char* in_target, int64_t& io_length,
                                   IConversionListener& in_listener);
    static void ConvertCDateToWChar(const short& in_year, const unsigned short& in_month,
                                    const unsigned short& in_day, void* in_target, int64_t& io_length,
                                    EncodingType in_encoding, IConversionListener& in_listener);

    /// A C time has no fraction: it shows p zeros only when the driver keeps
    /// zero fractions. The length word becomes the characters written.
    static void ConvertCTimeToChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                   const unsigned short& in_second, const unsigned int& in_fraction,
                                   int16_t in_precision, char* in_target, int64_t& io_length,
                                   IConversionListener& in_listener);
    static void ConvertCTimeToWChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                    const unsigned short& in_second, const unsigned int& in_fraction,
                                    int16_t in_precision, void* in_target, int64_t& io_length,
                                    EncodingType in_encoding, IConversionListener& in_listener);

    /// A zero byte follows the text when the target has room for it.
    static void ConvertCTimestampToChar(const short& in_year, const unsigned short& in_month,
                                        const unsigned short& in_day, const unsigned short& in_hour,
                                        const unsigned short& in_minute, const unsigned short& in_second,
                                        const unsigned int& in_fraction, int16_t in_precision, char* in_target,
                                        int64_t& io_length, IConversionListener& in_listener);
    static void ConvertCTimestampToWChar(const short& in_year, const unsigned short& in_month,
                                         const unsigned short& in_day, const unsigned short& in_hour,
                                         const unsigned short& in_minute, const unsigned short& in_second,
                                         const unsigned int& in_fraction, int16_t in_precision, void* in_target,
                                         int64_t& io_length, EncodingType in_encoding,
                                         IConversionListener& in_listener);

    // ---- Shared -------------------------------------------------------------

    /// Values from fields, unchecked (the value classes' own constructors
    /// refuse invalid fields).
    static TDWDate MakeDate(short in_year, unsigned short in_month, unsigned short in_day)
    {
        TDWDate date;
        date.Year = in_year;
        date.Month = in_month;
        date.Day = in_day;
        return date;
    }

    static TDWTime MakeTime(unsigned short in_hour, unsigned short in_minute, unsigned short in_second,
                            unsigned int in_fraction)
    {
        TDWTime time;
        time.Hour = in_hour;
        time.Minute = in_minute;
        time.Second = in_second;
        time.Fraction = in_fraction;
        return time;
    }

    /// Today in the process's local time zone.
    static TDWDate GetCurrentDate();

    /// The precision as a count of fraction digits: 0 to 9.
    static unsigned short ClampPrecision(int16_t in_precision)
    {
        if (in_precision < 0)
        {
            return 0;
        }
        return static_cast<unsigned short>(in_precision > 9 ? 9 : in_precision);
    }

    /// 10^(9 - p): the nanoseconds one unit of the last of p digits stands
    /// for.
    static unsigned int FractionUnit(unsigned short in_precision);
};

} // namespace Support
} // namespace Tavro
