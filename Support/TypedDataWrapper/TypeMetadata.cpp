/*
 * Holds the defaults of the base type metadata: neutral starting values, no custom fields, and
 * errors for reading or setting one.
 */
#include "Support/TypedDataWrapper/TypeMetadata.h"

#include "Support/Exceptions/InternalErrors.h"

namespace Tavro {
namespace Support {

TypeMetadata::TypeMetadata(TDWType in_type)
    : m_tdwType(in_type), m_numPrecRadix(0), m_octetLength(0), m_encoding(ENC_INVALID), m_typeFlags(0)
{
}

TypeMetadata::~TypeMetadata() = default;

void TypeMetadata::SetField(int16_t, AutoPtr<AttributeData>)
{
    TAVROTHROW_INVALID_OPR(L"TypeMetadata::SetField");
}

AttributeData* TypeMetadata::GetField(int16_t) const
{
    TAVROTHROW_INVALID_OPR(L"TypeMetadata::GetField");
}

const std::map<int16_t, AttributeType>& TypeMetadata::GetCustomFields() const
{
    // Static because a reference is returned; a local map would be gone when the caller reads it.
    static const std::map<int16_t, AttributeType> s_noFields;
    return s_noFields;
}

} // namespace Support
} // namespace Tavro
