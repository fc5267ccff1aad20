// Interval parameters: an application's SQL_INTERVAL_STRUCT bound under a C
// interval type into SQL text, into the SQL interval values of its block
// and, for the single-field kinds, into SQL integers and exact numbers. A
// parameter loses nothing silently: what cannot be carried over is refused
// with an error (22015 for interval fields, 22003 for numbers, 22001 for
// text). The structure's interval_type is never read: the bound C type
// alone says which members count.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/IntervalText.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {

class TDWExactNumericType;

/// An application's leading precision as the text of a parameter uses it:
/// at most the nine digits a valid leading field has.
constexpr uint64_t CappedLeadingPrecision(uint64_t in_leadingPrecision)
{
    return in_leadingPrecision < 9 ? in_leadingPrecision : 9;
}

/// An application's fractional precision as a text size counts it: 0 to 9.
constexpr int16_t ClampedFractionalPrecision(int16_t in_fractionalPrecision)
{
    return in_fractionalPrecision < 0 ? 0 : (in_fractionalPrecision > 9 ? 9 : in_fractionalPrecision);
}

class CIntervalTypesConversion
{
public:
    CIntervalTypesConversion() = delete;

    /// The text of the value of kind in_kind, checked first: a member out of
    /// its range gives 22015 (invalid side); a fractional precision outside
    /// 0 to 9 on a kind with seconds 22015 "InvalidFractionalPrecision"; a
    /// leading field of more digits than in_leadingPrecision 22015
    /// "InvalidLeadingPrecision": false, nothing built. A fraction with more
    /// digits than the fractional precision (any non-zero one at 0) posts
    /// "InvalidFractionalPrecision" and leaves zeros in its place. The
    /// leading field is padded to at most nine digits.
    static bool BuildIntervalParameterText(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                           uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                           IntervalText& out_text, IConversionListener& in_listener);

    /// The text without a terminator into the in_io_length bytes at
    /// in_target: 22001 and nothing written when it is longer, else the
    /// length word becomes its length.
    template <TDWType C>
    static void ConvertCIntervalToSqlChar(const SQL_INTERVAL_STRUCT& in_value, uint64_t in_leadingPrecision,
                                          int16_t in_fractionalPrecision, char* in_target, int64_t& io_length,
                                          IConversionListener& in_listener)
    {
        ConvertToSqlChar(GetIntervalKind(C), in_value, in_leadingPrecision, in_fractionalPrecision, in_target,
                         io_length, in_listener);
    }

    /// The same text, one code unit of in_encoding per character, counted in
    /// bytes.
    template <TDWType C>
    static void ConvertCIntervalToSqlWChar(const SQL_INTERVAL_STRUCT& in_value, uint64_t in_leadingPrecision,
                                           int16_t in_fractionalPrecision, void* in_target,
                                           EncodingType in_encoding, int64_t& io_length,
                                           IConversionListener& in_listener)
    {
        ConvertToSqlWChar(GetIntervalKind(C), in_value, in_leadingPrecision, in_fractionalPrecision, in_target,
                          in_encoding, io_length, in_listener);
    }

    /// The text into io_buffer, made the size of the longest text of the
    /// kind (one more for a terminator, which follows the text); out_first
    /// is the text's first character. Null and an empty buffer when the
    /// value is refused.
    template <TDWType C>
    static void ConvertCIntervalToAnsiCharArray(const SQL_INTERVAL_STRUCT& in_value, uint64_t in_leadingPrecision,
                                                int16_t in_fractionalPrecision, AutoArrayPtr<char>& io_buffer,
                                                char*& out_first, IConversionListener& in_listener)
    {
        ToAnsiCharArray(GetIntervalKind(C), in_value, in_leadingPrecision, in_fractionalPrecision,
                        ComputeCIntervalToSqlCharSize<C>(CappedLeadingPrecision(in_leadingPrecision),
                                                         ClampedFractionalPrecision(in_fractionalPrecision)),
                        io_buffer, out_first, in_listener);
    }

    /// The value re-expressed in the SQL kind S and written as its value
    /// object; the length word becomes the object's size.
    template <TDWType C, TDWType S>
    static void ConvertCIntervalToSqlInterval(const SQL_INTERVAL_STRUCT& in_value, int16_t in_cFractionalPrecision,
                                              uint64_t in_cLeadingPrecision, SqlIntervalValue<S>& out_target,
                                              int16_t in_sqlFractionalPrecision, uint64_t in_sqlLeadingPrecision,
                                              int64_t& io_length, IConversionListener& in_listener)
    {
        CopyFieldsCIntervalToSqlInterval<C, S>(in_value, in_cFractionalPrecision, in_cLeadingPrecision, out_target,
                                               in_sqlFractionalPrecision, in_sqlLeadingPrecision, in_listener);
        io_length = sizeof(SqlIntervalValue<S>);
        CheckSqlLeadingPrecision(LoadSqlInterval<S>(&out_target), GetIntervalKind(S), in_sqlLeadingPrecision,
                                 in_listener);
    }

