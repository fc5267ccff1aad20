// Parameters bound as SQL_C_BINARY. Into text and binary columns their bytes
// are copied as they come, whatever the column's encoding. Into any other
// column they carry the value image of the SQL type, an external format the
// application lays out by hand: it is read field by field at fixed offsets
// and accepted only when its length is exact and every field is one the
// value class can hold, so a hand-made image can never break the invariants
// of the stored value.
#pragma once

#include "Support/TypedDataWrapper/Conversions/CToSqlConverterCells.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

class SqlCTypeMetadata;

namespace BinaryParameters {

constexpr bool IsCopyTarget(TDWType in_sql)
{
    return CToSqlForm::SOURCE_SIZED == GetCToSqlCell(TDW_C_BINARY, in_sql).form;
}

constexpr bool IsImageTarget(TDWType in_sql)
{
    return CToSqlForm::VALUE_IMAGE == GetCToSqlCell(TDW_C_BINARY, in_sql).form;
}

/// The bytes of an image of the SQL type: the size of its value, but for
/// times, whose image is packed into 10 bytes.
constexpr int64_t GetImageLength(TDWType in_sql)
{
    return TDW_SQL_TYPE_TIME == in_sql ? 10 : static_cast<int64_t>(GetSqlValueSize(in_sql));
}

/// The byte capacity of a text or binary column: its length in code units
/// (bytes for binary) times the code unit; 0 for no bound.
uint64_t GetCopyCapacity(TDWType in_sql, const SqlTypeMetadata& in_sqlMeta);

/// Reads the image of an SQL value of in_sql from in_image (exactly
/// GetImageLength bytes) and stores the value at in_target; false, with the
/// target untouched, when a field is out of the value's range.
bool ReadValueImage(TDWType in_sql, const void* in_image, void* in_target);

} // namespace BinaryParameters

/// Raw bytes into a text or binary column: all of them or, when the column
/// is shorter, none, with string right truncation as the error.
template <TDWType S>
class CToSqlFunctor<TDW_C_BINARY, S, std::enable_if_t<BinaryParameters::IsCopyTarget(S)>>
{
public:
    explicit CToSqlFunctor(uint64_t in_capacity) : m_capacity(in_capacity) {}

    CToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_sqlMeta)
        : m_capacity(BinaryParameters::GetCopyCapacity(S, in_sqlMeta))
    {
    }

    uint64_t GetCapacity() const { return m_capacity; }

    uint64_t GetTargetSizeFor(uint64_t in_sourceLength) const
    {
        return (0 == m_capacity || in_sourceLength < m_capacity) ? in_sourceLength : m_capacity;
    }

    void SetTargetSize(uint32_t) {}

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        if (io_length < in_sourceLength)
        {
            in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
            return;
        }
        io_length = in_sourceLength;
        if (0 < in_sourceLength)
        {
            std::memcpy(in_target, in_source, static_cast<size_t>(in_sourceLength));
        }
    }

private:
    uint64_t m_capacity;
};

/// A value image into a column of any other type; the converter checks the
/// length and runs ReadImage, no listener takes part.
template <TDWType S>
class CToSqlFunctor<TDW_C_BINARY, S, std::enable_if_t<BinaryParameters::IsImageTarget(S)>>
{
public:
    static constexpr int64_t IMAGE_LENGTH = BinaryParameters::GetImageLength(S);
    static constexpr uint32_t VALUE_SIZE = GetSqlValueSize(S);

    bool ReadImage(const void* in_image, void* in_target) const
    {
        return BinaryParameters::ReadValueImage(S, in_image, in_target);
    }
};

/// Registers the cells of C bits, bytes and GUIDs whose functors exist.
void RegisterBitBinaryGuidCToSqlCells(CToSqlConverterTable& io_table);

} // namespace Support
} // namespace Tavro
