// SQL-to-SQL converters into and out of binary and GUID values: fixed-size
// values into binary as their storage image, text into binary as
// hexadecimal digit pairs, binary into text as upper-case hexadecimal, text
// into GUID and GUID into text. Nothing is cut to a declared length: a
// variable-length target grows to the whole value.
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextOutput.h"
#include "Support/TypedDataWrapper/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {

class SqlCData;

/// The bytes of the storage image of T: the value's fields one after the
/// other in machine order, padding written as zeros, so equal values give
/// equal bytes.
template <class T>
size_t BinaryImageSize();

/// Writes the image of in_value into out_image (BinaryImageSize<T>() bytes).
template <class T>
void WriteBinaryImage(const T& in_value, unsigned char* out_image);

/// A fixed-size value (a number, exact decimal, date, time, timestamp or
/// interval) into binary as its image. Nothing is validated.
template <class T>
class FixedToBinaryCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// Text (V char* or wchar_t*) into binary, two hexadecimal digits of either
/// case per byte, high nibble first; an odd last digit is ignored.
template <class V>
class VarLenToBinCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// Binary into text (V char* or wchar_t*): two upper-case digits per byte,
/// no prefix, separator or terminator.
template <class V>
class BinaryCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

namespace SqlToSqlImpl {

/// Reads a GUID from narrow text: blanks around it, optional braces, or the
/// escape "{guid '...'}". Failure gives, when strict, InvalidCharValForCast
/// (an application's text), else NumericValOutOfRange, side invalid.
AutoPtr<ConversionResult> StringToGuid(const char* in_text, size_t in_length, bool in_strict, TDWGuid& out_guid);

} // namespace SqlToSqlImpl

/// Text (V char* or wchar_t*) into a GUID, from a SQL value (lenient) or
/// from an application buffer (strict).
template <class V>
class CharToGuidCvt final : public ISqlToSqlConverter, public ICToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& in_target) override;
};

/// A GUID into its 36-character upper-case text; the valid flag is not read.
template <class V>
class GuidToCharCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

} // namespace Support
} // namespace Tavro
