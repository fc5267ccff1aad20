// Floats and doubles as text in a buffer of limited size, under the ODBC
// rules for a number that does not fit, and the parameter conversions of C
// floats and doubles into exact values and single-field intervals.
//
// The text of a value read has 7 significant digits for a float source and
// 15 for a double (not enough to read the same value back: it is what users
// see in reports),
// fixed notation for magnitudes from 10^-precision to 2147483647 and an
// exponent of three digits beyond ("3e+009"), whatever the C library's
// locale. The text of a parameter value is the shortest that reads back as
// the same float or double ("0.1", "1e+22", "1.7976931348623157e+308"): a
// server must store the value the application sent. NaN and the infinities
// are "NaN", "INFINITY" and "-INFINITY".
//
// Fit rules (room: the capacity less one code unit for the terminator when
// the caller asks for one):
//   - text that fits is written whole;
//   - fixed notation: the digits before the point (and the sign) must fit,
//     else 22003 and nothing is written; otherwise fraction digits are cut
//     (a point left bare goes too) with 01S07;
//   - exponent form: the sign, the first digit and the exponent must fit,
//     else 22003 and nothing is written; otherwise mantissa fraction digits
//     are cut with 01S07 and the exponent kept;
//   - NaN and the infinities are never cut: 22003 when they do not fit.
// The length word reports the length of the whole text (narrow bytes, or
// code units times their size for wide text), also when it was cut.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace Tavro {
namespace Support {

class tavro_wstring;

/// float for TDW_C_FLOAT and TDW_SQL_REAL, double for TDW_C_DOUBLE,
/// TDW_SQL_FLOAT and TDW_SQL_DOUBLE.
template <TDWType T>
using ApproxNativeType = NativeType<T>;

namespace ApproxNumImpl {

/// The float or double at in_source, in native byte order.
template <TDWType T>
ApproxNativeType<T> ReadSource(const void* in_source)
{
    ApproxNativeType<T> value;
    std::memcpy(&value, in_source, sizeof value);
    return value;
}

} // namespace ApproxNumImpl

class ApproxNumTypesConversion
{
public:
    ApproxNumTypesConversion() = delete;

    /// Narrow text of the float or double at in_source. A null target only
    /// sets the length.
    template <TDWType T, bool in_terminate>
    static void ConvertToChar(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                              IConversionListener& in_listener);

    /// The same text in the code units of in_encoding.
    template <TDWType T, bool in_terminate>
    static void ConvertToWChar(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                               EncodingType in_encoding, IConversionListener& in_listener);

    /// The shortest narrow text that reads back as the float or double at
    /// in_source, under the same fit rules, without a terminator: the text
    /// of a parameter value.
    template <TDWType T>
    static void ConvertToShortestChar(const void* in_source, void* in_target, int64_t& io_length,
                                      IConversionListener& in_listener);

    /// The same text in the code units of in_encoding.
    template <TDWType T>
    static void ConvertToShortestWChar(const void* in_source, void* in_target, int64_t& io_length,
                                       EncodingType in_encoding, IConversionListener& in_listener);

    /// NaN_STR, POS_INF_STR or NEG_INF_STR, whole or not at all.
    static void ConvertSpecialToChar(const std::string& in_text, void* in_target, int64_t& io_length,
                                     IConversionListener& in_listener, bool in_terminate);
    static void ConvertSpecialToWChar(const tavro_wstring& in_text, void* in_target, int64_t& io_length,
                                      EncodingType in_encoding, IConversionListener& in_listener, bool in_terminate);

    /// The value into an exact value at the SQL scale, for a NUMERIC or
    /// DECIMAL parameter of the given precision: 22003 when its digits do not
    /// fit (or it is NaN or infinite), 01S07 when non-zero digits were cut by
    /// the scale. The length word becomes the size of the exact value.
    template <class T>
    static void ConvertCApproxNumToSqlNumeric(const T& in_value, TDWExactNumericType* out_target, int64_t& io_length,
                                              const int16_t& in_scale, const int16_t& in_precision,
                                              IConversionListener& in_listener, bool in_rounding);