    /// The fields of the value in the kind S: a leading field folded from
    /// coarser fields (22015, invalid side, and 0 when the total has more
    /// digits than the SQL leading precision or more than 32 bits), split
    /// into coarser fields, or copied; finer fields copied; the fraction
    /// rescaled between the two fractional precisions. A non-zero part the
    /// target has no field for, or a copied field outside its unit's range,
    /// gives 22015 (invalid side) once. The C leading precision plays no
    /// part.
    template <TDWType C, TDWType S>
    static void CopyFieldsCIntervalToSqlInterval(const SQL_INTERVAL_STRUCT& in_value, int16_t in_cFractionalPrecision,
                                                 uint64_t in_cLeadingPrecision, SqlIntervalValue<S>& out_target,
                                                 int16_t in_sqlFractionalPrecision, uint64_t in_sqlLeadingPrecision,
                                                 IConversionListener& in_listener)
    {
        (void)in_cLeadingPrecision;
        const IntervalFields fields =
            ReexpressParameter(GetIntervalKind(C), LoadCInterval(in_value, GetIntervalKind(C)), GetIntervalKind(S),
                               in_cFractionalPrecision, in_sqlFractionalPrecision, in_sqlLeadingPrecision,
                               in_listener);
        StoreSqlInterval<S>(fields, &out_target);
    }

    /// A fraction of 10^-from seconds in units of 10^-to seconds. Any digit
    /// lost, a negative precision, or a result beyond 32 bits posts 22015
    /// (invalid side) and gives 0.
    static uint32_t CTSConvertFractionalSeconds(uint32_t in_fraction, int16_t in_fromPrecision,
                                                int16_t in_toPrecision, IConversionListener& in_listener);

    /// The fields of in_from re-expressed in in_to for a parameter, with
    /// every outcome but the leading-precision check posted.
    static IntervalFields ReexpressParameter(IntervalKind in_from, const IntervalFields& in_value, IntervalKind in_to,
                                             int16_t in_cFractionalPrecision, int16_t in_sqlFractionalPrecision,
                                             uint64_t in_sqlLeadingPrecision, IConversionListener& in_listener);

    /// 22015 by the value's sign when its leading field has more digits than
    /// the SQL leading precision.
    static void CheckSqlLeadingPrecision(const IntervalFields& in_value, IntervalKind in_kind,
                                         uint64_t in_sqlLeadingPrecision, IConversionListener& in_listener);

    /// SECOND into an exact number: seconds + fraction x 10^-Fc exactly,
    /// brought to the SQL scale. 22015 (invalid) when the fraction has more
    /// digits than Fc; 22003 (invalid) when a non-zero digit would be lost or
    /// the whole seconds need more than max(0, precision - scale) digits
    /// (none for zero); the target and length word are then untouched and
    /// false is returned.
    static bool ConvertCIntervalSecondToSqlExactNumeric(const SQL_INTERVAL_STRUCT& in_value,
                                                        int16_t in_cFractionalPrecision,
                                                        TDWExactNumericType& out_target, int16_t in_precision,
                                                        int16_t in_scale, int64_t& io_length,
                                                        IConversionListener& in_listener);

    /// YEAR, MONTH, DAY, HOUR or MINUTE into an exact number at scale 0:
    /// 22003 (invalid) when a non-zero field has more digits than
    /// in_integralDigits, target and length word untouched, and false.
    static bool ConvertCIntervalFieldToSqlExactNumeric(uint32_t in_field, bool in_isNegative,
                                                       TDWExactNumericType& out_target, int32_t in_integralDigits,
                                                       int64_t& io_length, IConversionListener& in_listener);

private:
    static void ConvertToSqlChar(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                 uint64_t in_leadingPrecision, int16_t in_fractionalPrecision, char* in_target,
                                 int64_t& io_length, IConversionListener& in_listener);
    static void ConvertToSqlWChar(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                  uint64_t in_leadingPrecision, int16_t in_fractionalPrecision, void* in_target,
                                  EncodingType in_encoding, int64_t& io_length, IConversionListener& in_listener);
    static void ToAnsiCharArray(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                uint64_t in_leadingPrecision, int16_t in_fractionalPrecision, uint64_t in_size,
                                AutoArrayPtr<char>& io_buffer, char*& out_first, IConversionListener& in_listener);
};

} // namespace Support
} // namespace Tavro
