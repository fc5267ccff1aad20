// The SQL type of one value (a result column, a parameter, an operand, the
// target of a conversion): TDWType, ODBC codes, the sizes ODBC reports,
// precision, scale, interval precision, signedness, encoding, the names and
// literal decorations of catalog results, and whether a value holder owns its
// buffer. Created and reset to type defaults only by SqlTypeMetadataFactory,
// which also carries out every change of signedness.
#pragma once

#include "Support/TypedDataWrapper/SqlTypeText.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlTypeMetadataFactory;

enum TDWBufferOwnership : int32_t
{
    /// The value holder allocates and grows its own buffer.
    TDW_BUFFER_OWNED = 0,
    /// The caller attaches its buffer to the value holder.
    TDW_BUFFER_ATTACHED = 1
};

class SqlTypeMetadata : public TypeMetadata
{
public:
    /// Bound to the factory (not owned) that sets it up and changes its
    /// signedness; every field at its creation value.
    explicit SqlTypeMetadata(SqlTypeMetadataFactory& in_factory);

    /// Copies every field, the owning factory included.
    SqlTypeMetadata(const SqlTypeMetadata& in_other) = default;
    /// Copies every field except the owning factory, which stays the target's.
    SqlTypeMetadata& operator=(const SqlTypeMetadata& in_other);

    ~SqlTypeMetadata() override;

    /// Exact numerics: a negative precision, then a negative scale, raise.
    void CheckValidity() const override;

    /// The column size for a value of in_length bytes (character and binary
    /// types), or the size computed from precision and interval precision.
    virtual uint32_t GetColumnSize(uint32_t in_length) const;
    /// As above; a length beyond 32 bits raises unless the type is character
    /// or binary, which answer it unchanged.
    virtual uint64_t GetColumnSize(uint64_t in_length) const;
    virtual uint32_t GetDisplaySize(uint32_t in_length) const;
    /// Stores without checks.
    virtual void SetScale(int16_t in_scale);
    /// Checks the range for intervals, times and timestamps, and for exact
    /// numerics sets the octet length; other types store unchecked.
    virtual void SetPrecision(int16_t in_precision);
    /// A new copy owned by the caller.
    virtual AutoPtr<SqlTypeMetadata> Clone() const;

    SqlTypeMetadataFactory& GetFactory() const { return *m_factory; }

    /// The stored sizes of types whose sizes are fixed.
    uint32_t GetStoredColumnSize() const { return m_columnSize; }
    void SetColumnSize(uint32_t in_size) { m_columnSize = in_size; }
    uint32_t GetStoredDisplaySize() const { return m_displaySize; }
    void SetDisplaySize(uint32_t in_size) { m_displaySize = in_size; }

    /// The concise ODBC SQL type code.
    int16_t GetSqlType() const { return m_sqlType; }
    void SetSqlType(int16_t in_sqlType) { m_sqlType = in_sqlType; }
    /// 0 for a standard type.
    uint16_t GetUserDataType() const { return m_userDataType; }
    void SetUserDataType(uint16_t in_type) { m_userDataType = in_type; }
    int16_t GetVerboseType() const { return m_verboseType; }
    void SetVerboseType(int16_t in_type) { m_verboseType = in_type; }
    int16_t GetDataTypeVersion() const { return m_dataTypeVersion; }
    void SetDataTypeVersion(int16_t in_version) { m_dataTypeVersion = in_version; }
    int16_t GetIntervalCode() const { return m_intervalCode; }
    void SetIntervalCode(int16_t in_code) { m_intervalCode = in_code; }

    /// The declared length of character and binary types, the leading field
    /// precision of intervals, a type-specific length otherwise.
    uint64_t GetLengthOrIntervalPrecision() const { return m_lengthOrIntervalPrecision; }
    /// Interval metadata refuses more than 9.
    void SetLengthOrIntervalPrecision(uint64_t in_length);

    int16_t GetScale() const { return m_scale; }
    int16_t GetPrecision() const { return m_precision; }

