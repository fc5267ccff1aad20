// The C type of one application buffer: its TDWType, buffer size rules,
// precision and scale, encoding and type flags. Made by
// SqlCTypeMetadataFactory from an ODBC C type code; owned by the SqlCData
// that stands for the buffer.
#pragma once

#include "Support/TypedDataWrapper/TypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlCTypeMetadata : public TypeMetadata
{
public:
    SqlCTypeMetadata(int16_t in_cType, bool in_requiresPrecision);
    ~SqlCTypeMetadata() override;

    /// SQL_C_NUMERIC with a negative precision raises "PrecLessThanZero".
    void CheckValidity() const override;

    /// The ODBC C type code given at construction.
    int16_t GetSqlCType() const { return m_sqlCType; }

    /// The size of the C structure or number of a fixed-size type.
    uint64_t GetFixedOctetLength() const { return m_fixedOctetLength; }
    void SetFixedOctetLength(uint64_t in_length) { m_fixedOctetLength = in_length; }

    /// Fixed-length buffers are GetFixedOctetLength() bytes and the
    /// application's buffer length is ignored; the others are
    /// GetOctetLength() bytes, set from the application's buffer length.
    bool IsFixedLength() const { return m_isFixedLength; }
    void SetIsFixedLength(bool in_value) { m_isFixedLength = in_value; }

    bool RequiresPrecision() const { return m_requiresPrecision; }

    // Stored without checks.
    uint64_t GetLengthOrIntervalPrecision() const { return m_lengthOrIntervalPrecision; }
    void SetLengthOrIntervalPrecision(uint64_t in_length) { m_lengthOrIntervalPrecision = in_length; }
    int16_t GetPrecision() const { return m_precision; }
    void SetPrecision(int16_t in_precision) { m_precision = in_precision; }
    int16_t GetScale() const { return m_scale; }
    void SetScale(int16_t in_scale) { m_scale = in_scale; }

    /// True until the application overrides the value.
    bool IsLengthOrIntervalPrecisionDefault() const { return m_isLengthDefault; }
    void SetLengthOrIntervalPrecisionOverridden() { m_isLengthDefault = false; }
    bool IsPrecisionDefault() const { return m_isPrecisionDefault; }
    void SetPrecisionOverridden() { m_isPrecisionDefault = false; }

private:
    int16_t m_sqlCType;
    uint64_t m_fixedOctetLength;
    uint64_t m_lengthOrIntervalPrecision;
    int16_t m_precision;
    int16_t m_scale;
    bool m_isFixedLength;
    bool m_requiresPrecision;
    bool m_isLengthDefault;
    bool m_isPrecisionDefault;
};

} // namespace Support
} // namespace Tavro
