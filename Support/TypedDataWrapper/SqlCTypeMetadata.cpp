/*
 * Describes one C type by its code, lengths, precision and scale. A new object holds only neutral
 * values, and SqlCTypeMetadataFactory fills in the defaults of the type afterwards.
 */
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Support {

namespace {

constexpr int16_t SQL_C_NUMERIC_CODE = 2;

} // namespace

SqlCTypeMetadata::SqlCTypeMetadata(int16_t in_cType, bool in_requiresPrecision)
    : TypeMetadata(TDW_SQL_NOTYPE),
      m_sqlCType(in_cType),
      m_fixedOctetLength(0),
      m_lengthOrIntervalPrecision(0),
      m_precision(0),
      m_scale(0),
      m_isFixedLength(false),
      m_requiresPrecision(in_requiresPrecision),
      m_isLengthDefault(true),
      m_isPrecisionDefault(true)
{
}

SqlCTypeMetadata::~SqlCTypeMetadata() = default;

// Throws for a negative precision of the numeric type; zero passes, and other codes are not
// checked.
void SqlCTypeMetadata::CheckValidity() const
{
    if (SQL_C_NUMERIC_CODE == m_sqlCType && m_precision < 0)
    {
        TAVROTHROW(BadPrecisionException(SupportError(QI_ERR_PREC_LESS_THAN_ZERO)));
    }
}

} // namespace Support
} // namespace Tavro