    // The Share forms refer to a text that outlives this metadata (the standard
    // type table's) instead of copying it.
    const tavro_wstring& GetCreateParams() const { return m_createParams.Get(); }
    void SetCreateParams(const tavro_wstring& in_text) { m_createParams.Set(in_text); }
    void ShareCreateParams(const tavro_wstring& in_constant) { m_createParams.Share(in_constant); }
    const tavro_wstring& GetLiteralPrefix() const { return m_literalPrefix.Get(); }
    void SetLiteralPrefix(const tavro_wstring& in_text) { m_literalPrefix.Set(in_text); }
    void ShareLiteralPrefix(const tavro_wstring& in_constant) { m_literalPrefix.Share(in_constant); }
    const tavro_wstring& GetLiteralSuffix() const { return m_literalSuffix.Get(); }
    void SetLiteralSuffix(const tavro_wstring& in_text) { m_literalSuffix.Set(in_text); }
    void ShareLiteralSuffix(const tavro_wstring& in_constant) { m_literalSuffix.Share(in_constant); }
    const tavro_wstring& GetLocalTypeName() const { return m_localTypeName.Get(); }
    void SetLocalTypeName(const tavro_wstring& in_text) { m_localTypeName.Set(in_text); }
    void ShareLocalTypeName(const tavro_wstring& in_constant) { m_localTypeName.Share(in_constant); }
    const tavro_wstring& GetTypeName() const { return m_typeName.Get(); }
    void SetTypeName(const tavro_wstring& in_text) { m_typeName.Set(in_text); }
    void ShareTypeName(const tavro_wstring& in_constant) { m_typeName.Share(in_constant); }

    TDWBufferOwnership GetBufferOwnership() const { return m_bufferOwnership; }
    void SetBufferOwnership(TDWBufferOwnership in_ownership) { m_bufferOwnership = in_ownership; }

    bool IsFixedPrecScale() const { return m_isFixedPrecScale; }
    void SetIsFixedPrecScale(bool in_value) { m_isFixedPrecScale = in_value; }
    bool IsUnsigned() const { return m_isUnsigned; }
    /// Goes through the owning factory, which also changes the TDWType, sizes
    /// and local type name of integer types.
    void SetIsUnsigned(bool in_isUnsigned);
    bool IsWideType() const { return m_isWideType; }
    void SetIsWideType(bool in_value) { m_isWideType = in_value; }
    /// True when the declared length only describes the type and its values
    /// may be longer (a server's unbounded text type): temporary storage
    /// then keeps them as it keeps long data. Cleared by a reset to type
    /// defaults.
    bool IsLengthUnbounded() const { return m_isLengthUnbounded; }
    void SetIsLengthUnbounded(bool in_value) { m_isLengthUnbounded = in_value; }

    /// True for approximate and exact numerics, times, timestamps and
    /// intervals; recomputed by OnSqlTypeSet.
    bool HasPrecision() const { return m_hasPrecision; }
    void OnSqlTypeSet();

    /// The signedness flag alone, without the factory: for the factory's own
    /// signedness change and setup.
    void StoreIsUnsigned(bool in_isUnsigned) { m_isUnsigned = in_isUnsigned; }

private:
    bool IsDecimalWithStandardType() const;
    void CheckPrecisionRange(int16_t in_precision) const;
    uint32_t IntervalColumnSize() const;
    uint32_t IntervalDisplaySize() const;
    uint32_t TimeSize() const;
    [[noreturn]] void AbortNotAnInterval() const;

    SqlTypeMetadataFactory* m_factory;
    uint32_t m_columnSize;
    uint32_t m_displaySize;
    int16_t m_sqlType;
    uint16_t m_userDataType;
    int16_t m_verboseType;
    int16_t m_dataTypeVersion;
    int16_t m_intervalCode;
    uint64_t m_lengthOrIntervalPrecision;
    int16_t m_scale;
    int16_t m_precision;
    SqlTypeText m_createParams;
    SqlTypeText m_literalPrefix;
    SqlTypeText m_literalSuffix;
    SqlTypeText m_localTypeName;
    SqlTypeText m_typeName;
    TDWBufferOwnership m_bufferOwnership;
    bool m_isFixedPrecScale;
    bool m_isUnsigned;
    bool m_isWideType;
    bool m_isLengthUnbounded;
    bool m_hasPrecision;
};

/// A count of fractional-second digits an application gave (the digits a
/// time or timestamp parameter is written with), refused outside 0 to 9 as
/// the metadata refuses such a precision: BadPrecisionException with
/// "MaxPrecisionExceeded" or "PrecLessThanZero".
int16_t CheckFractionDigits(uint64_t in_digits);
int16_t CheckFractionDigits(int16_t in_digits);

/// An interval's leading precision, refused above 9 as the metadata of an
/// SQL interval refuses it: BadPrecisionException "MaxPrecisionExceeded".
uint64_t CheckLeadingDigits(uint64_t in_digits);

} // namespace Support
} // namespace Tavro
