// Character data between SQL values and application buffers: copies when
// both sides use one encoding, transcoding through a stream converter when
// they differ.
//
// Results (SQL to C) end the text with a terminator, cut what does not fit
// on a code-unit boundary (a UTF-8 sequence or a surrogate pair may be
// split) with the warning 01004, and report the full length of the value in
// the buffer's encoding. Parameters (C to SQL) write no terminator and
// refuse a value longer than the target with the error 22001.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/IWStreamConverter.h"
#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/tavro_memcpy.h"

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {

class TDWExactNumericType;
class TDWGuid;
class TDWTimestamp;

class StringTypesConversion
{
public:
    StringTypesConversion() = delete;

    /// Copies text of one encoding with U bytes per code unit. in_terminate
    /// selects the result form (terminator, cut with a warning, in_targetSize
    /// the room in the buffer), in_truncationIsError the parameter form (no
    /// terminator, a value longer than in_targetSize refused). A null target
    /// only reports the source length.
    template <int U, bool in_terminate, bool in_truncationIsError>
    static void CharIdenticalHelper(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                                    int64_t in_targetSize, IConversionListener& in_listener);

    /// Transcodes in_source into in_target (in_targetSize bytes; null for a
    /// results conversion that only measures) through io_converter, which is
    /// reused when it converts this pair and replaced otherwise. *out_written
    /// receives the bytes written into the target; with out_total, the bytes
    /// of the whole converted value are counted into it as well, without
    /// allocating. A source the converter cannot read raises "ICUConvError"
    /// or "ICUEncodingError" from the converter.
    static void ConvertCharHelper(const void* in_source, int64_t in_sourceLength, EncodingType in_sourceEncoding,
                                  void* in_target, int64_t in_targetSize, EncodingType in_targetEncoding,
                                  int64_t* out_written, int64_t* out_total, bool in_terminate,
                                  bool in_truncationIsError, AutoPtr<IWStreamConverter>& io_converter,
                                  IConversionListener& in_listener);

    /// The platform's stream-converter factory, or the conversions' own one
    /// before the platform is set up (tools, tests).
    static IWStreamConverterFactory& GetStreamConverterFactory();

    /// Makes io_converter ready for a new text from in_source into in_target:
    /// reset when it converts that pair, else replaced by a new one from the
    /// platform's stream-converter factory.
    static void PrepareStreamConverter(EncodingType in_source, EncodingType in_target, bool in_terminate,
                                       AutoPtr<IWStreamConverter>& io_converter);

    /// Raises "InvalidArgumentParam" for a negative source length: callers
    /// resolve length markers before a routine runs.
    [[noreturn]] static void ThrowNegativeSourceLength();

    // ---- Text parsed into numbers, bits, GUIDs, bytes and date-times -------
    // The narrow forms read in_length bytes of one-byte text; the wide forms
    // (...W...) narrow in_byteLength bytes of in_encoding text first, posting
    // 22018 for a character beyond one byte. in_parameterDirection is set for
    // application parameters (C to SQL), where a loss of data is an error,
    // and clear for results (SQL to C). Outcomes are posted, never thrown.

    /// T is one of the eight integer types. The value is stored at once;
    /// special names and values out of T's range give 22003, other text 22018,
    /// a lost fraction 01S07 (results) or 22001 (parameters).
    template <class T>
    static void StringToInteger(const char* in_text, size_t in_length, bool in_parameterDirection, T& out_target,
                                IConversionListener& in_listener);
    template <class T>
    static void ConvertWCharToSqlNum(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                     T& out_target, IConversionListener& in_listener);
    template <class T>
    static void ConvertWCharToCNum(const void* in_text, int64_t in_byteLength, EncodingType in_encoding, T& out_target,
                                   IConversionListener& in_listener);

    /// A float (or, with in_doublePrecision, a double) into in_target when it
    /// is not null; the length word is not changed.
    static void ConvertCharToApproxNum(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                                       IConversionListener& in_listener, bool in_doublePrecision);
    /// The SQL-to-SQL form: a value whose magnitude reaches the largest float
    /// is out of range for a float. Stores into out_value (when not null)
    /// only what converted; the outcome is owned by the caller.
    template <class F>
    static AutoPtr<ConversionResult> StringToApproxNum(const char* in_text, size_t in_length, F* out_value);
    static void ConvertWCharToApproxNum(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                        void* in_target, int64_t& io_length, IConversionListener& in_listener,
                                        bool in_doublePrecision);

    /// 0 or 1 by the number-to-bit rule; empty text and special names 22003.
    static void ConvertCharToBit(const char* in_text, size_t in_length, uint8_t& out_target,
                                 IConversionListener& in_listener);
    static void ConvertWCharToBit(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                  uint8_t& out_target, IConversionListener& in_listener);

    /// The text as an exact number; true when it gave one. out_first and
    /// out_last (when not null) receive the bounds of the text without its
    /// blanks.
    static bool DoConvertCharToSqlExactNumeric(const char* in_text, size_t in_length, TDWExactNumericType& out_value,
                                               IConversionListener& in_listener, const char** out_first,
                                               const char** out_last);
    /// S is TDW_SQL_NUMERIC (precision and scale applied) or TDW_SQL_DECIMAL
    /// (only the scale); a digit lost either way is 22003. True on success.
    template <TDWType S>
    static bool ConvertCCharToSqlExactNumeric(const char* in_text, size_t in_length, int16_t in_precision,
                                              int16_t in_scale, TDWExactNumericType& out_target,
                                              IConversionListener& in_listener);
    template <TDWType S>
    static bool ConvertCWCharToSqlExactNumeric(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                               int16_t in_precision, int16_t in_scale, TDWExactNumericType& out_target,
                                               IConversionListener& in_listener);

    /// The plain form, the form in braces or the escape {guid '...'}; any
    /// other text gives 22003. On success the length word becomes the size of
    /// a GUID value.
    static void ConvertCharToSqlGuid(const char* in_text, size_t in_length, TDWGuid* out_target, int64_t& io_length,
                                     IConversionListener& in_listener);
    static void ConvertWCharToSqlGuid(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                      TDWGuid* out_target, int64_t& io_length, IConversionListener& in_listener);

    /// Hexadecimal text (an optional "0x", blanks after it trimmed) into
    /// the bytes of a binary parameter; the length word holds the room on
    /// entry (a null target only checks the text). Any other character is
    /// 22018; more bytes than the room 22001 with nothing written. The length
    /// word becomes the bytes written, or with in_reportFullLength the bytes
    /// the text holds.
    static void ConvertHexaStringToBinary(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                                          bool in_reportFullLength, IConversionListener& in_listener);
    static void ConvertCWCharToSqlBinary(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                         void* in_target, int64_t& io_length, bool in_reportFullLength,
                                         IConversionListener& in_listener);

    /// Plain text or the escapes {d '...'} and {ts '...'}.
    static void StringToDate(const char* in_text, size_t in_length, bool in_parameterDirection, int16_t& out_year,
                             uint16_t& out_month, uint16_t& out_day, IConversionListener& in_listener);
    /// Plain text or the escapes {t '...'} and {ts '...'}; the fraction in
    /// nanoseconds, checked against in_precision digits.
    static void StringToTime(const char* in_text, size_t in_length, bool in_parameterDirection, int16_t in_precision,
                             uint16_t& out_hour, uint16_t& out_minute, uint16_t& out_second, uint32_t& out_fraction,
                             IConversionListener& in_listener);
    /// Plain text or the escape {ts '...'}; a time alone is on today's date.
    static void StringToTimestamp(const char* in_text, size_t in_length, bool in_parameterDirection,
                                  int16_t in_precision, TDWTimestamp* out_target, IConversionListener& in_listener);
    static void ConvertWCharToDate(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                   bool in_parameterDirection, int16_t& out_year, uint16_t& out_month,
                                   uint16_t& out_day, IConversionListener& in_listener);
    static void ConvertWCharToTime(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                   bool in_parameterDirection, int16_t in_precision, uint16_t& out_hour,
                                   uint16_t& out_minute, uint16_t& out_second, uint32_t& out_fraction,
                                   IConversionListener& in_listener);
    static void ConvertWCharToTimestamp(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                        bool in_parameterDirection, int16_t in_precision, TDWTimestamp* out_target,
                                        IConversionListener& in_listener);
};

template <int U, bool in_terminate, bool in_truncationIsError>
void StringTypesConversion::CharIdenticalHelper(const void* in_source, int64_t in_sourceLength, void* in_target,
                                                int64_t& io_length, int64_t in_targetSize,
                                                IConversionListener& in_listener)
{
    static_assert(1 == U || 2 == U || 4 == U, "code units are 1, 2 or 4 bytes");
    static_assert(in_terminate != in_truncationIsError, "the result form or the parameter form");
    if (in_sourceLength < 0)
    {
        ThrowNegativeSourceLength();
    }

    if constexpr (in_terminate)
    {
        io_length = in_sourceLength;
        if (!in_target)
        {
            return;
        }
        if (in_sourceLength + U <= in_targetSize)
        {
            tavro_memcpy(in_target, in_targetSize, in_source, in_sourceLength);
            std::memset(static_cast<unsigned char*>(in_target) + in_sourceLength, 0, U);
            return;
        }
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
        if (in_targetSize < U)
        {
            // No room even for the terminator: nothing is written.
            return;
        }
        const int64_t copied = (in_targetSize - U) / U * U;
        tavro_memcpy(in_target, in_targetSize, in_source, copied);
        std::memset(static_cast<unsigned char*>(in_target) + copied, 0, U);
    }
    else
    {
        io_length = in_targetSize;
        if (!in_target)
        {
            io_length = in_sourceLength;
            return;
        }
        if (in_sourceLength > in_targetSize)
        {
            in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
            return;
        }
        tavro_memcpy(in_target, in_targetSize, in_source, in_sourceLength);
        io_length = in_sourceLength;
    }
}

} // namespace Support
} // namespace Tavro