    /// The value into a single-field interval parameter (TDWSingleFieldInterval,
    /// or TDWSecondInterval for TDW_SQL_INTERVAL_SECOND); the caller sets the
    /// length word.
    template <TDWType C, TDWType S, class Interval>
    static void ConvertCApproxNumToSqlSingleFieldInterval(ApproxNativeType<C> in_value, Interval& out_target,
                                                          uint64_t in_leadingPrecision,
                                                          int16_t in_fractionalPrecision,
                                                          IConversionListener& in_listener);

    /// A REAL, FLOAT or DOUBLE result into an SQL_INTERVAL_STRUCT of type
    /// SQL_IS_SECOND (C = TDW_C_INTERVAL_SECOND).
    template <TDWType S, TDWType C>
    static void ConvertToSingleFieldInterval(const void* in_source, int64_t in_sourceLength, void* in_target,
                                             int64_t& io_length, uint64_t in_leadingPrecision,
                                             int16_t in_fractionalPrecision, IConversionListener& in_listener);

    // The shared bodies of the templates above.

    /// Writes the text of in_value at in_precision digits (7 or 15) into
    /// out_text (32 bytes), or with in_shortest the fewest digits that read
    /// back as the same float (precision 7) or double (15). Returns its
    /// length; NaN and infinities are not passed.
    static size_t BuildText(double in_value, uint16_t in_precision, bool in_shortest, char* out_text);

    static void WriteNarrowText(double in_value, uint16_t in_precision, void* in_target, int64_t& io_length,
                                IConversionListener& in_listener, bool in_terminate, bool in_shortest = false);
    static void WriteWideText(double in_value, uint16_t in_precision, void* in_target, int64_t& io_length,
                              EncodingType in_encoding, IConversionListener& in_listener, bool in_terminate,
                              bool in_shortest = false);

    /// 7 for float, 15 for double.
    template <class T>
    static constexpr uint16_t PrecisionOf()
    {
        return std::is_same<T, float>::value ? 7 : 15;
    }
};

/// How much of a float text fits in a room of characters.
enum class FloatTextFit
{
    WHOLE,
    CUT,
    NO_ROOM
};

/// Applies the fit rules to the text (in_length characters) for in_room
/// characters (negative: no room at all). On CUT the text is shortened in
/// place (an exponent moves up behind the kept mantissa digits) and
/// out_kept holds the characters to write; on WHOLE it holds in_length.
FloatTextFit FitFloatText(char* io_text, size_t in_length, int64_t in_room, size_t& out_kept);

template <TDWType T, bool in_terminate>
void ApproxNumTypesConversion::ConvertToChar(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                                             IConversionListener& in_listener)
{
    const ApproxNativeType<T> value = ApproxNumImpl::ReadSource<T>(in_source);
    WriteNarrowText(static_cast<double>(value), PrecisionOf<ApproxNativeType<T>>(), in_target, io_length,
                    in_listener, in_terminate);
}

template <TDWType T, bool in_terminate>
void ApproxNumTypesConversion::ConvertToWChar(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                                              EncodingType in_encoding, IConversionListener& in_listener)
{
    const ApproxNativeType<T> value = ApproxNumImpl::ReadSource<T>(in_source);
    WriteWideText(static_cast<double>(value), PrecisionOf<ApproxNativeType<T>>(), in_target, io_length,
                  in_encoding, in_listener, in_terminate);
}

template <TDWType T>
void ApproxNumTypesConversion::ConvertToShortestChar(const void* in_source, void* in_target, int64_t& io_length,
                                                     IConversionListener& in_listener)
{
    const ApproxNativeType<T> value = ApproxNumImpl::ReadSource<T>(in_source);
    WriteNarrowText(static_cast<double>(value), PrecisionOf<ApproxNativeType<T>>(), in_target, io_length, in_listener,
                    false, true);
}

template <TDWType T>
void ApproxNumTypesConversion::ConvertToShortestWChar(const void* in_source, void* in_target, int64_t& io_length,
                                                      EncodingType in_encoding, IConversionListener& in_listener)
{
    const ApproxNativeType<T> value = ApproxNumImpl::ReadSource<T>(in_source);
    WriteWideText(static_cast<double>(value), PrecisionOf<ApproxNativeType<T>>(), in_target, io_length, in_encoding,
                  in_listener, false, true);
}

} // namespace Support
} // namespace Tavro
