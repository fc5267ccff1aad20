// SQL-to-SQL converters between values of the same kind: a fixed-size value
// copied into the same type, variable-length bytes copied unchanged (binary
// to binary, character data of equal encodings), and character data
// re-encoded from one encoding into another.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ICU/IWStreamConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"

#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {

/// T copied as it is: no range check, no change of precision (a FLOAT value
/// into a DOUBLE stays bit for bit the same).
template <class T>
class IdentFixedLenCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (!SqlToSql::PassNull(in_source, in_target))
        {
            if constexpr (std::is_arithmetic<T>::value)
            {
                SqlToSql::WriteNumber(in_target, SqlToSql::ReadNumber<T>(in_source));
            }
            else
            {
                SqlToSql::ValueIn<T>(in_target) = SqlToSql::ValueIn<T>(in_source);
                in_target.SetConvertedLength(sizeof(T));
            }
        }
        return AutoPtr<ConversionResult>();
    }
};

/// The source's bytes, all of them: the target's declared length is not
/// applied and nothing is added or inspected.
class IdentVarLenCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// Character data from the source's encoding into the target's, through a
/// stream converter kept from value to value and replaced only when a value
/// comes with another pair of encodings. The target is given the worst case
/// the source can need and then shrunk to what was written. Used by one
/// thread at a time.
class CharTranscoder : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;

    /// The bytes in_sourceLength bytes of in_source text can need in
    /// in_target. A need beyond the 32-bit length of a holder raises the
    /// out-of-memory error.
    static uint32_t WorstCaseLength(uint32_t in_sourceLength, EncodingType in_source, EncodingType in_target);

protected:
    CharTranscoder() = default;

private:
    AutoPtr<IWStreamConverter> m_converter;
};

/// The two transcoders behave alike; the table names them by the kind of
/// their source.
template <class V>
class CharToCharCvt final : public CharTranscoder
{
};

template <class V>
class WCharToWCharCvt final : public CharTranscoder
{
};

} // namespace Support
} // namespace Tavro
