// What SQL type metadata and C type metadata share: the TDWType, the numeric
// precision radix, the octet length, the character encoding and ten type
// flags. Metadata objects are not synchronised; each is used by one thread at
// a time.
#pragma once

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace Support {

class TypeMetadata
{
public:
    /// The ten type flags, as bits, for tables of type defaults.
    enum TypeFlag : uint16_t
    {
        TYPE_FLAG_APPROXIMATE_NUMERIC = 1u << 0,
        TYPE_FLAG_BINARY = 1u << 1,
        TYPE_FLAG_CHARACTER = 1u << 2,
        TYPE_FLAG_DATETIME = 1u << 3,
        TYPE_FLAG_EXACT_NUMERIC = 1u << 4,
        TYPE_FLAG_INTEGER = 1u << 5,
        TYPE_FLAG_INTERVAL = 1u << 6,
        TYPE_FLAG_LOB = 1u << 7,
        /// Time and timestamp: the types with fractional seconds of a time.
        TYPE_FLAG_TIME = 1u << 8,
        TYPE_FLAG_WIDE_CHARACTER = 1u << 9
    };

    virtual ~TypeMetadata();

    /// Raises when the metadata does not describe a valid type.
    virtual void CheckValidity() const = 0;

    /// Custom fields of driver-defined types. The base class has none: the
    /// field operations raise "InvalidOperation" and the map is empty.
    virtual void SetField(int16_t in_field, AutoPtr<AttributeData> in_value);
    virtual AttributeData* GetField(int16_t in_field) const;
    virtual const std::map<int16_t, AttributeType>& GetCustomFields() const;

    TDWType GetTDWType() const { return m_tdwType; }
    void SetTDWType(TDWType in_type) { m_tdwType = in_type; }

    /// 10 for exact numerics and integers, 2 for approximate numerics, else 0.
    int32_t GetNumPrecRadix() const { return m_numPrecRadix; }
    void SetNumPrecRadix(int32_t in_radix) { m_numPrecRadix = in_radix; }

    uint64_t GetOctetLength() const { return m_octetLength; }
    void SetOctetLength(uint64_t in_length) { m_octetLength = in_length; }

    /// ENC_INVALID (-1) until a factory sets it.
    EncodingType GetEncoding() const { return m_encoding; }
    void SetEncoding(EncodingType in_encoding) { m_encoding = in_encoding; }

    bool IsApproximateNumericType() const { return HasFlag(TYPE_FLAG_APPROXIMATE_NUMERIC); }
    bool IsBinaryType() const { return HasFlag(TYPE_FLAG_BINARY); }
    bool IsCharacterType() const { return HasFlag(TYPE_FLAG_CHARACTER); }
    bool IsDatetimeType() const { return HasFlag(TYPE_FLAG_DATETIME); }
    bool IsExactNumericType() const { return HasFlag(TYPE_FLAG_EXACT_NUMERIC); }
    bool IsIntegerType() const { return HasFlag(TYPE_FLAG_INTEGER); }
    bool IsIntervalType() const { return HasFlag(TYPE_FLAG_INTERVAL); }
    bool IsLOBType() const { return HasFlag(TYPE_FLAG_LOB); }
    bool IsTimeType() const { return HasFlag(TYPE_FLAG_TIME); }
    bool IsWideCharacterType() const { return HasFlag(TYPE_FLAG_WIDE_CHARACTER); }
    bool IsAnyCharacterType() const { return HasFlag(TYPE_FLAG_CHARACTER | TYPE_FLAG_WIDE_CHARACTER); }
    bool IsCharacterOrBinaryType() const
    {
        return HasFlag(TYPE_FLAG_CHARACTER | TYPE_FLAG_WIDE_CHARACTER | TYPE_FLAG_BINARY);
    }

    void SetIsApproximateNumericType(bool in_value) { SetFlag(TYPE_FLAG_APPROXIMATE_NUMERIC, in_value); }
    void SetIsBinaryType(bool in_value) { SetFlag(TYPE_FLAG_BINARY, in_value); }
    void SetIsCharacterType(bool in_value) { SetFlag(TYPE_FLAG_CHARACTER, in_value); }
    void SetIsDatetimeType(bool in_value) { SetFlag(TYPE_FLAG_DATETIME, in_value); }
    void SetIsExactNumericType(bool in_value) { SetFlag(TYPE_FLAG_EXACT_NUMERIC, in_value); }
    void SetIsIntegerType(bool in_value) { SetFlag(TYPE_FLAG_INTEGER, in_value); }
    void SetIsIntervalType(bool in_value) { SetFlag(TYPE_FLAG_INTERVAL, in_value); }
    void SetIsLOBType(bool in_value) { SetFlag(TYPE_FLAG_LOB, in_value); }
    void SetIsTimeType(bool in_value) { SetFlag(TYPE_FLAG_TIME, in_value); }
    void SetIsWideCharacterType(bool in_value) { SetFlag(TYPE_FLAG_WIDE_CHARACTER, in_value); }

    /// All ten flags as bits; setting replaces them all.
    uint16_t GetTypeFlags() const { return m_typeFlags; }
    void SetTypeFlags(uint16_t in_flags) { m_typeFlags = in_flags; }
    void ClearTypeFlags() { m_typeFlags = 0; }

protected:
    explicit TypeMetadata(TDWType in_type);
    TypeMetadata(const TypeMetadata&) = default;
    TypeMetadata& operator=(const TypeMetadata&) = default;

private:
    bool HasFlag(uint16_t in_mask) const { return 0 != (m_typeFlags & in_mask); }
    void SetFlag(uint16_t in_mask, bool in_value)
    {
        m_typeFlags = static_cast<uint16_t>(in_value ? (m_typeFlags | in_mask) : (m_typeFlags & ~in_mask));
    }

    TDWType m_tdwType;
    int32_t m_numPrecRadix;
    uint64_t m_octetLength;
    EncodingType m_encoding;
    uint16_t m_typeFlags;
};

} // namespace Support
} // namespace Tavro
